#pragma once
// A private-profile (INI) file as Windows reads and writes it, parsed once and then queried and edited in
// memory:
//  - section lines "[name]" and value lines "key=value"; section and key names match without regard to
//    ASCII letter case; the first matching section, and in it the first matching key, wins;
//  - a read returns the value without the blanks around it and without one pair of enclosing double
//    quotes (blanks inside them stay), cut to at most 255 CP932 bytes on a character boundary;
//  - a write replaces the key's line or adds it after the last line of its section; a missing section is
//    added at the end of the text; a removal drops the key's lines from its section;
//  - every line that is not touched (comments, foreign lines, other sections and keys) keeps its bytes
//    and its line end; new lines end with CR LF;
//  - text is CP932 on disk; a value holding CR, LF or NUL is stored as one line, marker and Base64 of its
//    bytes, and read back whole, so no value can add a line, a key or a section.
// commit() writes the whole text in one atomic step.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

class Profile {
public:
    // At most this many bytes of a value are read.
    static constexpr qsizetype MaxValueBytes = 255;
    // A file larger than this is taken for a damaged one: far above any real settings file.
    static constexpr qint64 MaxFileBytes = qint64(64) * 1024 * 1024;

    Profile() = default;

    static Profile parse(const QByteArray& bytes);
    // The file parsed. A missing file gives an empty profile. One that cannot be read, is no regular file
    // (a FIFO, a device, a folder) or is larger than MaxFileBytes gives nothing, and why in `why`, so that
    // a caller does not overwrite what it could not read. Never blocks on what the path names.
    static std::optional<Profile> load(const QString& path, QString* why = nullptr);

    QByteArray toBytes() const;
    // Writes the whole text to the file atomically (the old file stays whole on failure); false on failure.
    bool commit(const QString& path) const;

    // The key's value as a private-profile read gives it; "" when the key is missing.
    QString read(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;
    // Writes the value unchanged (blanks included).
    void write(const QString& section, const QString& key, const QString& value);
    // Removes the key from its section; false when it was not there.
    bool remove(const QString& section, const QString& key);

    // Single operations on a file. writeFile and removeFile read the file, change it and commit it; they
    // return false when the file could not be read or written (a removal of a missing key writes nothing).
    static QString readFile(const QString& path, const QString& section, const QString& key);
    static bool writeFile(const QString& path, const QString& section, const QString& key,
                          const QString& value);
    static bool removeFile(const QString& path, const QString& section, const QString& key);

private:
    struct Line {
        QByteArray raw; // the line's bytes without its line end
        QByteArray eol; // "\r\n", "\n", or "" for a last line without one
        QString key;    // value lines: the key as written in the file
        QString value;  // value lines: the stored value, blanks around it removed
        bool isKey = false;
        bool removed = false;
    };
    struct Section {
        Line header;
        QVector<Line> lines;
        // Folded key -> indices in lines of its live value lines, first one first.
        QHash<QString, QVector<int>> keys;
    };

    const Line* find(const QString& section, const QString& key) const;
    Section& addSection(const QString& name);

    QVector<Line> m_preamble; // lines before the first section
    QVector<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // folded name -> first section of that name
};
