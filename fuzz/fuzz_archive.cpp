// libFuzzer target: arbitrary bytes read as an archive of every type (CAB names through its file table),
// walked as LZH headers (their names, the listing that takes them, the plan of a delete by path and by
// position), LZH and RAR extractions by the listed names (RAR CRCs read from its headers), and read as
// 7-Zip's listing and the ZIP text listing.
// Every member path that the extraction accepts stays below its destination.
#include "ArchiveSeeds.h"
#include "FuzzSupport.h"
#include "archive/LzhHeaders.h"
#include "archive/OrleLhaB.h"
#include "platform/ArchiveFiles.h"
#include "platform/SevenZip.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

struct Environment {
    int argc = 1;
    char name[16] = "fuzz_archive";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;

    Environment()
    {
        FuzzSupport::MakeRunFolder("/tmp/fuzz_archive-XXXXXX");
        app = new QCoreApplication(argc, argv);
    }
};

void checkPath(const QString& path)
{
    for (const bool folders : {true, false}) {
        const auto parts = ArchiveFiles::SafeRelativePath(path, folders);
        if (!parts)
            continue;
        check(!parts->isEmpty());
        for (const QString& part : *parts) {
            check(!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."));
            check(!part.contains(u'/') && !part.contains(u'\\'));
            for (const QChar c : part)
                check(c.unicode() >= 0x20 && c.unicode() != 0x7F);
        }
        const QString joined = QStringLiteral("/dest/") + parts->join(u'/');
        check(QDir::cleanPath(joined).startsWith(QLatin1String("/dest/")));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment* env = new Environment;
    (void)env;
    // The first byte picks a seed (or none: the input itself), the second where the rest overwrites it.
    QByteArray bytes;
    constexpr int Seeds = int(sizeof ArchiveSeeds / sizeof ArchiveSeeds[0]);
    if (size >= 2 && data[0] % (Seeds + 1) < Seeds) {
        const ArchiveSeed& seed = ArchiveSeeds[data[0] % (Seeds + 1)];
        bytes = QByteArray(reinterpret_cast<const char*>(seed.bytes), seed.size);
        const qsizetype at = data[1] % seed.size;
        const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
        bytes.replace(at, std::min<qsizetype>(rest.size(), bytes.size() - at), rest);
    } else {
        bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }

    // As each archive type: the names ending the file pick the bare compressed road for .gz.
    static const struct {
        const char* name;
        ArchiveFiles::Format format;
    } files[] = {{"/a.lzh", ArchiveFiles::Format::Lha}, {"/a.zip", ArchiveFiles::Format::Zip},
                 {"/a.cab", ArchiveFiles::Format::Cab}, {"/a.tar", ArchiveFiles::Format::Tar},
                 {"/a.gz", ArchiveFiles::Format::Tar},  {"/a.rar", ArchiveFiles::Format::Rar}};
    const QString path = FuzzSupport::RunFolder() + QStringLiteral("/input");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    for (const auto& file : files) {
        const QString named = FuzzSupport::RunFolder() + QLatin1String(file.name);
        QFile::remove(named);
        if (!QFile::link(path, named))
            continue;
        int records = 0;
        ArchiveFiles::ReadRecords(named, file.format, [&](const ArchiveFiles::Record& r) {
            check(r.size >= 0 || r.size == ArchiveFiles::UnknownSize);
            check(r.index == records);
            if (++records <= 64)
                checkPath(r.path);
        });
    }

    // LZH headers: members lie inside the bytes, one after another; a delete plan keeps ranges inside them.
    if (const auto walk = LzhHeaders::WalkHeaders(bytes)) {
        qint64 at = 0;
        QStringList paths;
        for (const LzhHeaders::Member& m : walk->members) {
            check(m.offset == at && m.length > 0 && m.offset + m.length <= bytes.size());
            at += m.length;
            paths.append(m.path);
        }
        check(walk->end == at);
        int removed = 0;
        const auto plan = LzhHeaders::DeletePlan(bytes, paths.mid(0, 1), &removed);
        check(plan.has_value());
        qint64 last = -1;
        for (const LzhHeaders::Range& r : *plan) {
            check(r.offset > last && r.length > 0 && r.offset + r.length <= bytes.size());
            last = r.offset + r.length - 1;
        }
        check(removed >= (paths.isEmpty() ? 0 : 1));
        // By position: only the members at the positions whose path is given go.
        if (!paths.isEmpty()) {
            const QVector<int> positions{0, int(paths.size() - 1), int(paths.size()) + 3};
            int byPosition = 0;
            const auto positional = LzhHeaders::DeletePlan(bytes, {paths.front(), paths.back()}, &byPosition, positions);
            check(positional.has_value());
            check(byPosition == (paths.size() == 1 ? 1 : 2));
            qint64 kept = 0;
            for (const LzhHeaders::Range& r : *positional)
                kept += r.length;
            check(kept == bytes.size() - walk->members.front().length -
                              (paths.size() > 1 ? walk->members.back().length : 0));
        }
        // The listing takes the walk's names by position; a few members are extracted by them.
        const QString lzh = FuzzSupport::RunFolder() + QStringLiteral("/a.lzh");
        const OrleLhaB::Listing listing = OrleLhaB::ListArchive(lzh, OrleLhaB::TypeLha);
        for (const OrleLhaB::Row& row : listing.rows) {
            check(row.index >= 0 && row.index < walk->members.size());
            check(row.storedPath == walk->members[row.index].path);
        }
        if (walk->members.size() <= 8 && bytes.size() <= 64 * 1024) {
            const QString out = FuzzSupport::RunFolder() + QStringLiteral("/out");
            OrleLhaB::ArcRequest request;
            request.verb = OrleLhaB::Verb::Extract;
            request.archive = lzh;
            request.baseFolder = out;
            request.members = paths;
            OrleLhaB::ExecUnlha(request);
            for (const QString& member : OrleLhaB::ArcExtracted)
                check(paths.contains(member));
            QDir(out).removeRecursively();
        }
    }

    // A RAR is extracted too (its CRCs read from its own headers), members by the listed paths.
    if (bytes.size() <= 64 * 1024) {
        const QString rar = FuzzSupport::RunFolder() + QStringLiteral("/a.rar");
        QStringList members;
        for (const OrleLhaB::Row& row : OrleLhaB::ListArchive(rar, OrleLhaB::TypeRar).rows)
            if (members.size() < 8)
                members.append(row.storedPath);
        if (!members.isEmpty()) {
            const QString out = FuzzSupport::RunFolder() + QStringLiteral("/out");
            OrleLhaB::ArcRequest request;
            request.verb = OrleLhaB::Verb::Extract;
            request.archive = rar;
            request.baseFolder = out;
            request.members = members;
            OrleLhaB::ExecUnrar(request);
            for (const QString& member : OrleLhaB::ArcExtracted)
                check(members.contains(member));
            QDir(out).removeRecursively();
        }
    }

    // 7-Zip's listing and the ZIP text listing.
    if (const auto entries = SevenZip::ParseSlt(bytes))
        for (const SevenZip::Entry& e : *entries) {
            check(!e.path.isEmpty() && e.size >= 0);
            checkPath(e.path);
        }
    OrleLhaB::ArcOutput = QString::fromUtf8(bytes);
    const int rows = OrleLhaB::ParseZipListing();
    check(rows >= -1 && rows <= 257);
    OrleLhaB::ZipList.clear();
    OrleLhaB::ArcOutput.clear();
    return 0;
}
