#pragma once
// The services that need the desktop's windows, installed into the platform layer at start-up: the
// message box, the beep, the busy pointer and the progress window.
namespace DesktopServices {

// Call once the QApplication exists.
void Install();

} // namespace DesktopServices
