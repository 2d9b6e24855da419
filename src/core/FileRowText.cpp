#include "core/FileRowText.h"

#include <QLocale>

#include <cstdio>
#include <ctime>

namespace TalveskB {

QCollator NameCollator()
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void SortNames(QStringList& names)
{
    QVector<QString> items(names.begin(), names.end());
    SortByName<QString>(items, [](const QString& s) { return s; });
    names = QStringList(items.begin(), items.end());
}

QString FileDateText(qint64 modifiedMs)
{
    const time_t seconds = time_t(modifiedMs / 1000);
    struct tm local;
    if (!::localtime_r(&seconds, &local))
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

QString AttributeLetters(const QString& name, const Shell::FolderEntry& entry)
{
    QString letters;
    if (name.startsWith(u'.'))
        letters += u'H';
    if (Shell::ModeDeniesWriting(entry))
        letters += u'R';
    return letters;
}

} // namespace TalveskB
