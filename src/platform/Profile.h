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
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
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
    enum class Eol : quint8 { None, Lf, CrLf };
    struct Line {
        // Views into the profile's store (the file's bytes and their text, or the bytes and text of a
        // written line), which keeps everything it ever held, so a view stays valid.
        QByteArrayView raw; // the line's bytes without its line end
        QStringView key;    // value lines: the key as written in the file
        QStringView value;  // value lines: the stored value, blanks around it removed
        int next = -1;      // value lines: the next live line of the same folded key, -1 for none
        Eol eol = Eol::None;
        bool isKey = false;
        bool removed = false;
    };
    // A section or key name in a hash, matched and hashed without regard to ASCII letter case.
    struct Name {
        QStringView text;
        static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
        friend bool operator==(Name a, Name b)
        {
            if (a.text.size() != b.text.size())
                return false;
            for (qsizetype i = 0; i < a.text.size(); ++i)
                if (fold(a.text[i].unicode()) != fold(b.text[i].unicode()))
                    return false;
            return true;
        }
        friend size_t qHash(Name n, size_t seed)
        {
            size_t h = seed ^ 0x9e3779b97f4a7c15ULL;
            for (QChar c : n.text)
                h = (h ^ fold(c.unicode())) * 0x100000001b3ULL;
            return h;
        }
    };
    struct Section {
        Line header;
        QVector<Line> lines;
        // Folded key -> index in lines of its first live value line (the others follow through next).
        QHash<Name, int> keys;
    };

    const Line* find(const QString& section, const QString& key) const;
    Section& addSection(const QString& name);
    static void index(Section& s);
    // Keeps text and bytes for the lifetime of the profile and gives views of them.
    QStringView keep(QString text);
    QByteArrayView keep(QByteArray bytes);

    QVector<Line> m_preamble; // lines before the first section
    QVector<Section> m_sections;
    QHash<Name, int> m_sectionIndex; // folded name -> first section of that name
    QVector<QString> m_texts;        // the store of texts: the file's, then those of written lines
    QVector<QByteArray> m_bytes;     // the store of bytes, the same way
};
