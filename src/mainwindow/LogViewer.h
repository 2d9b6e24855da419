#pragma once
// The log page of the main window: today's traffic log, an earlier one picked in the open-file dialog,
// and the deletion of the log shown. The logs are the files "yyyymmdd.LOG" in the folder Log under the
// program folder (CP932, CR LF).
#include <QDate>
#include <QObject>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;

namespace TalveskB {

// The log page's controls on its frame, and its three commands.
class LogPage : public QObject {
public:
    explicit LogPage(QFrame* page);

    QPushButton* const cmdLogRead;
    QPushButton* const cmdKakoLog;
    QPushButton* const cmdLogDelete;
    QLabel* const lblLogFileName;
    QTextEdit* const rtxLog;

    void Read();
    void ReadEarlier();
    void Delete();

private:
    void show(const QString& text, const QString& name);
};

// The whole file as text (CP932). The first 101 bytes decide whether it is plain text: a byte 1..7, 11,
// 12 or 14..31 there makes it not; a plain-text file ends at its first NUL, any other is given whole.
// "" when the file cannot be read. The file is only read, never created or changed.
QString ReadTextFile(const QString& path);

// The commands of the main window's log page (none without a main window).
// "ﾛｸﾞ読込(&L)": today's log (an empty file is made for it when there is none). With no log folder the
// folder is made and nothing is shown.
void LogRead();
// "過去のﾛｸﾞ(&K)": a log picked in the open-file dialog, which opens at the log folder.
void KakoLog();
// "ﾛｸﾞ削除(&D)": after a question, deletes the file of the shown log's name in the log folder and
// empties the view. A name that is not one plain file name in that folder deletes nothing.
void LogDelete();

} // namespace TalveskB
