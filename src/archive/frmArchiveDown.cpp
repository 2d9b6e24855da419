/*
 * Asks for a destination folder and options, then extracts the members given to the constructor
 * from the archive that ArchiveFileName names. CmdOk_Click turns the boxes into an ArcRequest, has
 * ArchiveWork::Run carry it out through RunRequest, and shows FailureReport when the result is not
 * 0. While m_busy is set, a second OK starts nothing and reject asks the run to stop instead of
 * closing. ArchiveFileName is read both when the dialog is built and on OK, so it must be set
 * beforehand and stay the same while the dialog is open.
 */
#include "archive/frmArchiveDown.h"

#include "archive/OrleLhaB.h"
#include "core/FormDesign.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "archive/ArchiveWork.h"
#include "platform/FolderPickers.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/Twips.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace TalveskB;
using namespace OrleLhaB;

// Hands out a reference to one static function, so assigning through it sets the hook for later
// dialogs too; an empty function means no hook.
std::function<void(frmArchiveDown*)>& frmArchiveDown::shownHook()
{
    static std::function<void(frmArchiveDown*)> hook;
    return hook;
}

frmArchiveDown::frmArchiveDown(const QStringList& members, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_members(members)
{
    setObjectName(QStringLiteral("frmArchiveDown"));
    setWindowTitle(Caption);
    setFont(MakeFont(WindowFontName, 9));
    setFixedSize(Twips::toPixelsX(5445), Twips::toPixelsY(2880));

    PicIcon = new QLabel(this);
    PicIcon->setObjectName(QStringLiteral("PicIcon"));
    PicIcon->setPixmap(Pictures::ToolbarImage(QStringLiteral("UnPack")).pixmap(32, 32));
    design(PicIcon, 120, 120, 480, 480);

    Label1 = new QLabel(QStringLiteral("書庫ﾌｧｲﾙを指定のﾌｫﾙﾀﾞへ解凍します"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(Twips::toPixelsX(720), Twips::toPixelsY(240));
    Label1->adjustSize();

    Label2 = new QLabel(QStringLiteral("解凍先のﾌｫﾙﾀﾞ名(&F)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(Twips::toPixelsX(120), Twips::toPixelsY(840));
    Label2->adjustSize();

    TxtLhaDown = new QLineEdit(this);
    TxtLhaDown->setObjectName(QStringLiteral("TxtLhaDown"));
    design(TxtLhaDown, 120, 1080, 4800, 270); // ends where the folder button begins
    // Makes the label's Alt+F move the focus to the edit box, as a label can't take it itself.
    Label2->setBuddy(TxtLhaDown);

    CmdFolderSearch = new QPushButton(this);
    CmdFolderSearch->setObjectName(QStringLiteral("CmdFolderSearch"));
    CmdFolderSearch->setIcon(Pictures::Image(QStringLiteral("Closed")));
    CmdFolderSearch->setToolTip(FolderTitle);
    design(CmdFolderSearch, 4920, 1080, 405, 285);

    Frame1 = new QGroupBox(QStringLiteral("解凍時のｵﾌﾟｼｮﾝ"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    design(Frame1, 120, 1440, 4935, 855);
    ChkFolder = new QCheckBox(QStringLiteral("書庫内のﾌｫﾙﾀﾞ名を有効にする(&P)"), Frame1);
    ChkFolder->setObjectName(QStringLiteral("ChkFolder"));
    design(ChkFolder, 120, 240, 2895, 240); // ends where the next box begins
    ChkNewFile = new QCheckBox(QStringLiteral("より新しい、又は解凍先に存在しないﾌｧｲﾙのみ(&N)"), Frame1);
    ChkNewFile->setObjectName(QStringLiteral("ChkNewFile"));
    design(ChkNewFile, 120, 480, 4215, 255);
    // As wide as their texts need where the desktop's font is wider than the design's.
    for (QCheckBox* box : {ChkFolder, ChkNewFile})
        box->resize(std::max(box->width(), std::min(box->sizeHint().width(), Frame1->width() - box->x())),
                    box->height());

    CmdOk = new QPushButton(QStringLiteral("OK(&O)"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setDefault(true);
    design(CmdOk, 960, 2400, 1215, 375);
    CmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    design(CmdCancel, 3120, 2400, 1215, 375);

    // Each call puts its second widget after its first, so the pairs have to run in this order to
    // form one chain.
    setTabOrder(TxtLhaDown, CmdFolderSearch);
    setTabOrder(CmdFolderSearch, ChkFolder);
    setTabOrder(ChkFolder, ChkNewFile);
    setTabOrder(ChkNewFile, CmdOk);
    setTabOrder(CmdOk, CmdCancel);

    // Load: folders on; an ARJ archive (and an ISH file) keeps them on, the box disabled.
    ChkFolder->setChecked(true);
    // A disabled box still reports its check mark, so CmdOk_Click goes on reading "folders on" for
    // these archives.
    if (HasExtension(ArchiveFileName, QStringLiteral(".ARJ")) ||
        HasExtension(ArchiveFileName, QStringLiteral(".ISH")))
        ChkFolder->setEnabled(false);
    ChkNewFile->setChecked(false);
    TxtLhaDown->setFocus();

    connect(CmdFolderSearch, &QPushButton::clicked, this, &frmArchiveDown::CmdFolderSearch_Click);
    connect(CmdOk, &QPushButton::clicked, this, &frmArchiveDown::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmArchiveDown::CmdCancel_Click);
}

void frmArchiveDown::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing a hidden dialog again comes through here too; the focus and the hook belong to the
    // first time only.
    if (m_shown)
        return;
    m_shown = true;
    TxtLhaDown->setFocus();
    // The hook runs from the event loop, after this event has been handled. It is tested again
    // then because it may have been cleared in between, and with the dialog as context the call is
    // dropped if the dialog is destroyed first.
    if (shownHook())
        QTimer::singleShot(0, this, [this] {
            if (shownHook())
                shownHook()(this);
        });
}

void frmArchiveDown::keyPressEvent(QKeyEvent* event)
{
    // Esc presses no button: Cancel is not the dialog's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handler would turn Esc into reject, so the key ends here. Other keys, such
        // as Enter for the default button, still go to the base class.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmArchiveDown::CmdFolderSearch_Click()
{
    const QString folder =
        BrowseForFolder(this, CSIDL_DESKTOP, FolderTitle, FolderPickers::BIF_RETURNONLYFSDIRS);
    // An empty result clears whatever was typed before, and Destination reads a blank box as the
    // home folder.
    TxtLhaDown->setText(folder.isEmpty() ? QString() : AddBackslash(folder));
}

// Gives the folder for the box text with a trailing separator: blanks alone give the home folder,
// and "work" gives the folder "work" inside it. It doesn't test whether the folder exists.
QString frmArchiveDown::Destination(const QString& boxText)
{
    const QString text = Trim(boxText);
    if (text.isEmpty())
        return AddBackslash(QDir::homePath());
    // Converted before the relative test, which has to judge the host path and not the notation
    // that was typed.
    const QString host = NetworkPath::ToHostPath(text);
    // A relative folder lies in the home folder, like a blank one.
    return AddBackslash(QDir::isRelativePath(host) ? QDir(QDir::homePath()).filePath(host) : host);
}

void frmArchiveDown::CmdOk_Click()
{
    // A name without a known archive extension gives "", which skips the run and only closes the
    // dialog.
    const QString type = ArchiveType(ArchiveFileName);
    if (!type.isEmpty()) {
        const QString destination = Destination(TxtLhaDown->text());
        const bool newerOnly = ChkNewFile->isChecked();
        // TAR members keep their folders whatever the box says.
        const bool useFolders = type == TypeTar || ChkFolder->isChecked();
        // The plain box state is enough here because SwitchesFor ignores the boxes for TAR; the
        // request needs the adjusted useFolders.
        ArcSwitches = SwitchesFor(Verb::Extract, type, newerOnly, ChkFolder->isChecked());
        ArcCommandLine = CommandLine(ArcSwitches, {ArchiveFileName, destination, ArcListFile});
        ArcRequest request;
        request.verb = Verb::Extract;
        request.archive = ArchiveFileName;
        request.baseFolder = destination;
        request.members = m_members;
        request.useFolders = useFolders;
        request.newerOnly = newerOnly;
        if (m_busy)
            return;
        // Becomes null if the dialog is destroyed during the run or the message box. Members may
        // be touched after either only once it has been tested.
        QPointer<frmArchiveDown> self(this);
        // The lambda limits the life of WaitCursor, which is gone before the failure message
        // appears.
        const int result = [&] {
            const WaitCursor wait;
            m_busy = true;
            const int r = ArchiveWork::Run<int>(
                this, QStringLiteral("書庫ﾌｧｲﾙを解凍しています"), [type, request](ArchiveWork::Control& control) {
                    // The captured request is const inside this lambda, so the progress call has
                    // to be set on a copy.
                    ArcRequest run = request;
                    // Counts the members already passed, not those begun: the first call for "a"
                    // makes it 0, further calls for "a" leave it, and the first for "b" makes it
                    // 1. The test for files < 0 lets the first member count even if its name
                    // equals the still empty last.
                    qint64 files = -1;
                    QString last;
                    // Capturing by reference works because RunRequest returns before files, last
                    // and control go out of scope.
                    run.progress = [&](const QString& member, qint64 bytes) {
                        if (member != last || files < 0) {
                            last = member;
                            ++files;
                            control.setCurrent(member);
                        }
                        control.setCounts(files, bytes);
                        // False tells the runner to stop, so a stop request takes effect at the
                        // next progress call.
                        return !control.stopRequested();
                    };
                    return RunRequest(type, run);
                });
            if (self)
                m_busy = false;
            return r;
        }();
        if (!self)
            return;
        if (result != 0)
            MsgBox::show(FailureReport(QStringLiteral("書庫ﾌｧｲﾙを解凍できませんでした"), result),
                         MsgBox::vbOKOnly + MsgBox::vbExclamation);
        // The message box runs its own event loop, in which the dialog can be destroyed, hence the
        // second test.
        if (!self)
            return;
    }
    // Reached after a failed or stopped run as well, so an accepted dialog doesn't tell the caller
    // that the members were extracted.
    accept();
}

void frmArchiveDown::CmdCancel_Click() { reject(); }

// The window's close button arrives here too, as QDialog turns closing into reject. During a run
// the dialog stays open, and CmdOk_Click closes it once the run has returned.
void frmArchiveDown::reject()
{
    if (m_busy) {
        ArchiveWork::StopCurrent();
        return;
    }
    QDialog::reject();
}
