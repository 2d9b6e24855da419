#pragma once
// Version functions of the archiver libraries, over libarchive. Each returns the version times 100
// (libarchive's major * 100 + minor) when libarchive reads that library's formats, and 0 when it does not,
// which the program reads as a missing library. No ARJ reader exists, so UnarjGetVersion gives 0.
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

// libarchive's version as major * 100 + minor (3.6.2 gives 306).
int16_t libarchiveVersion();

// True when the formats of the library can be read. The default asks libarchive.
using Probe = std::function<bool(Library)>;
bool defaultProbe(Library library);
// Replaces the probe (tests); an empty function restores the default.
void setProbe(Probe probe);

} // namespace ArchiverVersions
