#pragma once
// The program's entry: creates the application, runs the start-up sequence and the event loop.
#include <QString>

class SingleInstance;

int Main(int argc, char** argv);

namespace TalveskB {

// How start-up ended.
enum class StartUpResult {
    Running,    // the main window is up: the event loop runs
    OtherCopy,  // another copy holds the program folder: nothing was touched, the program ends
    BindFailed, // the own port could not be opened: the user was told, the program ends with status 1
};

// The start-up sequence. Takes the program folder's lock into `instance`.
StartUpResult StartUp(SingleInstance& instance);

// The text of the box shown when the own port cannot be opened: the port, the address, the reason and,
// for a port below 1024, the command that gives the program the right to open it.
QString FailedBindText(const QString& ip, const QString& port, const QString& why, const QString& program);

// Start-up steps with windows, callable on their own (the others: core/StartUpSteps.h).
// Hourglass pointer, splash window loaded, shown and topmost.
void ShowSplash();
// The splash window made not topmost and unloaded, the pointer back to normal.
void CloseSplash();

} // namespace TalveskB
