#pragma once
// Event sounds: wave files through libcanberra, opened at the first sound, and the default sound (the
// beep). When the library is missing (one warning) or no sound server can be reached only the beep is
// left; nothing here blocks beyond a synchronous play or reports errors.
#include <QString>

#include <functional>

namespace Sound {

// Plays a sound file; asynchronous play returns at once. A sound still playing is replaced. When the
// file cannot be found or played, the default sound is given instead.
void PlayFile(const QString& path, bool async);

// The default sound.
void Beep();

// Ends the sound that is playing, if any; plays nothing, not even the default sound.
void Stop();

// The desktop's beep, installed at start-up (InstallDesktopServices); without one the default sound is
// silent.
void SetSystemBeep(std::function<void()> beep);

// What PlayFile and Beep use underneath; tests replace them. play answers whether the file is playing
// (or, when synchronous, was played). Members left empty use the real ones.
struct Backend {
    std::function<bool(const QString& path, bool async)> play;
    std::function<void()> beep;
};
void SetBackend(Backend backend);
// What Stop uses underneath (tests); an empty function restores the real one.
void SetStopHook(std::function<void()> stop);

// Whether libcanberra opened with every function used here; *why says what is missing otherwise.
bool LibraryLoads(QString* why = nullptr);

} // namespace Sound
