#include "attach/FolderContents.h"

#include "core/PathHelpers.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>

namespace TalveskB {

namespace {

// The type names and texts of one listing: the locale is read once, each type's comment looked up once.
class CellTexts {
public:
    CellTexts()
    {
        // Some locales, such as C, leave digit groups out by default; clearing the option makes
        // 1234567 read 1,234,567 there.
        m_locale.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        m_language = m_locale.name();
    }

    QString typeName(const QString& name)
    {
        static QMimeDatabase db;
        // Matching by extension goes by the name alone, so the file is not opened.
        const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault())
            return fallbackTypeName(name);
        // The comment is looked up in the user's language once per type and language.
        static QHash<QString, QString> comments;
        // The language is part of the key, so a changed locale does not get comments cached for
        // the earlier one.
        const QString key = type.name() + u'\n' + m_language;
        auto it = comments.constFind(key);
        if (it == comments.constEnd())
            it = comments.insert(key, type.comment());
        return *it;
    }

    QString size(qint64 bytes) const { return m_locale.toString(bytes); }

    QString folderDate(qint64 modifiedMs) const
    {
        return m_locale.toString(QDateTime::fromMSecsSinceEpoch(modifiedMs), QLocale::ShortFormat);
    }

private:
    static QString fallbackTypeName(const QString& name)
    {
        const QString extension = GetExtension(name);
        // One character or none leaves nothing to show once mid(1) has cut the dot.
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

QString FolderDateText(qint64 modifiedMs) { return CellTexts().folderDate(modifiedMs); }

QVector<ContentRow> FolderContentRows(const QString& folder, const QVector<FolderProbe::FolderEntry>& entries,
                                      bool folderAddressable)
{
    const QString base = AddBackslash(folder);
    CellTexts texts;
    QVector<ContentRow> folders, files;
    for (const FolderProbe::FolderEntry& e : entries) {
        ContentRow row;
        bool addressable = false;
        row.name =
            AnsiCodec::decodeFileName(e.nameBytes.isEmpty() ? e.name.toUtf8() : e.nameBytes, &addressable);
        row.path = addressable && folderAddressable ? base + row.name : QString();
        row.folder = e.targetType == FolderProbe::EntryType::Folder;
        row.marker = row.folder ? QStringLiteral("1") : QStringLiteral("0");
        if (row.folder) {
            row.size = QStringLiteral("<DIR>");
            row.type = FolderTypeName;
            row.date = texts.folderDate(e.modifiedMs);
            row.attributes = AttributeLetters(row.name, e);
            folders.append(row);
        } else {
            if (e.targetType != FolderProbe::EntryType::None) {
                row.size = texts.size(e.size);
                row.type = texts.typeName(row.name);
                row.date = FileDateText(e.modifiedMs);
                row.attributes = AttributeLetters(row.name, e);
            }
            files.append(row);
        }
    }
    const auto nameOf = [](const ContentRow& r) -> const QString& { return r.name; };
    SortByName(folders, nameOf);
    SortByName(files, nameOf);
    return folders + files;
}

} // namespace TalveskB
