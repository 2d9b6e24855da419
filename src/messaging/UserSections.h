#pragma once
// The user entries in the settings file.

namespace TalveskB {

// Writes the five user sections of the settings file for every entry 0..n, each under the key of its
// index ("000", "001" ...), in one read and one atomic write of the file; a blank field removes its key.
// False when the file could not be read or written (nothing is changed then).
bool WriteUserSections();

} // namespace TalveskB
