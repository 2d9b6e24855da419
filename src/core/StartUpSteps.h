#pragma once
// Steps of the start-up that need no window, callable on their own.
#include <QString>

namespace TalveskB {

// Creates the folder "Send" in the program folder unless something of that name exists.
void MakeSendFolder();
// The splash window is shown when SplashLogo, read as its leading number, is 0.
bool SplashWanted();
// A version times 100 in the form "#0.00" (113 gives "1.13"); 0 gives an empty text.
QString VersionText(int version);
// Fills UnlhaVersion ... UnrarVersion from the archiver libraries.
void ReadArchiverVersions();
// The refresh timer runs unless Reflesh is a number that rounds to 0.
bool RefreshWanted();

} // namespace TalveskB
