#pragma once
// The folder that holds Talvesk.INI, Log, Send and Temp: $XDG_DATA_HOME/Talvesk
// (default ~/.local/share/Talvesk). Read-only resources are compiled into the binary.
#include <QString>

namespace ProgramFolder {

// The folder, without a trailing separator. Follows XDG_DATA_HOME at each call.
QString path();
// Creates the folder with mode 0700 when it is missing; false when it cannot be made.
bool ensure();

} // namespace ProgramFolder
