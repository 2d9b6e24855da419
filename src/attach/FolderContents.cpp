#include "attach/FolderContents.h"

#include "core/PathHelpers.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace TalveskB {

namespace {

QCollator nameCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Items in name order: by the collator's key, then by the exact text.
template <class T>
void sortByName(QVector<T>& items, const std::function<QString(const T&)>& nameOf)
{
    const QCollator collator = nameCollator();
    struct Keyed {
        QCollatorSortKey key;
        QString name;
        qsizetype index;
    };
    QVector<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString name = nameOf(items[i]);
        keyed.append({collator.sortKey(name), name, i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    QVector<T> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed)
        sorted.append(std::move(items[k.index]));
    items = std::move(sorted);
}

QString attributeLetters(const QString& name, const Shell::FolderEntry& entry)
{
    QString letters;
    if (name.startsWith(u'.'))
        letters += u'H';
    if (Shell::ModeDeniesWriting(entry))
        letters += u'R';
    return letters;
}

} // namespace

QString DisplayName(const QByteArray& nameBytes, bool* addressable)
{
    const QString text = QString::fromUtf8(nameBytes);
    const bool utf8 = text.toUtf8() == nameBytes;
    if (addressable)
        *addressable = utf8;
    return utf8 ? text : AnsiCodec::decode(nameBytes);
}

namespace {

// The type names and texts of one listing: the locale is read once, each type's comment looked up once.
class CellTexts {
public:
    CellTexts()
    {
        m_locale.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        m_language = m_locale.name();
    }

    QString typeName(const QString& name)
    {
        static QMimeDatabase db;
        const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault())
            return fallbackTypeName(name);
        // The comment is looked up in the user's language once per type and language.
        static QHash<QString, QString> comments;
        const QString key = type.name() + u'\n' + m_language;
        auto it = comments.constFind(key);
        if (it == comments.constEnd())
            it = comments.insert(key, type.comment());
        return *it;
    }

    QString size(qint64 bytes) const { return m_locale.toString(bytes); }

    static QString fileDate(qint64 modifiedMs)
    {
        const time_t seconds = time_t(modifiedMs / 1000);
        struct tm local;
        if (!::localtime_r(&seconds, &local))
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_year % 100,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return QString::fromLatin1(text);
    }

    QString folderDate(qint64 modifiedMs) const
    {
        return m_locale.toString(QDateTime::fromMSecsSinceEpoch(modifiedMs), QLocale::ShortFormat);
    }

private:
    static QString fallbackTypeName(const QString& name)
    {
        const QString extension = GetExtension(name);
        if (extension.size() <= 1)
            return QStringLiteral("ﾌｧｲﾙ");
        return UCase(extension.mid(1)) + QStringLiteral(" ﾌｧｲﾙ");
    }

    QLocale m_locale;
    QString m_language;
};

} // namespace

QString GetFileTypeName(const QString& name) { return CellTexts().typeName(name); }

QString SizeText(qint64 bytes) { return CellTexts().size(bytes); }

QString FileDateText(qint64 modifiedMs) { return CellTexts::fileDate(modifiedMs); }

QString FolderDateText(qint64 modifiedMs) { return CellTexts().folderDate(modifiedMs); }

void SortNames(QStringList& names)
{
    QVector<QString> items(names.begin(), names.end());
    sortByName<QString>(items, [](const QString& s) { return s; });
    names = QStringList(items.begin(), items.end());
}

QVector<ContentRow> FolderContentRows(const QString& folder, const QVector<Shell::FolderEntry>& entries)
{
    const QString base = AddBackslash(folder);
    CellTexts texts;
    QVector<ContentRow> folders, files;
    for (const Shell::FolderEntry& e : entries) {
        ContentRow row;
        bool addressable = false;
        row.name = DisplayName(e.nameBytes.isEmpty() ? e.name.toUtf8() : e.nameBytes, &addressable);
        row.path = addressable ? base + row.name : QString();
        row.folder = e.targetType == Shell::EntryType::Folder;
        row.marker = row.folder ? QStringLiteral("1") : QStringLiteral("0");
        if (row.folder) {
            row.size = QStringLiteral("<DIR>");
            row.type = FolderTypeName;
            row.date = texts.folderDate(e.modifiedMs);
            row.attributes = attributeLetters(row.name, e);
            folders.append(row);
        } else {
            if (e.targetType != Shell::EntryType::None) {
                row.size = texts.size(e.size);
                row.type = texts.typeName(row.name);
                row.date = CellTexts::fileDate(e.modifiedMs);
                row.attributes = attributeLetters(row.name, e);
            }
            files.append(row);
        }
    }
    const std::function<QString(const ContentRow&)> nameOf = [](const ContentRow& r) { return r.name; };
    sortByName(folders, nameOf);
    sortByName(files, nameOf);
    return folders + files;
}

} // namespace TalveskB
