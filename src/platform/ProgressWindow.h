#pragma once
// The desktop's progress window for long work (Progress::SetMaker installs it): the work's title, the
// name it is at, files and bytes done, and a Cancel button. It shows itself once the work has lasted
// Progress::ShowAfterMs, modal to the whole program so no other window takes input meanwhile, over the
// window that started the work (the active window when none is given).
#include "platform/Progress.h"

#include <memory>

class QObject;
class QString;

namespace ProgressWindow {

std::unique_ptr<Progress::Window> Make(QObject* owner, const QString& title);

// The texts the window shows for counts.
QString CountsText(const Progress::Counts& counts);

} // namespace ProgressWindow
