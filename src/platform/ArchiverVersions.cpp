/*
 * Answers the version questions by first asking whether the formats can be read and returning 0 if
 * not. Every library but ARJ shares libarchive's number, while ARJ's comes from the 7-Zip program
 * and can be fetched early on a second thread. Two function-local statics hold the state between
 * calls: the pending answer and the replaceable probe.
 */
#include "platform/ArchiverVersions.h"

#include "platform/SevenZip.h"

#include <QThread>

#include <archive.h>

#include <memory>

namespace ArchiverVersions {

namespace {

int16_t askSevenZip() { return SevenZip::Program().isEmpty() ? int16_t(0) : int16_t(SevenZip::Version()); }

// The answer asked ahead: the thread that asks, and what it got. A thread still asking when the program
// ends is waited for (the version question has a time limit of its own).
struct Ahead {
    std::unique_ptr<QThread> thread;
    int16_t version = 0;
    // The thread writes into this object, so it must have ended before the members go.
    ~Ahead()
    {
        if (thread)
            thread->wait();
    }
};

Ahead& ahead()
{
    static Ahead slot;
    return slot;
}

// Waits for an answer asked ahead; true (and the answer) when there was one.
bool takeAhead(int16_t* version)
{
    Ahead& a = ahead();
    if (!a.thread)
        return false;
    // The finished wait is also what makes reading version sound, as the field has no lock of its
    // own.
    a.thread->wait();
    // Emptying the slot lets a later call ask afresh.
    a.thread.reset();
    *version = a.version;
    return true;
}

Probe& probeSlot()
{
    static Probe probe;
    return probe;
}

int16_t versionIfReadable(Library library)
{
    const Probe& probe = probeSlot();
    const bool readable = probe ? probe(library) : defaultProbe(library);
    return readable ? libarchiveVersion() : int16_t(0);
}

} // namespace

int16_t libarchiveVersion()
{
    // archive_version_number() is major * 1000000 + minor * 1000 + patch.
    const int n = archive_version_number();
    // For 3.6.2 the number is 3006002: 3 * 100, plus 3006 % 1000 = 6, gives 306.
    return int16_t(n / 1000000 * 100 + n / 1000 % 1000);
}

bool defaultProbe(Library library)
{
    if (library == Library::Unarj)
        return !SevenZip::Program().isEmpty();
    struct archive* a = archive_read_new();
    if (!a)
        return false;
    bool ok = false;
    switch (library) {
    case Library::Unlha:
        ok = archive_read_support_format_lha(a) == ARCHIVE_OK;
        break;
    case Library::UnZip:
        ok = archive_read_support_format_zip(a) == ARCHIVE_OK;
        break;
    case Library::Cab:
        ok = archive_read_support_format_cab(a) == ARCHIVE_OK;
        break;
    case Library::Tar:
        // The chain stops at the first result other than ARCHIVE_OK, so a mere ARCHIVE_WARN also
        // counts as unreadable.
        ok = archive_read_support_format_tar(a) == ARCHIVE_OK &&
             archive_read_support_filter_gzip(a) == ARCHIVE_OK &&
             archive_read_support_filter_compress(a) == ARCHIVE_OK;
        break;
    case Library::Unrar:
        ok = archive_read_support_format_rar(a) == ARCHIVE_OK;
        break;
    case Library::Unarj:
        break;
    }
    archive_read_free(a);
    return ok;
}

void setProbe(Probe probe) { probeSlot() = std::move(probe); }

int16_t UnlhaGetVersion() { return versionIfReadable(Library::Unlha); }
int16_t UnZipGetVersion() { return versionIfReadable(Library::UnZip); }
void AskUnarjVersionAhead()
{
    Ahead& a = ahead();
    if (a.thread)
        return;
    // Capturing by reference works because the slot is static and its destructor waits for the
    // thread.
    a.thread.reset(QThread::create([&a] { a.version = askSevenZip(); }));
    a.thread->start();
}

int16_t UnarjGetVersion()
{
    int16_t answered = 0;
    // Taken before the probe is looked at, so that a pending answer is used up even when a probe
    // decides.
    const bool wasAsked = takeAhead(&answered);
    const Probe& probe = probeSlot();
    if (probe)
        return probe(Library::Unarj) ? int16_t(SevenZip::Version()) : int16_t(0);
    return wasAsked ? answered : askSevenZip();
}
int16_t CabGetVersion() { return versionIfReadable(Library::Cab); }
int16_t TarGetVersion() { return versionIfReadable(Library::Tar); }
int16_t UnrarGetVersion() { return versionIfReadable(Library::Unrar); }

} // namespace ArchiverVersions
