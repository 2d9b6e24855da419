#pragma once
// The program's entry: creates the application, runs the start-up sequence and the event loop.
#include <QString>

class SingleInstance;

int Main(int argc, char** argv);

namespace TalveskB {

// The start-up sequence. Takes the program folder's lock into `instance`; false when another copy holds
// it, in which case nothing has been touched and the program ends.
bool StartUp(SingleInstance& instance);

// Start-up steps, callable on their own.
// Creates the folder "Send" in the program folder unless something of that name exists.
void MakeSendFolder();
// The splash window is shown when SplashLogo, read as its leading number, is 0.
bool SplashWanted();
// Hourglass pointer, splash window loaded, shown and topmost.
void ShowSplash();
// The splash window made not topmost and unloaded, the pointer back to normal.
void CloseSplash();
// A version times 100 in the form "#0.00" (113 gives "1.13"); 0 gives an empty text.
QString VersionText(int version);
// Fills UnlhaVersion ... UnrarVersion from the archiver libraries.
void ReadArchiverVersions();
// Entries 0 and 1 from the system's computer and user name and the socket's address, unless entry 0
// already names this computer (case included) at that address.
void SettleOwnIdentity(const QString& systemComputerName, const QString& systemUserName, const QString& socketIp);
// The refresh timer runs unless Reflesh is a number that rounds to 0.
bool RefreshWanted();

} // namespace TalveskB
