#pragma once
// SIGTERM, SIGHUP and SIGINT end the program in order: the signal is only noted by the handler (a byte into
// a pipe), and the event loop then runs the shut-down handler on the UI thread.
#include <functional>

// Installs the signal handlers once; later calls do nothing. Needs a QCoreApplication.
void InstallShutdownSignals();
// What a shut-down signal runs; without one, the application quits.
void SetShutdownSignalHandler(std::function<void()> handler);
