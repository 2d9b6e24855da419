#include "messaging/TrafficLog.h"

#include "core/NumberText.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TalveskB {

namespace {
const QString Equals = QString(37, u'=');
const QString Hyphens = QString(37, u'-');
const QString CrLf = QStringLiteral("\r\n");
} // namespace

bool TrafficLogOn()
{
    // Asked for every message: the setting's text is read as a number again only when it changes.
    thread_local QString text;
    thread_local bool on = false;
    thread_local bool known = false;
    if (!known || Log != text) {
        text = Log;
        on = !WholeNumberIsZero(Log);
        known = true;
    }
    return on;
}

QString LogParty(const QString& userName, const QString& computerName)
{
    return userName + QStringLiteral(" (") + UCase(computerName) + u')';
}

// "HH:mm:ss t" becomes "HH:mm:ss".
QString LongTimeFormat(const QLocale& locale)
{
    // Drops every unquoted "t" (the zone) with the blanks before it; quoted text stays as it is.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A doubled quote flips the flag twice and so leaves the state as it was.
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == u't') {
            while (out.endsWith(u' '))
                out.chop(1);
        } else {
            out += c;
        }
    }
    // Removes the blank left in front when the zone came first, as in "t HH:mm".
    return Trim(out);
}

QString LongTimeText(const QTime& time, const QLocale& locale)
{
    // One message after another asks for the same locale and mostly for the same second.
    struct Last {
        QLocale locale;
        QString format;
        bool exact = false; // the format shows milliseconds
        QTime time;
        QString text;
    };
    thread_local Last last{QLocale::c(), QString(), false, QTime(), QString()};
    if (last.format.isNull() || !(last.locale == locale)) {
        last.locale = locale;
        last.format = LongTimeFormat(locale);
        last.exact = last.format.contains(u'z');
        last.time = QTime();
    }
    const QTime key = !time.isValid() || last.exact ? time : QTime(time.hour(), time.minute(), time.second());
    if (!key.isValid())
        return locale.toString(time, last.format);
    if (key != last.time) {
        last.time = key;
        last.text = locale.toString(time, last.format);
    }
    return last.text;
}

// The year follows the time, for example "  at Mon Jan 5 13:04:05 2026"; the message text goes in
// unchanged.
QString TrafficLogEntry(const QString& label, const QString& party, const QString& text,
                        const QDateTime& when, const QLocale& locale)
{
    return Equals + CrLf + u' ' + label + u' ' + party + CrLf + QStringLiteral("  at ") +
           locale.toString(when.date(), QStringLiteral("ddd MMM d")) + u' ' +
           LongTimeText(when.time(), locale) + u' ' + locale.toString(when.date(), QStringLiteral("yyyy")) +
           CrLf + Hyphens + CrLf + text + CrLf;
}

QString TrafficLogFolder() { return ProgramFolder::path() + QStringLiteral("/Log"); }

QString TrafficLogName(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".LOG");
}

QString TrafficLogPath(const QDate& date) { return TrafficLogFolder() + u'/' + TrafficLogName(date); }

bool AppendTrafficLog(const QString& label, const QString& party, const QString& text)
{
    const QDateTime when = Clock::now();
    const QString folder = TrafficLogFolder();
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // mkdir makes a single level, so the program folder has to be ensured first.
    if (!QFileInfo(folder).isDir() &&
        (!ProgramFolder::ensure() || !QDir().mkdir(folder, ownerOnly | QFile::ExeOwner)))
        return false;
    QFile file(TrafficLogPath(when.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        return false;
    const QByteArray bytes = AnsiCodec::encode(TrafficLogEntry(label, party, text, when));
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // write may only have buffered the bytes; close flushes them, so the error is read after it to
    // notice a full disk.
    return written && file.error() == QFileDevice::NoError;
}

} // namespace TalveskB
