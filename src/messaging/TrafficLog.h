#pragma once
// The traffic log: one CP932 file per day, "Log/yyyymmdd.LOG" under the program folder, to which every
// sent message and every shown received message adds one entry:
//   37 "=" CR LF
//   " " label " " party CR LF                      label "To:" or "From:"
//   "  at " ddd MMM d " " long time " " yyyy CR LF  day and month names of the locale
//   37 "-" CR LF
//   the message text unchanged, CR LF
// The folder is made (mode 0700) and the file created (mode 0600) when they are missing.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace TalveskB {

inline const QString LogLabelTo = QStringLiteral("To:");
inline const QString LogLabelFrom = QStringLiteral("From:");

// True when the setting Log, read as a whole number, is not 0 (a text that is no number counts as on).
bool TrafficLogOn();

// The party of a header line: the user name, a blank, the computer name in upper case in brackets.
QString LogParty(const QString& userName, const QString& computerName);

// The locale's long time format without its time zone ("HH:mm:ss" in the C locale).
QString LongTimeFormat(const QLocale& locale = QLocale());
// A time of day in that format.
QString LongTimeText(const QTime& time, const QLocale& locale = QLocale());

// The text of one entry as written above (CR LF line ends).
QString TrafficLogEntry(const QString& label, const QString& party, const QString& text,
                        const QDateTime& when, const QLocale& locale = QLocale());

// "Log" under the program folder, the name of a day's file ("yyyymmdd.LOG") and its path.
QString TrafficLogFolder();
QString TrafficLogName(const QDate& date);
QString TrafficLogPath(const QDate& date);

// Appends one entry, dated by Clock::now(), to the day's file. False when it could not be written; the
// caller goes on either way.
bool AppendTrafficLog(const QString& label, const QString& party, const QString& text);

} // namespace TalveskB
