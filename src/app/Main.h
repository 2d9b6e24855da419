#pragma once
// The program's entry: creates the application, runs the start-up sequence and the event loop.
#include <QString>

class SingleInstance;

int Main(int argc, char** argv);

namespace TalveskB {

// The start-up sequence. Takes the program folder's lock into `instance`; false when another copy holds
// it, in which case nothing has been touched and the program ends.
bool StartUp(SingleInstance& instance);

// Start-up steps with windows, callable on their own (the others: core/StartUpSteps.h).
// Hourglass pointer, splash window loaded, shown and topmost.
void ShowSplash();
// The splash window made not topmost and unloaded, the pointer back to normal.
void CloseSplash();

} // namespace TalveskB
