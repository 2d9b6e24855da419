#include "mainwindow/frmAbout.h"

#include "core/CommonDlg.h"
#include "core/HelpWindow.h"
#include "core/PathHelpers.h"
#include "core/Pictures.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/LogViewer.h"
#include "mainwindow/PageHost.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "platform/Programs.h"
#include "platform/Registry.h"
#include "platform/Twips.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace TalveskB;

namespace {

// The value under this key names the program itself, while the one under SysInfoLocationKey names
// only its folder.
const QString SysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString SysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Left and top are twips. The font is set before adjustSize because the label is measured with it.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font, int left,
                  int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->adjustSize();
    l->move(Twips::toPixelsX(left), Twips::toPixelsY(top));
    return l;
}

// Design sizes in twips.
constexpr int ClientWidth = 5400;
// The buttons start at 3300 and are 375 high, which leaves a margin of 120 below them.
constexpr int ClientHeight = 3795;
constexpr int TextLeft = 960;
// The six library rows run from 960 to 960 + 5 * 240 = 2160; the two links follow at 2520 and
// 2760.
constexpr int RowTop = 960;
constexpr int RowStep = 240;

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setFont(MakeFont(WindowFontName, 9));
    setModal(true);
    // Without tracking, moves arrive only while a button is held, and a link would stay red after
    // the pointer left it.
    setMouseTracking(true);
    setFixedSize(Twips::toPixelsX(ClientWidth), Twips::toPixelsY(ClientHeight));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(Pictures::Image(QStringLiteral("NormalIcon")).pixmap(32, 32));
    picIcon->setGeometry(Twips::toPixels(240, 240, 480, 480));

    lblName = MakeLabel(this, QStringLiteral("lblName"), NameLine, MakeFont(WindowFontName, 10.5, true),
                        TextLeft, 240);
    lblVersion = MakeLabel(this, QStringLiteral("lblVersion"), VersionLine, font(), TextLeft, 570);

    static const char* const Libraries[] = {"UNLHA32.DLL : ", "UNZIP32.DLL : ", "UNARJ32.DLL : ",
                                            "CAB32.DLL   : ", "TAR32.DLL   : ", "UNRAR32.DLL : "};
    QFont fixed = MakeFont(FixedFontName, 9);
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    int versionLeft = 0;
    for (int i = 0; i < 6; ++i) {
        lblLibrary[i] = MakeLabel(this, QStringLiteral("lblLibrary%1").arg(i),
                                  QString::fromUtf8(Libraries[i]), fixed, TextLeft, RowTop + RowStep * i);
        // The version column starts after the widest library name; right() is the last pixel
        // inside the label, hence the + 1.
        versionLeft = std::max(versionLeft, lblLibrary[i]->geometry().right() + 1);
    }
    // A second loop is needed because the common left edge is known only after all six names have
    // been measured.
    for (int i = 0; i < 6; ++i) {
        lblVarsion[i] =
            MakeLabel(this, QStringLiteral("lblVarsion%1").arg(i), QString(), fixed, 0, RowTop + RowStep * i);
        lblVarsion[i]->setProperty("Index", i);
        // MakeLabel sized the label for an empty text, so it is given the rest of the row here, up
        // to 120 twips from the edge.
        lblVarsion[i]->setGeometry(versionLeft, lblLibrary[i]->y(),
                                   width() - versionLeft - Twips::toPixelsX(120), lblLibrary[i]->height());
    }

    QFont linkFont = MakeFont(WindowFontName, 9);
    linkFont.setUnderline(true);
    const QString addresses[] = {MailAddress, WebAddress};
    for (int i = 0; i < 2; ++i) {
        QLabel* l = MakeLabel(this, QStringLiteral("Label4%1").arg(i + 1), addresses[i], linkFont, TextLeft,
                              RowTop + RowStep * 6 + 120 + RowStep * i);
        l->setProperty("Index", i + 1);
        l->setCursor(Qt::PointingHandCursor);
        // Tracking is set per widget, so the link needs its own besides the dialog's.
        l->setMouseTracking(true);
        l->installEventFilter(this);
        // Stored before the colour is set, because setLinkColor finds the label through Label4.
        m_links[i] = l;
        setLinkColor(i + 1, LinkBlue);
    }

    linEtched = new QFrame(this);
    linEtched->setObjectName(QStringLiteral("linEtched"));
    linEtched->setFrameShape(QFrame::HLine);
    linEtched->setFrameShadow(QFrame::Sunken);
    linEtched->setGeometry(Twips::toPixels(120, 3150, ClientWidth - 240, 30));

    auto button = [this](const char* name, const QString& caption, int left, int w) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(Twips::toPixels(left, 3300, w, 375));
        return b;
    };
    // OK starts at 5400 - 120 - 1215 = 4065; the other button starts at 2370 and ends at 3945,
    // which leaves a gap of 120.
    cmdOK = button("cmdOK", QStringLiteral("OK"), ClientWidth - 120 - 1215, 1215);
    cmdSysInfo =
        button("cmdSysInfo", QStringLiteral("ｼｽﾃﾑ情報(&S)..."), ClientWidth - 240 - 1215 - 1575, 1575);
    cmdOK->setDefault(true);
    // Otherwise this button would become the default on getting the focus, and Enter would no
    // longer mean OK.
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    // Comes last because it writes into the labels made above.
    Form_Load();
}

// Links count from 1 as in their names; another index gives nullptr, which the callers test for.
QLabel* frmAbout::Label4(int index) const { return index >= 1 && index <= 2 ? m_links[index - 1] : nullptr; }

void frmAbout::Form_Load()
{
    setWindowTitle(MsgBox::programTitle() + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    // The order must match the library names in the constructor, since both are paired by index.
    const QString* versions[] = {&UnlhaVersion, &UnZipVersion, &UnarjVersion,
                                 &CabVersion,   &TarVersion,   &UnrarVersion};
    for (int i = 0; i < 6; ++i)
        lblVarsion[i]->setText(VersionShown(*versions[i]));
}

QString frmAbout::VersionShown(const QString& versionText)
{
    // Blanks alone count as not installed; other text is shown as it is, untrimmed.
    return Trim(versionText).isEmpty() ? NotInstalled : versionText;
}

void frmAbout::cmdOK_Click()
{
    // The slot is emptied only if it still holds this dialog, so another instance is left alone.
    if (Existing<frmAbout>() == this)
        Release<frmAbout>();
    done(QDialog::Accepted);
    // Deletion waits for the event loop because this runs inside a handler of the dialog or its
    // button.
    deleteLater();
}

// Escape and the window's close request arrive here, so they unload the dialog just as OK does,
// with the result Accepted.
void frmAbout::reject() { cmdOK_Click(); }

// ---------------------------------------------------------------- system information

void frmAbout::StartSysInfo()
{
    QString program;
    // The second key is tried only when the first cannot be read; a program that is found but does
    // not start leads to the message.
    if (GetKeyValue(Registry::HKEY_LOCAL_MACHINE, SysInfoKey, QStringLiteral("PATH"), program)) {
        if (Programs::Launch(program, {}, QString()))
            return;
    } else if (GetKeyValue(Registry::HKEY_LOCAL_MACHINE, SysInfoLocationKey, QStringLiteral("MSINFO"),
                           program)) {
        const QString file = AddBackslash(program) + QStringLiteral("MSINFO32.EXE");
        if (QFileInfo(file).isFile() && Programs::Launch(file, {}, QString()))
            return;
    }
    MsgBox::show(NoSysInfoText, MsgBox::vbOKOnly);
}

// KeyVal is emptied first, so a failed lookup leaves no old text in it.
bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    KeyVal.clear();
    const std::optional<Registry::Key> key = Registry::OpenKey(KeyRoot, KeyName);
    if (!key)
        return false;
    const std::optional<Registry::Value> value = Registry::QueryValue(*key, SubKeyRef);
    // A value longer than ValueBufferBytes is treated like a missing one.
    if (!value || value->data.size() > ValueBufferBytes)
        return false;
    KeyVal = ValueText(value->type, value->data);
    return true;
}

QString frmAbout::ValueText(quint32 type, const QByteArray& data)
{
    const qsizetype nul = data.indexOf('\0');
    const QByteArray cut = nul >= 0 ? data.left(nul) : data;
    switch (type) {
    case Registry::REG_SZ:
        // The text was cut at its first NUL, so a stored terminator does not end up in the path.
        return QFile::decodeName(cut);
    case Registry::REG_DWORD: {
        QString digits;
        for (qsizetype i = cut.size() - 1; i >= 0; --i)
            digits += QString::number(uchar(cut[i]), 16).toUpper();
        return QStringLiteral("&h") + digits;
    }
    // Other types give an empty text, yet GetKeyValue still reports success for them.
    default:
        return QString();
    }
}

// ---------------------------------------------------------------- links

QString frmAbout::LinkTarget(const QString& text)
{
    // An address such as a@b gets the mail scheme; text that already has a colon is taken as
    // complete.
    if (text.contains(u'@') && !text.contains(u':'))
        return QStringLiteral("mailto:") + text;
    return text;
}

void frmAbout::setLinkColor(int index, const QColor& color)
{
    QLabel* l = Label4(index);
    // Mouse moves come in quick succession, so a colour already shown is not set again and causes
    // no repaint.
    if (!l || l->palette().color(QPalette::WindowText) == color)
        return;
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

void frmAbout::Label4_MouseMove(int index) { setLinkColor(index, LinkRed); }

void frmAbout::Form_MouseMove()
{
    setLinkColor(1, LinkBlue);
    setLinkColor(2, LinkBlue);
}

void frmAbout::Label4_DblClick(int index)
{
    if (QLabel* l = Label4(index))
        Programs::Launch(QStringLiteral("xdg-open"), {LinkTarget(l->text())}, QString());
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    for (int index = 1; index <= 2; ++index) {
        if (watched != Label4(index))
            continue;
        if (event->type() == QEvent::MouseMove) {
            Label4_MouseMove(index);
            // Consuming the move keeps it from passing up to the dialog, whose own handler would
            // turn the link blue again at once.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click with another button is consumed as well but opens nothing.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                Label4_DblClick(index);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::mouseMoveEvent(QMouseEvent* event)
{
    Form_MouseMove();
    QDialog::mouseMoveEvent(event);
}

// ---------------------------------------------------------------- commands

namespace TalveskB {

void ShowHelp()
{
    CommonDlg dialog;
    PageHost* main = MainPageHost();
    dialog.setForm(main ? main->Window() : nullptr);
    dialog.setHelpFile(AddBackslash(ProgramFolder::path()) + QStringLiteral("TALVESK.HLP"));
    dialog.setHelpCommand(HELP_FINDER);
    dialog.ShowHelp();
}

void ShowAbout()
{
    PageHost* main = MainPageHost();
    QWidget* owner = main ? main->Window() : nullptr;
    if (!InstanceSlot<frmAbout>)
        InstanceSlot<frmAbout> = new frmAbout(owner);
    QPointer<frmAbout> dialog = Existing<frmAbout>();
    if (dialog->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    // A dialog that was not moved opens centred over its owner.
    dialog->exec();
    // However the dialog ended, it is unloaded.
    if (dialog) {
        if (Existing<frmAbout>() == dialog)
            Release<frmAbout>();
        dialog->deleteLater();
    }
}

} // namespace TalveskB
