#include "mainwindow/frmOption.h"

#include "core/AttachIcons.h"
#include "core/CommonDlg.h"
#include "core/FormDesign.h"
#include "core/NumberText.h"
#include "core/PathHelpers.h"
#include "core/PlayWave.h"
#include "core/Settings.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "core/TextBoxes.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/TabStrip.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmServer.h"
#include "messaging/Datagram.h"
#include "messaging/OwnIdentity.h"
#include "messaging/UserDirectory.h"
#include "platform/CaretBlink.h"
#include "platform/Fonts.h"
#include "platform/HostResolver.h"
#include "platform/MsgBox.h"
#include "platform/Sound.h"
#include "platform/Twips.h"
#include "platform/Yield.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QValidator>

#include <cmath>

using namespace TalveskB;

namespace {

// A check box with the states 0 (clear), 1 (ticked) and 2 (grayed). Grayed is set by the program only;
// a click ticks a clear box and clears any other.
class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this for a click, not for setCheckState(). Setting the grayed state turns on
    // tristate, and the base class would then step through all three states on clicks; this
    // override keeps grayed out of that cycle.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
};

// Gives the state as the number the settings hold; setValue is the reverse.
int value(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void setValue(QCheckBox* box, int state)
{
    box->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The state a setting shows: its leading number to the nearest whole number, clear unless that is a state.
int stateOf(const QString& setting)
{
    // Halves round to the even neighbour: 1.4 gives 1, 1.5 and 2.5 both give 2, and 0.5 gives 0. A
    // 3 is no state and shows as clear.
    const double n = std::nearbyint(LeadingNumber(setting));
    return n == 1 ? 1 : n == 2 ? 2 : 0;
}

// Writes the state in the form that stateOf reads, so a grayed box is stored as 2 and comes back
// grayed.
QString textOf(const QCheckBox* box) { return QString::number(value(box)); }

// A typing limit that, unlike QLineEdit's maximum length, leaves a longer text set by the program
// whole: typing may not make the text longer than the limit, deleting is always allowed.
class LengthLimit : public QValidator {
public:
    LengthLimit(QLineEdit* box, int limit) : QValidator(box), m_box(box), m_limit(limit) {}
    State validate(QString& input, int&) const override
    {
        return input.size() <= m_limit || input.size() < m_box->text().size() ? Acceptable : Invalid;
    }

private:
    QLineEdit* m_box;
    int m_limit;
};

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width = 4800)
{
    auto* b = new CheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    design(b, left, top, width, 240);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
              int height = 300)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    design(l, left, top, width, height);
    return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    design(t, left, top, width, 300);
    return t;
}

QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int left,
                           int top, const QString& tip = QString())
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(picture));
    // Keeps Enter with the OK button even while this button has the focus.
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    design(b, left, top, 330, 330);
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                 int height)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    design(f, left, top, width, height);
    return f;
}

// A check box lying on the top edge of a frame as its caption.
QCheckBox* captionCheckBox(QGroupBox* frame, const char* name, const QString& caption)
{
    // The box is a sibling of the frame, not its child, because its upper half lies outside the
    // frame and would be clipped. With the frame's top at 100 and a box 20 high it starts at 90.
    // The frame must have its final place before this runs.
    auto* b = new CheckBox(caption, frame->parentWidget());
    b->setObjectName(QLatin1String(name));
    // Covers the piece of the frame's line that runs behind the caption.
    b->setAutoFillBackground(true);
    b->adjustSize();
    const QRect f = frame->geometry();
    b->move(f.left() + Twips::toPixelsX(120), f.top() - b->height() / 2);
    b->raise();
    return b;
}

} // namespace

// Returns the one set of hooks shared by all uses. passwordChangeAllowed calls askPassword from
// it, when set, in place of the built-in question.
frmOption::Hooks& frmOption::hooks()
{
    static Hooks h;
    return h;
}

frmOption::frmOption(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmOption"));
    if (!InstanceSlot<frmOption>)
        InstanceSlot<frmOption> = this;
    setWindowTitle(Caption);
    setFont(MakeFont(WindowFontName, 9));
    setFixedSize(Twips::toPixelsX(5325), Twips::toPixelsY(5010));

    TabStrip1 = new TabStrip(
        {QStringLiteral("ｵﾌﾟｼｮﾝ 1"), QStringLiteral("ｵﾌﾟｼｮﾝ 2"), QStringLiteral("ﾕｰｻﾞ情報")}, this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    design(TabStrip1, 90, 90, 5145, 4260);
    for (int i = 0; i < 3; ++i) {
        Frame3[i] = new QFrame(this);
        Frame3[i]->setObjectName(QStringLiteral("Frame3%1").arg(i));
        Frame3[i]->setProperty("Index", i);
        Frame3[i]->setFrameShape(QFrame::NoFrame);
        Frame3[i]->setAutoFillBackground(true);
        design(Frame3[i], 180, 510, 4965, 3750);
    }
    buildPage1(Frame3[0]);
    buildPage2(Frame3[1]);
    buildPage3(Frame3[2]);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    design(Line1, 90, 4440, 5145, 30);

    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&A)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    design(cmdCancel, 2640, 4545, 1215, 375);
    cmdEnd = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
    cmdEnd->setDefault(true);
    design(cmdEnd, 3945, 4545, 1215, 375);

    connect(TabStrip1, &TabStrip::Click, this, &frmOption::TabStrip1_Click);
    connect(chkModemCheck, &QCheckBox::stateChanged, this, &frmOption::chkModemCheck_Click);
    connect(chkPassword, &QCheckBox::stateChanged, this, &frmOption::chkPassword_Click);
    connect(Command8, &QPushButton::clicked, this, &frmOption::Command8_Click);
    connect(CmdWaveStart, &QPushButton::clicked, this, &frmOption::CmdWaveStart_Click);
    connect(CmdWaveEnd, &QPushButton::clicked, this, &frmOption::CmdWaveEnd_Click);
    connect(cmdRemoteIP, &QPushButton::clicked, this, &frmOption::cmdRemoteIP_Click);
    connect(cmdAddFolderName, &QPushButton::clicked, this, &frmOption::cmdAddFolderName_Click);
    connect(txtAddFolderName, &QLineEdit::textChanged, this, &frmOption::ShowNetworkFormWarning);
    connect(cmdEnd, &QPushButton::clicked, this, &frmOption::cmdEnd_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOption::cmdCancel_Click);
    for (QLineEdit* box : {TxtWavePath, txtQuote, txtPassword, txtModemCheck, txtComputer, txtUser,
                           txtIpAddress, txtAddFolderName})
        box->installEventFilter(this);

    Form_Load();
}

void frmOption::buildPage1(QFrame* page)
{
    Frame1 = frame(page, "Frame1", QStringLiteral("ｻｳﾝﾄﾞ(&S)"), 0, 0, 4965, 1050);
    TxtWavePath = textBox(Frame1, "TxtWavePath", 150, 270, 4050);
    Command8 = pictureButton(Frame1, "Command8", QStyle::SP_DirOpenIcon, 4245, 255);
    lblWavePath =
        label(Frame1, "lblWavePath", QStringLiteral("お知らせ用のｳｪｰﾌﾞﾌｧｲﾙを指定して下さい"), 150, 645, 3600);
    CmdWaveStart =
        pictureButton(Frame1, "CmdWaveStart", QStyle::SP_MediaPlay, 3885, 645, QStringLiteral("ﾃｽﾄ"));
    CmdWaveEnd =
        pictureButton(Frame1, "CmdWaveEnd", QStyle::SP_MediaStop, 4245, 645, QStringLiteral("ｽﾄｯﾌﾟ"));
    Frame1->setFocusProxy(TxtWavePath);

    chkLog = checkBox(page, "chkLog", QStringLiteral("通信ﾛｸﾞを保存する(&L)"), 90, 1110);
    chkMinimized = checkBox(page, "chkMinimized", QStringLiteral("ｱｲｺﾝで起動する(&K)"), 90, 1365);
    fraMode = frame(page, "fraMode", QStringLiteral("送信方法(&H)"), 0, 1650, 4965, 780);
    for (int i = 0; i < 2; ++i) {
        // Both buttons share fraMode as parent, so checking one clears the other. The index is the
        // stored SendMode: 0 for the address, 1 for the computer name. The second button lands at
        // 225 + 255 = 480.
        optMode[i] = new QRadioButton(i == 0 ? QStringLiteral("IPｱﾄﾞﾚｽを使用する(&I)")
                                             : QStringLiteral("ｺﾝﾋﾟｭｰﾀ名を使用する(&C)"),
                                      fraMode);
        optMode[i]->setObjectName(QStringLiteral("optMode%1").arg(i));
        optMode[i]->setProperty("Index", i);
        design(optMode[i], 150, 225 + i * 255, 4500, 240);
    }
    chkSendCheck = checkBox(page, "chkSendCheck", QStringLiteral("送信時確認ﾒｯｾｰｼﾞを表示する(&M)"), 90, 2490);
    chkMessageRecv = checkBox(page, "chkMessageRecv", QStringLiteral("ﾒｯｾｰｼﾞ受信時最大化する(&X)"), 90, 2745);
    chkReceiveDialog =
        checkBox(page, "chkReceiveDialog", QStringLiteral("ﾒｯｾｰｼﾞ受信時ﾀﾞｲｱﾛｸﾞを表示する(&D)"), 90, 3000);
    chkCommon =
        checkBox(page, "chkCommon", QStringLiteral("添付ﾌｧｲﾙ選択は専用ﾀﾞｲｱﾛｸﾞを使用する(&T)"), 90, 3255);
}

void frmOption::buildPage2(QFrame* page)
{
    Frame2 = frame(page, "Frame2", QStringLiteral("引用文字(&I)"), 0, 0, 4965, 825);
    chkQuote = checkBox(Frame2, "chkQuote", QStringLiteral("返信時引用文字を使用する(&B)"), 150, 225, 4650);
    lblQuote = label(Frame2, "lblQuote", QStringLiteral("引用文字(&M)"), 390, 495, 1200);
    txtQuote = textBox(Frame2, "txtQuote", 1650, 495, 900);
    lblQuote->setBuddy(txtQuote);
    Frame2->setFocusProxy(chkQuote);

    Frame4 = frame(page, "Frame4", QString(), 0, 1005, 4965, 585);
    chkPassword = captionCheckBox(Frame4, "chkPassword", QStringLiteral("ﾒｯｾｰｼﾞ受信時ﾊﾟｽﾜｰﾄﾞを使用する(&P)"));
    Label2 = label(Frame4, "Label2", QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&W)"), 390, 195, 1200);
    txtPassword = textBox(Frame4, "txtPassword", 1650, 195, 1800);
    MaskWithAsterisks(txtPassword);
    Label2->setBuddy(txtPassword);

    chkDohoNoCheck = checkBox(page, "chkDohoNoCheck", QStringLiteral("同報送信時は確認しない(&D)"), 90, 1650);
    chkSplash = checkBox(page, "chkSplash", QStringLiteral("ｽﾌﾟﾗｯｼｭﾛｺﾞを表示しない(&S)"), 90, 1890);

    Frame5 = frame(page, "Frame5", QString(), 0, 2295, 4965, 855);
    chkModemCheck =
        captionCheckBox(Frame5, "chkModemCheck", QStringLiteral("ﾓﾃﾞﾑ使用可/不可のﾁｪｯｸをする(&K)"));
    lblComPort = label(Frame5, "lblComPort", QStringLiteral("COMﾎﾟｰﾄ(&C)"), 390, 180, 2400);
    lblCom = label(Frame5, "lblCom", QStringLiteral("COM"), 2820, 180, 420);
    cmbComPort = new QComboBox(Frame5);
    cmbComPort->setObjectName(QStringLiteral("cmbComPort"));
    cmbComPort->setEditable(false);
    design(cmbComPort, 3240, 165, 750, 315);
    lblComPort->setBuddy(cmbComPort);
    lblModemCheck = label(Frame5, "lblModemCheck", QStringLiteral("ﾓﾃﾞﾑを監視する時間(&T)"), 390, 510, 2400);
    txtModemCheck = textBox(Frame5, "txtModemCheck", 3240, 510, 420);
    // Two typed characters allow an interval of up to 99 seconds.
    txtModemCheck->setValidator(new LengthLimit(txtModemCheck, 2));
    lblModemCheck->setBuddy(txtModemCheck);
    lblSeconds = label(Frame5, "lblSeconds", QStringLiteral("秒間隔"), 3720, 510, 900);

    chkLogin = checkBox(page, "chkLogin", QStringLiteral("ｸﾗｲｱﾝﾄの起動/停止を確認する(&H)"), 90, 3210);
    chkReflesh = checkBox(page, "chkReflesh", QStringLiteral("定期的に自動ﾘﾌﾚｯｼｭする(&R)"), 90, 3450);
}

void frmOption::buildPage3(QFrame* page)
{
    const QFont fixed = MakeFont(FixedFontName, 9, true);

    lblComputer = label(page, "lblComputer", QStringLiteral("ｺﾝﾋﾟｭｰﾀ名(&C)"), 240, 240, 1500);
    txtComputer = textBox(page, "txtComputer", 1800, 240, 2400);
    txtComputer->setFont(fixed);
    txtComputer->setValidator(new LengthLimit(txtComputer, 15));
    lblComputer->setBuddy(txtComputer);

    lblUser = label(page, "lblUser", QStringLiteral("ﾕｰｻﾞ名(&U)"), 240, 690, 1500);
    txtUser = textBox(page, "txtUser", 1800, 690, 2400);
    lblUser->setBuddy(txtUser);

    lblIpAddress = label(page, "lblIpAddress", QStringLiteral("IPｱﾄﾞﾚｽ(&I)"), 240, 1140, 1500);
    txtIpAddress = textBox(page, "txtIpAddress", 1800, 1140, 2400);
    txtIpAddress->setFont(fixed);
    cmdRemoteIP = pictureButton(page, "cmdRemoteIP", QStyle::SP_ComputerIcon, 4245, 1125);
    lblIpAddress->setBuddy(txtIpAddress);

    lblAddFolderName = label(page, "lblAddFolderName",
                             QStringLiteral("共有ﾌｫﾙﾀﾞ名(例：\\\\ABCDE\\MailBox)(&T)"), 240, 1590, 4500);
    txtAddFolderName = textBox(page, "txtAddFolderName", 240, 1920, 3960);
    cmdAddFolderName = pictureButton(page, "cmdAddFolderName", QStyle::SP_DirOpenIcon, 4245, 1905);
    lblAddFolderName->setBuddy(txtAddFolderName);
    lblNoNetworkForm = label(page, "lblNoNetworkForm",
                             QStringLiteral("このﾌｫﾙﾀﾞにはﾈｯﾄﾜｰｸ上の名前がないため、他のﾕｰｻﾞからは添付ﾌｧｲﾙを受け取れません"),
                             240, 2310, 4500, 540);
    lblNoNetworkForm->setWordWrap(true);
    lblNoNetworkForm->setTextFormat(Qt::PlainText);
    lblNoNetworkForm->hide();
}

// ---------------------------------------------------------------- load and pages

void frmOption::Form_Load()
{
    TxtWavePath->setText(WaveFileName);
    // Log, StartMode, PasswordUsed and ModemCheck know only off and on here: a leading number
    // other than 0 ticks the box. The settings read through stateOf can show grayed too.
    setValue(chkLog, LeadingNumber(Log) != 0 ? 1 : 0);
    setValue(chkMinimized, LeadingNumber(StartMode) != 0 ? 1 : 0);
    optMode[LeadingNumber(SendMode) != 0 ? 1 : 0]->setChecked(true);
    setValue(chkSendCheck, stateOf(SendCheck));
    setValue(chkDohoNoCheck, stateOf(DohoNoCheck));
    setValue(chkCommon, stateOf(Common));
    setValue(chkMessageRecv, stateOf(MessageRecv));
    setValue(chkReceiveDialog, stateOf(ReceiveDialog));
    setValue(chkQuote, stateOf(Quote));
    txtQuote->setText(QuoteString);

    // The stored password is a hash: the box never shows it.
    const bool password = LeadingNumber(PasswordUsed) != 0;
    setValue(chkPassword, password ? 1 : 0);
    // Set directly, because a new box is already clear and setting it clear again sends no
    // stateChanged; chkPassword_Click would then not run and the field would stay enabled.
    txtPassword->setEnabled(password);
    Label2->setEnabled(password);
    txtPassword->clear();

    setValue(chkSplash, stateOf(SplashLogo));

    cmbComPort->clear();
    for (int i = 1; i <= 9; ++i)
        cmbComPort->addItem(QString::number(i));
    // The items 1 to 9 have the indexes 0 to 8. A ComNumber of 3 gives index 2; 12 gives 11, which
    // is out of range, so nothing is selected.
    const double port = std::nearbyint(LeadingNumber(ComNumber) - 1);
    cmbComPort->setCurrentIndex(port >= 0 && port < cmbComPort->count() ? int(port) : -1);

    txtModemCheck->setText(ModemCheckTime);
    const bool modem = LeadingNumber(ModemCheck) != 0;
    setValue(chkModemCheck, modem ? 1 : 0);
    cmbComPort->setEnabled(modem);
    txtModemCheck->setEnabled(modem);

    setValue(chkLogin, stateOf(Login));
    setValue(chkReflesh, stateOf(Reflesh));

    const UserEntry own = UserEntries.isEmpty() ? UserEntry() : UserEntries[0];
    txtComputer->setText(own.ComputerName);
    txtUser->setText(own.UserName);
    txtIpAddress->setText(own.IPAddress);
    txtAddFolderName->setText(own.AddFolderName);

    // Tabs count from 1 and frames from 0. The frame is brought up directly, so the first page
    // shows whether or not Select sends a Click.
    TabStrip1->Select(1);
    BringFrameToFront(0);
}

// Ignores an index outside the pages. The others are really hidden, not just covered, so that
// their controls drop out of the tab order and their Alt keys do not compete: Alt+C, for example,
// is used on all three pages.
void frmOption::BringFrameToFront(int index)
{
    if (index < 0 || index >= int(Frame3.size()))
        return;
    for (int i = 0; i < int(Frame3.size()); ++i)
        if (i != index)
            Frame3[i]->hide();
    Frame3[index]->show();
    Frame3[index]->raise();
}

void frmOption::TabStrip1_Click()
{
    BringFrameToFront(TabStrip1->SelectedIndex() - 1);
    Yield();
}

// A grayed box counts as on, here and in chkPassword_Click.
void frmOption::chkModemCheck_Click()
{
    const bool on = value(chkModemCheck) != 0;
    cmbComPort->setEnabled(on);
    txtModemCheck->setEnabled(on);
}

void frmOption::chkPassword_Click()
{
    const bool on = value(chkPassword) != 0;
    txtPassword->setEnabled(on);
    Label2->setEnabled(on);
}

// Watches the text boxes registered in the constructor: gaining focus selects the text, and
// leaving txtComputer may fill in the user name. The queued call is bound to the box and is
// dropped if the box is destroyed first.
bool frmOption::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            // After the box's own handling, which may place the caret.
            QMetaObject::invokeMethod(
                box, [box] { SelectAllText(box); }, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtComputer) {
        // Focus that leaves with the whole window is no leaving of the box.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            txtComputer_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// Offers the computer name as the user name, and only while that is still blank.
void frmOption::txtComputer_LostFocus()
{
    if (IsBlank(txtUser->text()) && !IsBlank(txtComputer->text()))
        txtUser->setText(txtComputer->text());
}

// ---------------------------------------------------------------- wave, folder and address

void frmOption::Command8_Click()
{
    QPointer<frmOption> self(this);
    const QString file = FileOpenDialog(this, QStringLiteral("WAVEﾌｧｲﾙの参照"),
                                        QStringLiteral("Wave Files (*.wav)|*.wav"), QString(), 1, QString());
    if (self && !file.isEmpty())
        TxtWavePath->setText(file);
}

// Plays the file named in the box, not the stored WaveFileName, so a choice can be tried before
// OK.
void frmOption::CmdWaveStart_Click()
{
    if (IsBlank(TxtWavePath->text()))
        return;
    PlayWave(TxtWavePath->text(), true);
}

void frmOption::CmdWaveEnd_Click() { Sound::Stop(); }

void frmOption::cmdAddFolderName_Click()
{
    QPointer<frmOption> self(this);
    const QString folder =
        BrowseForFolder(this, CSIDL_NETWORK, QStringLiteral("添付ﾌｧｲﾙ送信先共有ﾌｫﾙﾀﾞを選択して下さい"), 1);
    // An empty result leaves the folder in the box as it was.
    if (self && !folder.isEmpty())
        txtAddFolderName->setText(AddBackslash(folder));
}

void frmOption::ShowNetworkFormWarning()
{
    lblNoNetworkForm->setVisible(!HasNetworkForm(txtAddFolderName->text()));
}

void frmOption::cmdRemoteIP_Click()
{
    QPointer<frmOption> self(this);
    const WaitCursor wait;
    txtIpAddress->setText(LookupWaitText);
    // Lets the wait text appear before the look-up. The dialog may be gone afterwards, so it is
    // checked before the box is written.
    Yield();
    if (!self)
        return;
    // A name without an address leaves the box empty, never with the wait text in it.
    txtIpAddress->setText(HostResolver::LookupIPv4(txtComputer->text()));
    Yield();
}

// ---------------------------------------------------------------- OK and Cancel

bool frmOption::passwordChangeAllowed()
{
    const bool lockOn = value(chkPassword) != 0;
    const bool lockWasOn = PasswordUsed != QLatin1String("0");
    const QString typed = txtPassword->text();
    QPointer<frmOption> self(this);

    // Switching the lock on needs a password, typed now or stored earlier. With neither, OK is
    // refused and the focus goes to the password box on the second tab.
    if (lockOn && !lockWasOn && typed.isEmpty() && Password.isEmpty()) {
        MsgBox::show(NoPasswordText, MsgBox::vbOKOnly + MsgBox::vbExclamation);
        if (self) {
            TabStrip1->Select(2);
            txtPassword->setFocus();
        }
        return false;
    }
    // Changing the password or switching the lock off takes the current password.
    const bool changes = !typed.isEmpty() || (lockWasOn && !lockOn);
    // Without a stored password there is nothing to ask for: typing the first one passes at once.
    // With one stored, typing a new one or clearing the tick leads to the question, while leaving
    // both alone does not.
    if (!changes || Password.isEmpty())
        return true;
    const bool given = hooks().askPassword ? hooks().askPassword(this) : AskPassword(this);
    // A right answer does not count if the dialog went away during the question, so the caller
    // stores nothing from destroyed controls.
    return given && self;
}

void frmOption::cmdEnd_Click()
{
    if (m_okRunning)
        return;
    QPointer<frmOption> self(this);
    m_okRunning = true;
    if (!passwordChangeAllowed()) {
        if (self)
            m_okRunning = false;
        return;
    }

    WaveFileName = Trim(TxtWavePath->text());
    Log = textOf(chkLog);
    StartMode = textOf(chkMinimized);
    SendMode = optMode[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    SendCheck = textOf(chkSendCheck);
    DohoNoCheck = textOf(chkDohoNoCheck);
    MessageRecv = textOf(chkMessageRecv);
    ReceiveDialog = textOf(chkReceiveDialog);
    Quote = textOf(chkQuote);
    Common = textOf(chkCommon);
    QuoteString = txtQuote->text();
    PasswordUsed = textOf(chkPassword);
    if (!txtPassword->text().isEmpty())
        Password = HashPassword(txtPassword->text());
    SplashLogo = textOf(chkSplash);
    ModemCheckTime = Trim(txtModemCheck->text());
    ComNumber = cmbComPort->currentIndex() >= 0 ? Trim(cmbComPort->currentText()) : QString();

    QPointer<frmServer> main = Existing<frmServer>();
    ModemCheck = value(chkModemCheck) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    if (main)
        main->Tray().ArmModemTimer(false);
    Login = textOf(chkLogin);
    Reflesh = textOf(chkReflesh);
    if (main)
        main->SetRefreshTimerOn(Reflesh != QLatin1String("0"));

    takeIdentity();

    if (main)
        FillUserList(&main->Messages());
    if (main) {
        if (frmServer::hooks().broadcastLogin)
            frmServer::hooks().broadcastLogin(true);
        else
            BroadcastLogin(true);
    }
    if (main && !UserEntries.isEmpty())
        UpdateUser(&main->Messages(), UserEntries[0].ComputerName, QString(), true);
    if (!self)
        return;
    m_okRunning = false;
    unload();
    accept();
}

// Carries the third page into entry 0 and into the list rows of the own computer, so that both
// hold the same identity. The port is not entered by the user but derived from the address.
void frmOption::takeIdentity()
{
    if (UserEntries.isEmpty())
        UserEntries.resize(1);
    // The own row is the one that holds entry 0's computer name; after a delete it need not be entry 1.
    QList<int> ownRows;
    // Copied before the name is changed below, as the rows are found by the old name. A blank name
    // would say nothing about ownership, so the loop then finds no rows.
    const QString ownName = UserEntries[0].ComputerName;
    for (int i = 1; !IsBlank(ownName) && i <= UserUBound(); ++i)
        if (ComputerNameMatches(UserEntries[i].ComputerName, ownName))
            ownRows.append(i);

    // Copies one box into the given field of entry 0 and the own rows, and returns true only for a
    // real change. A blank box keeps the old value, so a field cannot be emptied here. If entry 0
    // and row 3 hold PC1 and the box says PC2, both become PC2.
    auto take = [&ownRows](const QLineEdit* box, QString UserEntry::*field) {
        const QString text = Trim(box->text());
        if (text.isEmpty() || text == UserEntries[0].*field)
            return false;
        UserEntries[0].*field = text;
        for (int i : ownRows)
            UserEntries[i].*field = text;
        return true;
    };
    take(txtComputer, &UserEntry::ComputerName);
    take(txtUser, &UserEntry::UserName);
    const bool newAddress = take(txtIpAddress, &UserEntry::IPAddress);
    take(txtAddFolderName, &UserEntry::AddFolderName);
    // The socket keeps its address and port; the new ones reach it at the next start.
    if (newAddress) {
        const QString port = PortFromIPAddress(UserEntries[0].IPAddress);
        UserEntries[0].LocalPort = port;
        for (int i : ownRows)
            UserEntries[i].LocalPort = port;
    }
}

void frmOption::cmdCancel_Click()
{
    if (m_okRunning)
        return;
    unload();
    QDialog::reject();
    if (LeadingNumber(ModemCheck) != 0)
        if (frmServer* main = Existing<frmServer>())
            main->Tray().SetModemTimerOn(true);
}

void frmOption::reject() { cmdCancel_Click(); }

// Clears the global instance if it is this dialog, and deletes nothing.
void frmOption::unload()
{
    if (Existing<frmOption>() == this)
        Release<frmOption>();
}

// ---------------------------------------------------------------- the options command

namespace TalveskB {

void ShowOptions()
{
    QPointer<frmServer> main = Existing<frmServer>();
    if (!main)
        return;
    if (frmOption* open = Existing<frmOption>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // The title bar needs no setting back: desktops end a window's attention request when it is activated.
    if (MessageWaiting)
        main->Tray().SetBlinkTimerOn(false);
    main->Tray().SetModemTimerOn(false);

    QPointer<frmOption> dialog = new frmOption(main);
    InstanceSlot<frmOption> = dialog.data();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
    delete dialog.data();
    if (!main)
        return;

    main->ShowOwnIdentity();
    // A message may have arrived while the dialog was open.
    if (MessageWaiting)
        main->Tray().SetBlinkTimerOn(true);
}

} // namespace TalveskB
