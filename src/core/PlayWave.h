#pragma once
// The program's event sound.
#include <QString>

namespace TalveskB {

// Plays a wave file, asynchronously when asked, replacing a sound still playing; the default sound when
// the file cannot be played. Never fails towards the caller.
void PlayWave(const QString& file, bool async);

} // namespace TalveskB
