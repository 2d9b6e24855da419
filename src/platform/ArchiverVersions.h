#pragma once
// Version functions of the archiver libraries. Each returns the version times 100, and 0 when the formats
// cannot be read, which the program reads as a missing library: libarchive's major * 100 + minor for LZH,
// ZIP, CAB, TAR and RAR; for ARJ the version of the 7-Zip program (SevenZip), which reads it.
#include <cstdint>
#include <functional>

namespace ArchiverVersions {

enum class Library { Unlha, UnZip, Unarj, Cab, Tar, Unrar };

int16_t UnlhaGetVersion();
int16_t UnZipGetVersion();
int16_t UnarjGetVersion();
int16_t CabGetVersion();
int16_t TarGetVersion();
int16_t UnrarGetVersion();

// Starts asking the 7-Zip program for its version on a thread of its own, so that the start-up's question
// finds the answer ready: the next UnarjGetVersion waits for that answer and takes it (or drops it when a
// probe is set); later calls ask again. A second call while an answer is pending does nothing.
void AskUnarjVersionAhead();

// libarchive's version as major * 100 + minor (3.6.2 gives 306).
int16_t libarchiveVersion();

// True when the formats of the library can be read. The default asks libarchive (for ARJ: whether the
// 7-Zip program is on PATH).
using Probe = std::function<bool(Library)>;
bool defaultProbe(Library library);
// Replaces the probe (tests); an empty function restores the default.
void setProbe(Probe probe);

} // namespace ArchiverVersions
