/*
 * Turns mountinfo text, from the set source or from /proc, into mount points and types. Table
 * picks the text and Parse splits it, undoing the escapes field by field; a table that cannot be
 * opened gives an empty list.
 */
#include "platform/Mounts.h"

#include <QFile>

namespace Mounts {

namespace {

std::function<QByteArray()>& sourceSlot()
{
    static std::function<QByteArray()> source;
    return source;
}

// A field of the table: blanks, tabs, newlines and backslashes are written as octal escapes (\040).
QByteArray unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            // Three octal digits reach 511, so values above a byte are refused and the backslash
            // is copied as it stands. "\040" gives 32, a blank.
            if (ok && digits.size() == 3 && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

QVector<Mount> Parse(const QByteArray& mountInfo)
{
    QVector<Mount> mounts;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // id parent major:minor root point options [optional fields...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Six fixed fields precede the dash, and optional ones push it further: in "25 1 8:2 /
        // /home rw - ext4 /dev/sda2 rw" it is at 6, the point at 4 and the type at 7.
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size())
            continue;
        // Unescaped only after the split, so a blank inside a mount point cannot shift the fields.
        const QByteArray point = unescape(fields[4]);
        if (!point.startsWith('/'))
            continue;
        mounts.append({QFile::decodeName(point), QString::fromUtf8(unescape(fields[dash + 1]))});
    }
    return mounts;
}

QVector<Mount> Table()
{
    if (const auto& source = sourceSlot())
        return Parse(source());
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Parse(file.readAll());
}

void SetSource(std::function<QByteArray()> source) { sourceSlot() = std::move(source); }

} // namespace Mounts
