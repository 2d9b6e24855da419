#pragma once
// What every test program does before its tests: a fixed time zone, HOME and XDG_* in a temporary
// folder so no test touches the real user's files (the system's data dirs seen without their
// applications, so only the applications a test installs exist), a network browser that sees no network, and
// a fresh shared state (the settings at their defaults) before every test, so tests pass in any order in one
// process.
#include <QTemporaryDir>

#include <memory>

// Call before the application object exists; the folder lives as long as the returned object (none
// when it could not be made).
[[nodiscard]] std::unique_ptr<QTemporaryDir> PrepareTestProcess(int& argc, char** argv);
