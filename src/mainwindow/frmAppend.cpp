#include "mainwindow/frmAppend.h"

#include "core/FormDesign.h"
#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextBoxes.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "mainwindow/PageHost.h"
#include "messaging/Datagram.h"
#include "messaging/MessengerWindow.h"
#include "messaging/UserDirectory.h"
#include "messaging/UserSections.h"
#include "platform/Fonts.h"
#include "platform/HostResolver.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QValidator>

using namespace TalveskB;

namespace {

// Limits what is typed to a number of characters; a longer text put in by the program stays whole and
// can still be shortened.
class TypedLengthValidator : public QValidator {
public:
    // Belongs to the box it limits and follows its length through textChanged. That signal comes
    // after validation, so m_current still holds the length before the edit while validate() runs.
    TypedLengthValidator(QLineEdit* box, int maxLength) : QValidator(box), m_max(maxLength)
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_current = text.size(); });
    }
    State validate(QString& input, int&) const override
    {
        // With a limit of 15, a 16th typed character gives 16 against an m_current of 15 and is
        // refused. In a 20-character text set by the program, deleting one gives 19 against 20 and
        // passes.
        return input.size() <= m_max || input.size() <= m_current ? Acceptable : Invalid;
    }

private:
    int m_max;
    qsizetype m_current = 0;
};

QFont boxFont() { return MakeFont(FixedFontName, 9, true); }

// Focus that comes or goes with the whole window (another window activated, a popup) is not a move
// between the dialog's boxes.
bool movesBetweenControls(const QEvent* event)
{
    // The cast holds only for focus events, so callers test the event type first.
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// The main window, the dialog's owner when it is given none.
QWidget* mainWindow()
{
    PageHost* main = MainPageHost();
    return main ? main->Window() : nullptr;
}

} // namespace

frmAppend::frmAppend(QWidget* owner) : QDialog(owner ? owner : mainWindow())
{
    setObjectName(QStringLiteral("frmAppend"));
    setWindowTitle(Caption);
    // Fixed border, title only: no close, minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(MakeFont(WindowFontName, 9));

    auto label = [this](const char* name, const QString& caption, int left, int top) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->move(Twips::toPixelsX(left), Twips::toPixelsY(top));
        l->adjustSize();
        return l;
    };
    auto box = [this](const char* name, int left, int top, int width) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QLatin1String(name));
        design(t, left, top, width, 300);
        t->installEventFilter(this);
        return t;
    };
    auto pictureButton = [this](const char* name, QStyle::StandardPixmap picture, int left, int top) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(picture));
        design(b, left, top, 330, 300);
        return b;
    };

    Label1 = label("Label1", QStringLiteral("ｺﾝﾋﾟｭｰﾀ名(&C)"), 120, 120);
    txtComputer = box("txtComputer", 120, 345, 2415);
    txtComputer->setFont(boxFont());
    txtComputer->setValidator(new TypedLengthValidator(txtComputer, ComputerNameMaxLength));
    cmdRemoteName = pictureButton("cmdRemoteName", QStyle::SP_ComputerIcon, 2595, 345);

    lblUser = label("lblUser", QStringLiteral("ﾕｰｻﾞ名(&U)"), 120, 765);
    txtUser = box("txtUser", 120, 990, 2415);

    Label3 = label("Label3", QStringLiteral("IPｱﾄﾞﾚｽ(&I)"), 120, 1410);
    txtIpAddress = box("txtIpAddress", 120, 1635, 2415);
    txtIpAddress->setFont(boxFont());
    cmdRemoteIP = pictureButton("cmdRemoteIP", QStyle::SP_BrowserReload, 2595, 1635);

    Label4 = label("Label4", QStringLiteral("添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞ名(&T)"), 120, 2055);
    txtAddFolderName = box("txtAddFolderName", 120, 2280, 4290);
    cmdAddFolderName = pictureButton("cmdAddFolderName", QStyle::SP_DirOpenIcon, 4470, 2280);

    cmdAppend = new QPushButton(QStringLiteral("登録(&A)"), this);
    cmdAppend->setObjectName(QStringLiteral("cmdAppend"));
    cmdAppend->setDefault(true);
    design(cmdAppend, 2400, 2760, 1155, 375);
    cmdEnd = new QPushButton(QStringLiteral("戻る(&B)"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    design(cmdEnd, 3645, 2760, 1155, 375);

    Label1->setBuddy(txtComputer);
    lblUser->setBuddy(txtUser);
    Label3->setBuddy(txtIpAddress);
    Label4->setBuddy(txtAddFolderName);
    setTabOrder(txtComputer, cmdRemoteName);
    setTabOrder(cmdRemoteName, txtUser);
    setTabOrder(txtUser, txtIpAddress);
    setTabOrder(txtIpAddress, cmdRemoteIP);
    setTabOrder(cmdRemoteIP, txtAddFolderName);
    setTabOrder(txtAddFolderName, cmdAddFolderName);
    setTabOrder(cmdAddFolderName, cmdAppend);
    setTabOrder(cmdAppend, cmdEnd);

    connect(cmdAppend, &QPushButton::clicked, this, &frmAppend::cmdAppend_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &frmAppend::cmdEnd_Click);
    connect(cmdAddFolderName, &QPushButton::clicked, this, &frmAppend::cmdAddFolderName_Click);
    connect(cmdRemoteName, &QPushButton::clicked, this, &frmAppend::cmdRemoteName_Click);
    connect(cmdRemoteIP, &QPushButton::clicked, this, &frmAppend::cmdRemoteIP_Click);

    setFixedSize(Twips::toPixelsX(4920), Twips::toPixelsY(3255));
    setModal(true);
}

// A form that freshAppendDialog has replaced is destroyed later, when the slot may already hold
// the new one; the comparison keeps it from clearing that.
frmAppend::~frmAppend()
{
    if (Existing<frmAppend>() == this)
        Release<frmAppend>();
}

// ---------------------------------------------------------------- register and back

int frmAppend::entryToWrite(const QString& computer) const
{
    // The update command names its entry; it is taken while it still holds that computer.
    if (UpdateIndex >= 1 && UpdateIndex <= UserUBound() &&
        ComputerNameMatches(UserEntries[UpdateIndex].ComputerName, computer))
        return UpdateIndex;
    // Otherwise an exact match of the name decides. The search begins at 1 because entry 0 is the
    // own computer's identity and not a row of the list.
    for (int i = 1; i <= UserUBound(); ++i)
        if (UserEntries[i].ComputerName == computer)
            return i;
    return -1;
}

void frmAppend::cmdAppend_Click()
{
    // Blank, or a name that the settings file would read back empty and so end the user list there.
    if (StoredValue(txtComputer->text()).isEmpty())
        return;
    txtComputer->setText(ProperCase(txtComputer->text()));
    if (IsBlank(txtIpAddress->text()))
        return;
    if (!IsBlank(txtAddFolderName->text()))
        txtAddFolderName->setText(AddBackslash(Trim(txtAddFolderName->text())));

    const QString address = Trim(txtIpAddress->text());
    const QString port = PortFromIPAddress(address);
    const QString computer = Trim(txtComputer->text());
    const QString user = Trim(txtUser->text());
    const QString folder = Trim(txtAddFolderName->text());

    if (UserEntries.isEmpty())
        UserEntries.resize(1);
    int i = entryToWrite(computer);
    if (i >= 1) {
        if (UserEntries[i].ComputerName == UserEntries[0].ComputerName) {
            UserEntry& own = UserEntries[0];
            own.IPAddress = address;
            own.UserName = user;
            own.LocalPort = port;
            own.AddFolderName = folder;
            if (PageHost* main = MainPageHost())
                main->ShowOwnIdentity();
        }
    } else {
        UserEntries.resize(UserEntries.size() + 1);
        i = UserUBound();
    }
    UserEntries[i] = UserEntry{computer, user, address, port, folder};

    WriteUserSections();
    AppendOk = true;
    Unload();
}

void frmAppend::cmdEnd_Click() { Unload(); }

// Takes effect once; a repeated call returns at the flag. The flag also makes closeEvent let a
// close through, so it is set before done().
void frmAppend::Unload()
{
    if (m_unloading)
        return;
    m_unloading = true;
    done(QDialog::Rejected);
    if (Existing<frmAppend>() == this)
        Release<frmAppend>();
    // The button's slot and exec() are still running on this object, so its deletion is left to
    // the event loop.
    deleteLater();
}

// QDialog turns Esc into reject(). Unload calls done() directly and is not held up by this empty
// override.
void frmAppend::reject() {}

void frmAppend::closeEvent(QCloseEvent* event)
{
    // Only register and back close the dialog.
    if (!m_unloading)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- browsing and look-up

void frmAppend::cmdAddFolderName_Click()
{
    // The dialog can go away while the folder browser is open; the pointer is null then and no
    // member may be touched.
    QPointer<frmAppend> self(this);
    const QString folder =
        BrowseForFolder(this, CSIDL_NETWORK, QStringLiteral("添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい"), 1);
    if (!self)
        return;
    txtAddFolderName->setText(folder.isEmpty() ? QString() : AddBackslash(folder));
}

// Takes a computer from the network browser and fills the form from it: the name, the user name if
// that is still blank, then the address.
void frmAppend::cmdRemoteName_Click()
{
    DialogOk = false;
    QPointer<frmAppend> self(this);
    const QString name =
        BrowseForFolder(this, CSIDL_NETWORK, QStringLiteral("共有ﾌｫﾙﾀﾞを選択してください"), 0x1000);
    if (!self || name.isEmpty())
        return;
    WaitCursor wait;
    txtComputer->setText(ProperCase(name));
    Yield();
    if (!self)
        return;
    if (!IsBlank(txtComputer->text()) && IsBlank(txtUser->text()))
        txtUser->setText(txtComputer->text());
    // The look-up takes the name as browsed, not the ProperCase form shown in the box.
    lookUpAddress(name);
}

void frmAppend::cmdRemoteIP_Click()
{
    if (IsBlank(txtComputer->text()))
        return;
    lookUpAddress(txtComputer->text());
}

void frmAppend::lookUpAddress(const QString& name)
{
    QPointer<frmAppend> self(this);
    WaitCursor wait;
    txtIpAddress->setText(LookupWaitText);
    // Lets the wait text appear before the look-up starts. The dialog may be closed meanwhile,
    // hence the check after it.
    Yield();
    if (!self)
        return;
    // A name that does not resolve leaves the box empty, so that register cannot take the wait text
    // or an address of another computer for this one.
    const QString address = HostResolver::LookupIPv4(name);
    if (!self)
        return;
    txtIpAddress->setText(address);
    Yield();
}

// ---------------------------------------------------------------- focus

bool frmAppend::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && movesBetweenControls(event)) {
        if (watched == txtComputer || watched == txtUser || watched == txtIpAddress ||
            watched == txtAddFolderName)
            SelectAllText(static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::FocusOut && watched == txtComputer && movesBetweenControls(event)) {
        // Leaving the computer name offers it as the user name, but one already entered is kept.
        if (IsBlank(txtUser->text()) && !IsBlank(txtComputer->text()))
            txtUser->setText(txtComputer->text());
    }
    return QDialog::eventFilter(watched, event);
}

namespace TalveskB {

namespace {

// A freshly loaded dialog; nullptr while one is open already.
frmAppend* freshAppendDialog()
{
    if (frmAppend* old = Existing<frmAppend>()) {
        if (old->isVisible())
            return nullptr;
        // Released first, so that Instance below makes a new form instead of handing back this
        // hidden one with its old contents.
        Release<frmAppend>();
        old->deleteLater();
    }
    return Instance<frmAppend>();
}

} // namespace

bool ShowUserEntry(const UserEntryPreset* preset)
{
    QPointer<frmAppend> dialog = freshAppendDialog();
    if (!dialog)
        return false;
    if (preset) {
        dialog->txtComputer->setText(preset->computerName);
        // The name identifies the entry being updated, so neither typing nor browsing may change
        // it.
        dialog->txtComputer->setEnabled(false);
        dialog->cmdRemoteName->setEnabled(false);
        dialog->txtUser->setText(preset->userName);
        dialog->txtUser->setEnabled(preset->userNameEditable);
        dialog->txtIpAddress->setText(preset->ipAddress);
        dialog->txtAddFolderName->setText(preset->addFolderName);
        // entryToWrite tries this row first.
        dialog->UpdateIndex = preset->entryIndex;
    }
    AppendOk = false;
    dialog->exec();
    // True means that the dialog was shown; whether an entry was written is in AppendOk. The
    // dialog itself is not used after exec(), since Unload has it deleted.
    return true;
}

} // namespace TalveskB
