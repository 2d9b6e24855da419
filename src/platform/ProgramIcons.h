#pragma once
// Icons stored inside files that may arrive from the network: the first icon group of a Windows program
// (its PE resources RT_GROUP_ICON and RT_ICON) and the first frame of an animated cursor (.ANI), each
// given back as the bytes of an icon file; icon and cursor files themselves are checked and rebuilt the
// same way. The file is only read, never run: every offset and size is checked against the file before it
// is used, each image is checked (PNG or bitmap, at most 256 by 256 pixels, whole), and the reader stops
// after MaxReadBytes bytes or at its deadline. Nothing here decodes pixels; the result is an icon file
// that the image readers take.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>

namespace ProgramIcons {

constexpr qint64 MaxReadBytes = 4 * 1024 * 1024; // bytes read from one file at most
constexpr qint64 MaxImageBytes = 1024 * 1024;    // one image of an icon
constexpr int MaxImages = 32;                    // images taken from one icon group or file
constexpr int MaxSide = 256;                     // pixels

// Where the bytes come from.
class Source {
public:
    virtual ~Source() = default;
    virtual qint64 size() const = 0;
    // Exactly length bytes at offset into out; false when they cannot be had.
    virtual bool read(qint64 offset, qint64 length, char* out) = 0;
};

// Bytes in memory.
class MemorySource : public Source {
public:
    explicit MemorySource(QByteArrayView bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    bool read(qint64 offset, qint64 length, char* out) override;

private:
    QByteArrayView m_bytes;
};

// A regular file, opened without following the last link's target into a device or pipe (it must be a
// regular file once open) and read with pread().
class FileSource : public Source {
public:
    explicit FileSource(const QByteArray& hostPath);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const override { return m_size; }
    bool read(qint64 offset, qint64 length, char* out) override;

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

enum class Kind { Program, AnimatedCursor, IconFile };
// The kind of a file by its extension with its dot (".EXE", ".ANI", ".ICO" or ".CUR", any letter case);
// false for any other.
bool KindOfExtension(const QString& extension, Kind& kind);

// The icon file of the source read as the kind: empty when it holds no usable icon, the read went past
// MaxReadBytes or the deadline passed.
QByteArray
IconFile(Source& source, Kind kind,
         std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
QByteArray IconFile(QByteArrayView bytes, Kind kind);

} // namespace ProgramIcons
