/*
 * Shows traffic logs in the log view and deletes the one shown. LogRead and KakoLog both read a
 * file with ReadTextFile and hand the text and the bare file name to showLog. The name in
 * lblLogFileName is the only record of which log is open: LogDelete rebuilds the path from it and
 * accepts only a plain name inside the log folder.
 */
#include "mainwindow/LogViewer.h"

#include "messaging/TrafficLog.h"

#include "core/CommonDlg.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/frmServer.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace TalveskB {

namespace {

// The first bytes of a file that decide whether it is plain text.
constexpr qsizetype PlainTextProbeBytes = 101;

// Bytes from 128 up pass, as CP932 uses them for Japanese text. NUL passes too, since it ends a
// plain text instead of disqualifying it.
bool isPlainTextByte(uchar b) { return b == 0 || b == 8 || b == 9 || b == 10 || b == 13 || b >= 32; }

bool logFolderExists() { return QFileInfo(TrafficLogFolder()).isDir(); }

bool makeTrafficLogFolder()
{
    // mkdir makes one level only, so the parent folder must exist; the new folder is open to its
    // owner alone.
    return QDir().mkdir(TrafficLogFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Creates an empty log file, readable and writable by the user only, when there is none.
void createLogFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the check, so an existing log is
    // not emptied.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        file.close();
}

// The path of a file of the log folder; "" when the name is not one plain name in it.
QString logFilePath(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') ||
        name.contains(u'\\'))
        return {};
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return {};
    const QString folder = QDir::cleanPath(TrafficLogFolder());
    const QString path = QDir::cleanPath(AddBackslash(folder) + name);
    // After cleaning, the file must still lie directly in the log folder; otherwise the empty
    // string tells the caller to refuse.
    return QFileInfo(path).absolutePath() == folder ? path : QString();
}

void showLog(QTextEdit* log, QLabel* fileName, const QString& text, const QString& name)
{
    log->setPlainText(ToWidgetText(text));
    fileName->setText(name);
    fileName->adjustSize();
}

} // namespace

QString ReadTextFile(const QString& path)
{
    // Only regular files: a pipe or a device could block the read for good.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    file.close();

    QString text = AnsiCodec::decode(bytes);
    // A shorter file is probed to its end: 40 bytes for a file of 40, 101 for one of 5000.
    const qsizetype probe = std::min(bytes.size(), PlainTextProbeBytes);
    for (qsizetype i = 0; i < probe; ++i)
        if (!isPlainTextByte(uchar(bytes[i])))
            return text;
    // The search covers the whole text, not just the probed part, so a NUL at position 3000 also
    // cuts a plain text there.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

void LogRead()
{
    frmServer* form = Existing<frmServer>();
    if (!form)
        return;
    if (!logFolderExists()) {
        makeTrafficLogFolder();
        return;
    }
    // Name and path come from one reading of the clock, so they agree even around midnight.
    const QString name = TrafficLogName(Clock::now().date());
    const QString path = AddBackslash(TrafficLogFolder()) + name;
    createLogFile(path);
    showLog(form->rtxLog, form->lblLogFileName, ReadTextFile(path), name);
}

void KakoLog()
{
    // The file dialog runs an event loop, so the window can be gone when it returns.
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    if (!logFolderExists() && !makeTrafficLogFolder())
        return;
    const QString path =
        FileOpenDialog(form, QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"), QStringLiteral("Log Files (*.log)|*.log"),
                       QString(), 1, TrafficLogFolder());
    if (!form || path.isEmpty())
        return;
    showLog(form->rtxLog, form->lblLogFileName, ReadTextFile(path), GetFileName(path));
}

void LogDelete()
{
    QPointer<frmServer> form = Existing<frmServer>();
    if (!form)
        return;
    const QString shown = form->lblLogFileName->text();
    // The question shows the label's text as it is; only the path uses the trimmed name.
    const QString name = Trim(shown);
    if (name.isEmpty())
        return;
    const QString path = logFilePath(name);
    if (path.isEmpty())
        return;
    const int answer =
        MsgBox::show(QStringLiteral("\"") + shown + QStringLiteral("\" を削除します　よろしいですか"),
                     MsgBox::vbOKCancel + MsgBox::vbExclamation);
    if (answer != MsgBox::vbOK || !form)
        return;
    // The link itself when the entry is one, never a folder.
    const QFileInfo info(path);
    // isSymLink is asked first because exists and isDir follow a link: a dangling link would seem
    // absent, and a link to a folder would look like a folder.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(path);
    form->rtxLog->clear();
    form->lblLogFileName->setText(QString());
    form->lblLogFileName->adjustSize();
}

} // namespace TalveskB
