/*
 * Splits and joins paths by scanning the text for either separator, without checking that anything
 * exists on disk. Each function works alone on its argument; the folder split also asks for the
 * process's current directory when the path names no folder. Text from a C pointer is bounded in
 * bytes before it is decoded.
 */
#include "core/PathHelpers.h"

#include "platform/AnsiCodec.h"

#include <QDir>

#include <cstring>

namespace TalveskB {

namespace {
bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Longest ANSI text PointerToString takes, without its NUL.
constexpr qsizetype MaxAnsiBytes = 254;
} // namespace

QString AddBackslash(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    if (isSeparator(path.back()))
        return path;
    for (QChar c : path)
        if (isSeparator(c))
            return path + c;
    return path + u'/';
}

QString GetFolderName(const QString& path)
{
    QString copy = path;
    copy.replace(u'\\', u'/');

    qsizetype n = copy.size();
    const qsizetype first = copy.indexOf(u'/');
    // The sole separator ends the text: "dir/" has n = 4 and drops to 3, while "/" keeps its one
    // character. Empty text also comes here and keeps n = 0.
    if (copy.isEmpty() || first == copy.size() - 1) {
        if (n > 1)
            --n;
    } else {
        n = copy.lastIndexOf(u'/') + 1; // 0 when there is none
    }

    QString result = n > 0 ? copy.left(n) : QDir::currentPath();
    // The root folder keeps its "/"; any other folder loses its trailing one.
    if (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString GetFileName(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i]))
            return path.mid(i + 1);
    return path;
}

QString GetServerName(const QString& path)
{
    if (!(path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"))))
        return path;
    // Starts after the two leading separators, which would otherwise match at once.
    for (qsizetype i = 2; i < path.size(); ++i)
        if (isSeparator(path[i]))
            return path.mid(2, i - 2);
    return {};
}

QString GetExtension(const QString& path)
{
    // A separator met before a dot ends the search, so /a.b/c gives "" and not ".b/c".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == u'.')
            return path.mid(i);
        if (isSeparator(path[i]))
            break;
    }
    return {};
}

QString PointerToString(const char* text)
{
    if (!text)
        return {};
    // One byte more than the bound tells whether a double-byte character straddles it.
    const QByteArray bytes(text, qsizetype(strnlen(text, MaxAnsiBytes + 1)));
    return AnsiCodec::decode(bytes.size() > MaxAnsiBytes ? AnsiCodec::cutBytes(bytes, MaxAnsiBytes) : bytes);
}

} // namespace TalveskB
