// Entry point of the tests of windows: a QApplication on the offscreen platform, the Windows font names
// mapped to installed faces as in the program,
// the desktop's message box and beep.
#include "platform/DesktopServices.h"
#include "platform/Fonts.h"
#include "receive/ReceivedMessage.h"
#include "support/TestProcess.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const std::unique_ptr<QTemporaryDir> home = PrepareTestProcess(argc, argv);
    if (!home)
        return 2;
    QApplication app(argc, argv);
    // The main window opens received-message windows as in the program.
    TalveskB::RegisterReceiveWindows();
    InstallFontSubstitutions();
    DesktopServices::Install();
    return RUN_ALL_TESTS();
}
