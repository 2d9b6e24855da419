/*
 * Puts names in collation order through the shared sort template and builds the date and attribute
 * text of a row straight from raw file data.
 */
#include "core/FileRowText.h"

#include <QLocale>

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
    // SortByName works on a QVector, so the names are copied in and back.
    QVector<QString> items(names.begin(), names.end());
    SortByName(items, [](const QString& s) { return s; });
    names = QStringList(items.begin(), items.end());
}

// An unconvertible time gives an empty text. tm_year counts from 1900: 2001 arrives as 101 and
// gives 01.
QString FileDateText(qint64 modifiedMs)
{
    const time_t seconds = time_t(modifiedMs / 1000);
    struct tm local;
    if (!::localtime_r(&seconds, &local))
        return {};
    // yy/MM/dd hh:mm:ss, written by hand: a list of thousands of files makes one per row.
    const int fields[6] = {(local.tm_year % 100 + 100) % 100,
                           local.tm_mon + 1,
                           local.tm_mday,
                           local.tm_hour,
                           local.tm_min,
                           local.tm_sec};
    // The final 0 means no separator: the seconds fill places 15 and 16, the last two of text.
    const char separators[6] = {'/', '/', ' ', ':', ':', 0};
    QChar text[17];
    for (int i = 0; i < 6; ++i) {
        text[i * 3] = QChar(u'0' + fields[i] / 10 % 10);
        text[i * 3 + 1] = QChar(u'0' + fields[i] % 10);
        if (separators[i])
            text[i * 3 + 2] = QChar(separators[i]);
    }
    return QString(text, 17);
}

QString AttributeLetters(const QString& name, const FolderProbe::FolderEntry& entry)
{
    QString letters;
    if (name.startsWith(u'.'))
        letters += u'H';
    if (FolderProbe::ModeDeniesWriting(entry))
        letters += u'R';
    return letters;
}

} // namespace TalveskB
