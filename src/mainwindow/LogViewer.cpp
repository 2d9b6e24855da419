/*
 * Loads traffic logs into a text box, today's or one picked by the user, and deletes the one
 * shown. The file name label records what is loaded: reading sets it and Delete builds its path
 * from it, so text and label have to change together. Both the file dialog and the question run
 * event loops, so the page is checked for being alive after them. The free functions at the end
 * act on the main window's page and do nothing without one.
 */
#include "mainwindow/LogViewer.h"

#include "messaging/TrafficLog.h"

#include "core/CommonDlg.h"
#include "core/FormDesign.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/PageHost.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace TalveskB {

namespace {

// The first bytes of a file that decide whether it is plain text.
constexpr qsizetype PlainTextProbeBytes = 101;

// Bytes 128 to 255 pass, so text in a multi-byte ANSI code page counts as plain. NUL passes as
// well, because ReadTextFile cuts plain text there.
bool isPlainTextByte(uchar b) { return b == 0 || b == 8 || b == 9 || b == 10 || b == 13 || b >= 32; }

bool logFolderExists() { return QFileInfo(TrafficLogFolder()).isDir(); }

bool makeTrafficLogFolder()
{
    // Makes one level only, so the parent folder must exist, and fails when the folder is there
    // already; callers therefore test for it first. The owner needs the execute right to enter the
    // folder.
    return QDir().mkdir(TrafficLogFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Creates an empty log file, readable and writable by the user only, when there is none.
void createLogFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    // NewOnly makes the open fail when the file has appeared since the check above, so a log just
    // written by someone else is not emptied.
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
    // The cleaned path must lie directly in the log folder: for /a/log and x.log the parent is
    // /a/log, which matches. The texts are compared, and absolutePath() is absolute, so a relative
    // log folder would match no name.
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
    // A read that breaks off gives an empty text, not the part read so far.
    if (file.error() != QFileDevice::NoError)
        return {};
    file.close();

    QString text = AnsiCodec::decode(bytes);
    // One control byte outside the allowed set within the probe returns the whole text uncut.
    // Otherwise the text ends at its first NUL, even one beyond the probe: "ab", NUL, "cd" gives
    // "ab", but with a byte 1 in front everything is kept.
    const qsizetype probe = std::min(bytes.size(), PlainTextProbeBytes);
    for (qsizetype i = 0; i < probe; ++i)
        if (!isPlainTextByte(uchar(bytes[i])))
            return text;
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

LogPage::LogPage(QFrame* page)
    : QObject(page), cmdLogRead(PageButton(page, "cmdLogRead", QStringLiteral("ﾛｸﾞ読込(&L)"), 1215, 375)),
      cmdKakoLog(PageButton(page, "cmdKakoLog", QStringLiteral("過去のﾛｸﾞ(&K)"), 1215, 375)),
      cmdLogDelete(PageButton(page, "cmdLogDelete", QStringLiteral("ﾛｸﾞ削除(&D)"), 1215, 375)),
      lblLogFileName(PageLabel(page, "lblLogFileName", QString(), true)), rtxLog(new QTextEdit(page))
{
    rtxLog->setObjectName(QStringLiteral("rtxLog"));
    rtxLog->setAcceptRichText(false);
    design(cmdLogRead, 120, 240, 1215, 375);
    design(rtxLog, 100, 645, 5160, 3555);
    connect(cmdLogRead, &QPushButton::clicked, this, [this] { Read(); });
    connect(cmdKakoLog, &QPushButton::clicked, this, [this] { ReadEarlier(); });
    connect(cmdLogDelete, &QPushButton::clicked, this, [this] { Delete(); });
}

void LogPage::show(const QString& text, const QString& name) { showLog(rtxLog, lblLogFileName, text, name); }

void LogPage::Read()
{
    if (!logFolderExists()) {
        // The call that makes the folder shows nothing; a log is created and shown only when the
        // folder is found.
        makeTrafficLogFolder();
        return;
    }
    const QString name = TrafficLogName(Clock::now().date());
    const QString path = AddBackslash(TrafficLogFolder()) + name;
    createLogFile(path);
    show(ReadTextFile(path), name);
}

void LogPage::ReadEarlier()
{
    QPointer<LogPage> self(this);
    if (!logFolderExists() && !makeTrafficLogFolder())
        return;
    const QString path =
        FileOpenDialog(rtxLog->window(), QStringLiteral("ﾛｸﾞﾌｧｲﾙの参照"),
                       QStringLiteral("Log Files (*.log)|*.log"), QString(), 1, TrafficLogFolder());
    if (!self || path.isEmpty())
        return;
    show(ReadTextFile(path), GetFileName(path));
}

void LogPage::Delete()
{
    QPointer<LogPage> self(this);
    // The question quotes the label as it stands, while the path is built from the trimmed name. A
    // blank label means that no log is loaded.
    const QString shown = lblLogFileName->text();
    const QString name = Trim(shown);
    if (name.isEmpty())
        return;
    const QString path = logFilePath(name);
    if (path.isEmpty())
        return;
    const int answer =
        MsgBox::show(QStringLiteral("\"") + shown + QStringLiteral("\" を削除します　よろしいですか"),
                     MsgBox::vbOKCancel + MsgBox::vbExclamation);
    if (answer != MsgBox::vbOK || !self)
        return;
    // The link itself when the entry is one, never a folder.
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, hence the separate test
    // for a link.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(path);
    // The page is emptied even when the entry no longer exists, and with the label blank a further
    // Delete does nothing.
    rtxLog->clear();
    lblLogFileName->setText(QString());
    lblLogFileName->adjustSize();
}

void LogRead()
{
    if (PageHost* form = MainPageHost())
        form->Log().Read();
}

void KakoLog()
{
    if (PageHost* form = MainPageHost())
        form->Log().ReadEarlier();
}

void LogDelete()
{
    if (PageHost* form = MainPageHost())
        form->Log().Delete();
}

} // namespace TalveskB
