#include "platform/Sound.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// The real player, with the default sound counted.
struct CountedBeep {
    int beeps = 0;
    ScopedHook backend{Sound::SetBackend, {{}, [this] { ++beeps; }}};
};

// A short, valid PCM wave file of silence.
QByteArray silentWave()
{
    const quint32 samples = 800, rate = 8000;
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&le), 4);
    };
    auto u16 = [&](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&le), 2);
    };
    wav.append("RIFF");
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);    // PCM
    u16(1);    // mono
    u32(rate); // sample rate
    u32(rate); // bytes per second
    u16(1);    // block align
    u16(8);    // bits per sample
    wav.append("data");
    u32(samples);
    wav.append(QByteArray(int(samples), char(0x80)));
    return wav;
}
} // namespace

TEST(Sound, FileThatCannotBePlayedGivesTheDefaultSound)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("garbage.wav");
    ASSERT_TRUE(writeFileBytes(garbage, "this is no wave file"));

    CountedBeep sound;
    for (const QString& path : {dir.filePath("missing.wav"), garbage, dir.path(), QString()}) {
        for (bool async : {true, false}) {
            const int before = sound.beeps;
            Sound::PlayFile(path, async);
            EXPECT_EQ(sound.beeps, before + 1) << path.toStdString() << (async ? " async" : " sync");
        }
    }
}

TEST(Sound, ValidWaveEitherPlaysOrBeepsOnce)
{
    // Without a sound server only the beep is left; with one the file plays. Either way once.
    QTemporaryDir dir;
    const QString wave = dir.filePath("silence.wav");
    ASSERT_TRUE(writeFileBytes(wave, silentWave()));
    CountedBeep sound;
    Sound::PlayFile(wave, true);
    Sound::PlayFile(wave, true); // replaces the first
    Sound::PlayFile(wave, false);
    EXPECT_TRUE(sound.beeps == 0 || sound.beeps == 3) << sound.beeps;
}

TEST(Sound, BeepUsesTheBackend)
{
    {
        CountedBeep sound;
        Sound::Beep();
        EXPECT_EQ(sound.beeps, 1);
    }
    Sound::Beep(); // the real default sound: harmless on the offscreen platform
}

TEST(Sound, StopEndsAPlayingSoundAndPlaysNothing)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath("silence.wav");
    ASSERT_TRUE(writeFileBytes(wave, silentWave()));
    CountedBeep sound;
    Sound::Stop(); // nothing playing
    Sound::PlayFile(wave, true);
    const int afterPlay = sound.beeps;
    Sound::Stop();
    Sound::Stop();
    EXPECT_EQ(sound.beeps, afterPlay) << "stopping never sounds the default sound";
}
