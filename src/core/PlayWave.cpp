/*
 * Hands the event sound on to the platform layer's player.
 */
#include "core/PlayWave.h"

#include "platform/Sound.h"

namespace TalveskB {

void PlayWave(const QString& file, bool async) { Sound::PlayFile(file, async); }

} // namespace TalveskB
