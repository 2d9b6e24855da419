#pragma once
// Small archive writers for tests. LZH (levels 0, 1, 2) and CAB are written byte by byte here, members
// stored uncompressed; ZIP, TAR and the compressed forms go through libarchive's writer.
#include <QByteArray>
#include <QString>
#include <QVector>

struct TestMember {
    enum Kind { File, Folder, SymLink, HardLink, CharDevice, Fifo };
    // The stored name as bytes: CP932 for LZH and CAB (CAB marks names that are not ASCII as UTF-8 when
    // utf8 is set), UTF-8 for the libarchive writers (which turn it into CP932 when asked).
    QByteArray name;
    QByteArray data;
    qint64 mtime = 946818450; // 2000-01-02 13:07:30 UTC
    Kind kind = File;
    QByteArray linkTarget; // LZH levels 1 and 2: stored as "name|target" with a link's Unix mode
    bool utf8 = false;
    QByteArray utf16Name; // LZH levels 1 and 2: a UTF-16LE name header (0x44) after the name header
};

// The MS-DOS date (high word) and time of a moment in the local time zone.
quint32 TestDosTime(qint64 mtime);
// CRC-16 as LZH uses it (polynomial 0xA001, reflected, initial 0).
quint16 LzhCrc16(const QByteArray& bytes);
// The CRC-32 of ZIP, gzip and ARJ.
quint32 Crc32(const QByteArray& bytes);

// An LZH archive with -lh0- members at the header level 0, 1 or 2, ended by its end marker. Folder
// separators in names: "\" at level 0, a directory extended header (0xFF separated) at levels 1 and 2.
QByteArray MakeLzh(int level, const QVector<TestMember>& members);
// An ARJ archive (MS-DOS host) of stored regular files, names as given; folders a "/" apart.
QByteArray MakeArj(const QVector<TestMember>& members);
// A cabinet with one uncompressed folder holding the members (regular files only).
QByteArray MakeCab(const QVector<TestMember>& members);

// Writes an archive through libarchive: format "zip" (stored), "zipdeflate", "tar" (pax), "tgz", "taz", "gz"
// or "z" (the last two: the first member's data alone, compressed). zipCp932 stores ZIP names as CP932
// without the UTF-8 mark. False when libarchive refuses.
bool WriteTestArchive(const QString& path, const QString& format, const QVector<TestMember>& members,
                      bool zipCp932 = false);
