#include "MainWindowFixture.h"

#include "core/HelpWindow.h"
#include "mainwindow/frmAbout.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/FontFaces.h"
#include "support/MainControls.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

using namespace TalveskB;

namespace {

// PATH pointed at a folder of the test's own for the lifetime of the object.
class ScopedPath {
public:
    // The old value is saved in the initializer list, before the body overwrites PATH. PATH is
    // replaced and not extended, so programs installed on the machine cannot affect a test.
    ScopedPath() : m_old(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(m_dir.path())); }
    // Runs before the members are destroyed, so PATH is restored while the temporary folder still
    // exists.
    ~ScopedPath() { qputenv("PATH", m_old); }
    QString folder() const { return m_dir.path(); }
    // A program of that name in the folder: a script that does nothing, executable unless told.
    QString addProgram(const QString& name, bool executable = true) const
    {
        const QString path = m_dir.path() + u'/' + name;
        writeFileBytes(path, "#!/bin/sh\nexit 0\n");
        // Sets the permissions outright in both cases, so the result does not depend on the
        // defaults for new files.
        QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
};

// Used as written and in lower case by the lookup test.
const QString SysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");

class AboutTest : public MainWindowTest {
protected:
    // Clears the version globals after the base set-up, so a version set by one test does not show
    // up in the next one's dialog.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        UnlhaVersion = UnZipVersion = UnarjVersion = CabVersion = TarVersion = UnrarVersion = QString();
    }
    // Deleting a null pointer does nothing, so tests that never opened the help pass through here
    // as well.
    void TearDown() override
    {
        delete Existing<HelpWindow>();
        Release<HelpWindow>();
        Release<frmAbout>();
        MainWindowTest::TearDown();
    }

    // Runs the version command; `inside` runs while the dialog is open, and must close it.
    void runVersionCommand(frmServer* w, const std::function<void(frmAbout*)>& inside)
    {
        bool ran = false;
        // trigger() returns only after the modal dialog has closed, so the check is queued first
        // and runs from the event loop while the dialog is up. The lambda captures locals by
        // reference, which works because this function is still waiting in trigger() at that time.
        QTimer::singleShot(0, [&] {
            ran = true;
            frmAbout* about = Existing<frmAbout>();
            ASSERT_NE(about, nullptr);
            // A failed ASSERT within the callback leaves just the callback, so the closing step
            // after it still runs and the test does not hang in the open dialog.
            inside(about);
            // Whatever the check did, the dialog does not stay open.
            if (Existing<frmAbout>() && Existing<frmAbout>()->isVisible())
                Existing<frmAbout>()->cmdOK_Click();
        });
        Control<QAction>(w, "mnuVersion")->trigger();
        // Without this a command that opened no dialog would pass unnoticed, since none of the
        // checks would have run.
        EXPECT_TRUE(ran);
    }
};

// Hands a move event with no button pressed directly to the widget, so the real pointer does not
// have to move. sendEvent delivers it before returning and does not take ownership, which allows
// an event on the stack.
void sendMove(QWidget* target, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

// Link colours are read from the palette role that labels draw their text with.
QColor textColor(const QLabel* l) { return l->palette().color(QPalette::WindowText); }

// Saves a picture of the widget among the artifacts, replacing the file in one step: another test program
// may write a picture of the same name at the same time.
bool saveScreenshot(QWidget* widget, const QString& name)
{
    const QString path = artifactsFolder() + u'/' + name;
    // The process id keeps the part files of two programs apart. The format is named when saving
    // because this suffix does not tell it.
    const QString part = path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    // The rename is skipped when saving fails, so an incomplete picture does not replace an
    // earlier one. False means that either step failed.
    return widget->grab().save(part, "PNG") &&
           std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

TEST_F(AboutTest, RowsShowTheArchiverVersionsOrNotInstalled)
{
    // Both arrays run in the order of the pointer list in the loop: Unlha, UnZip, Unarj, Cab, Tar,
    // Unrar.
    struct Case {
        std::array<QString, 6> versions;
        std::array<QString, 6> shown;
    };
    const QString NI = frmAbout::NotInstalled;
    // A version of blanks counts as not installed, just like an empty one, while a real version
    // keeps its leading blank: " 1.10" is shown as it is.
    const QList<Case> cases = {
        {{"", "", "", "", "", ""}, {NI, NI, NI, NI, NI, NI}},
        {{"3.07", "   ", "", "0.50", " 1.10", "3.00"}, {"3.07", NI, NI, "0.50", " 1.10", "3.00"}},
    };
    frmServer* w = open();
    for (const Case& c : cases) {
        QString* texts[] = {&UnlhaVersion, &UnZipVersion, &UnarjVersion,
                            &CabVersion,   &TarVersion,   &UnrarVersion};
        for (int i = 0; i < 6; ++i)
            *texts[i] = c.versions[i];
        // Built anew for each case, after the globals are set, so each dialog shows the versions
        // of its own case.
        frmAbout about(w);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("たるべすくのﾊﾞｰｼﾞｮﾝ情報"));
        for (int i = 0; i < 6; ++i) {
            // The labels are found by object name, with the row number from 0 to 5 as the last
            // character.
            auto* label = about.findChild<QLabel*>(QStringLiteral("lblVarsion%1").arg(i));
            ASSERT_NE(label, nullptr) << i;
            EXPECT_EQ(label->text(), c.shown[i]) << i << " " << c.versions[i].toStdString();
        }
    }
}

TEST_F(AboutTest, LayoutTextsAndTheFixedPitchColumn)
{
    // Comes before the dialog is built, so that its fonts resolve to the substitutes.
    InstallFontSubstitutions();
    frmServer* w = open();
    UnlhaVersion = QStringLiteral("3.07");
    frmAbout about(w);
    // The two shorter names are padded so that all six have 14 characters. In a fixed-pitch font
    // this gives the labels equal widths, which the column checks rely on.
    const QStringList libraries = {"UNLHA32.DLL : ", "UNZIP32.DLL : ", "UNARJ32.DLL : ",
                                   "CAB32.DLL   : ", "TAR32.DLL   : ", "UNRAR32.DLL : "};
    // Stops here when the font is not the expected one, because the alignment checks below would
    // then measure a different font.
    ASSERT_TRUE(ResolvesTo(about.lblLibrary[0]->font(), QStringLiteral("IPAGothic"), "fonts-ipafont"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(about.lblLibrary[i]->text(), libraries[i]);
        // Fixed pitch: every version starts at the same place, right of its library name.
        EXPECT_EQ(about.lblVarsion[i]->x(), about.lblVarsion[0]->x());
        EXPECT_GE(about.lblVarsion[i]->x(), about.lblLibrary[i]->geometry().right());
        EXPECT_EQ(about.lblLibrary[i]->width(), about.lblLibrary[0]->width());
    }
    EXPECT_EQ(about.lblName->text(), QStringLiteral("たるべすく－【くるりんぱ】"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("for Windows95/98/NT4.0 Ver1.3.4"));
    EXPECT_EQ(about.cmdSysInfo->text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
    EXPECT_EQ(about.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_TRUE(about.cmdOK->isDefault());
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinMaxButtonsHint);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    // The number is part of the object name, giving Label41 and Label42, and is also the argument
    // of Label4(). Both links start underlined and blue.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_NE(about.findChild<QLabel*>(QStringLiteral("Label4%1").arg(i)), nullptr);
        EXPECT_TRUE(about.Label4(i)->font().underline());
        EXPECT_EQ(textColor(about.Label4(i)), frmAbout::LinkBlue);
    }
}

TEST_F(AboutTest, VersionCommandShowsTheDialogModallyOverTheMainWindow)
{
    FakeMsgBox boxes;
    frmServer* w = openPlaced();
    // Gives row 3 a value to look for, which shows that the command's own dialog reads the globals
    // too.
    CabVersion = QStringLiteral("0.50");
    // Enter presses OK, Esc counts as OK too; either unloads the dialog.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Turns null when the dialog is destroyed, which tells a deleted dialog from one that is
        // merely hidden.
        QPointer<frmAbout> shown;
        runVersionCommand(w, [&](frmAbout* about) {
            shown = about;
            EXPECT_TRUE(about->isVisible());
            EXPECT_TRUE(about->isModal());
            EXPECT_EQ(about->parentWidget(), w);
            EXPECT_EQ(QApplication::activeModalWidget(), about);
            const QPoint offset = about->frameGeometry().center() - w->frameGeometry().center();
            // The dialog is centred on the main window; 4 pixels, adding both directions, are
            // allowed for rounding and frames.
            EXPECT_LE(offset.manhattanLength(), 4);
            EXPECT_EQ(about->lblVarsion[3]->text(), QStringLiteral("0.50"));
            // One picture is enough, so it is taken in the Return round before the key closes the
            // dialog.
            if (key == Qt::Key_Return) {
                ASSERT_TRUE(saveScreenshot(about, QStringLiteral("about.png")));
            }
            QTest::keyClick(about, key);
            EXPECT_FALSE(about->isVisible());
        });
        // The dialog is no longer registered when the command returns, but its deletion may still
        // be pending, hence the flush before the pointer is checked.
        EXPECT_EQ(Existing<frmAbout>(), nullptr);
        flushDeletes();
        EXPECT_TRUE(shown.isNull()) << key;
    }
}

TEST_F(AboutTest, LinksTurnRedUnderThePointerAndOpenThroughTheDesktop)
{
    FakeShell shell;
    FakeMsgBox boxes;
    frmServer* w = open();
    frmAbout about(w);
    QLabel* mail = about.Label4(1);
    QLabel* web = about.Label4(2);

    // A position inside the label; entering one link must leave the other blue.
    sendMove(mail, QPoint(2, 2));
    EXPECT_EQ(textColor(mail), frmAbout::LinkRed);
    EXPECT_EQ(textColor(web), frmAbout::LinkBlue);
    sendMove(web, QPoint(2, 2));
    EXPECT_EQ(textColor(web), frmAbout::LinkRed);
    // Over the dialog's own surface both links are blue again.
    sendMove(&about, QPoint(2, about.height() - 2));
    EXPECT_EQ(textColor(mail), frmAbout::LinkBlue);
    EXPECT_EQ(textColor(web), frmAbout::LinkBlue);

    // The links open on a double click. Launches are recorded in order, so entry 0 is the mail
    // link and entry 1 the web link.
    QTest::mouseDClick(mail, Qt::LeftButton);
    QTest::mouseDClick(web, Qt::LeftButton);
    ASSERT_EQ(shell.launches().size(), 2);
    EXPECT_EQ(shell.launches()[0].program, QStringLiteral("xdg-open"));
    // The mail address gains its "mailto:" prefix on the way out, while the web address is passed
    // on unchanged.
    EXPECT_EQ(shell.launches()[0].arguments, QStringList{QStringLiteral("mailto:") + frmAbout::MailAddress});
    EXPECT_EQ(shell.launches()[1].arguments, QStringList{frmAbout::WebAddress});
    // A desktop that cannot open it: nothing is said.
    shell.setLaunchSucceeds(false);
    QTest::mouseDClick(web, Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(AboutLinks, MailAddressesBecomeMailtoAddresses)
{
    // The rule is more than looking for an at sign: the last case has one in its user part and
    // stays a web address, and an address that already starts with "mailto:" does not get a second
    // prefix.
    const QList<std::pair<QString, QString>> cases = {
        {"talvesk@example.jp", "mailto:talvesk@example.jp"},
        {"mailto:talvesk@example.jp", "mailto:talvesk@example.jp"},
        {"http://www.example.jp/talvesk/", "http://www.example.jp/talvesk/"},
        {"https://user@www.example.jp/", "https://user@www.example.jp/"},
    };
    for (const auto& [text, target] : cases)
        EXPECT_EQ(frmAbout::LinkTarget(text), target) << text.toStdString();
}

TEST_F(AboutTest, SystemInformationStartsTheFirstProgramFoundOnPath)
{
    struct Case {
        const char* what;
        QStringList programs;   // put on PATH, executable
        QStringList plainFiles; // put on PATH, not executable
        bool launchSucceeds;
        QString started; // "" when the message shows instead
    };
    // In the second case the programs are created in the opposite order to the expected choice, so
    // the dialog's own list decides and not the order of creation. A file without execute
    // permission counts as not found.
    const QList<Case> cases = {
        {"one program", {"hardinfo"}, {}, true, "hardinfo"},
        {"the list's order", {"lxtask", "gnome-system-monitor"}, {}, true, "gnome-system-monitor"},
        {"none", {}, {}, true, ""},
        {"not executable", {}, {"hardinfo"}, true, ""},
        {"cannot start", {"xfce4-taskmanager"}, {}, false, ""},
    };
    frmServer* w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one case, so the next one starts with an empty folder on PATH.
        ScopedPath path;
        for (const QString& p : c.programs)
            path.addProgram(p);
        for (const QString& p : c.plainFiles)
            path.addProgram(p, false);
        FakeShell launcher;
        launcher.setLaunchSucceeds(c.launchSucceeds);
        FakeMsgBox messages;
        frmAbout about(w);
        about.cmdSysInfo->click();

        // The two ways to fail differ here: with no program found nothing is launched, while a
        // program that cannot start leaves one recorded attempt. Both end in the same message.
        if (c.programs.isEmpty()) {
            EXPECT_TRUE(launcher.launches().isEmpty());
        } else {
            ASSERT_EQ(launcher.launches().size(), 1);
            EXPECT_TRUE(launcher.launches()[0].arguments.isEmpty());
        }
        if (!c.started.isEmpty()) {
            // The launch uses the full path of the program found, not its bare name.
            EXPECT_EQ(launcher.launches()[0].program, path.folder() + u'/' + c.started);
            EXPECT_TRUE(messages.boxes().isEmpty());
        } else {
            ASSERT_EQ(messages.boxes().size(), 1);
            EXPECT_EQ(messages.boxes()[0].text, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
            EXPECT_EQ(messages.boxes()[0].style, MsgBox::vbOKOnly);
            EXPECT_EQ(messages.boxes()[0].title, QStringLiteral("たるべすく"));
        }
    }
}

TEST_F(AboutTest, KeyValueReadsOnlyTheSystemInformationPath)
{
    ScopedPath path;
    // The one program on PATH; a successful lookup must return its full path.
    const QString program = path.addProgram(QStringLiteral("ksysguard"));
    struct Case {
        quint32 root;
        QString key;
        QString value;
        bool read;
    };
    // Key and value names match in any case. Another root, another value name or another key each
    // make the lookup fail, although the program is there to be found.
    const QList<Case> cases = {
        {Registry::HKEY_LOCAL_MACHINE, SysInfoKey, "PATH", true},
        {Registry::HKEY_LOCAL_MACHINE, SysInfoKey.toLower(), "path", true},
        {Registry::HKEY_CURRENT_USER, SysInfoKey, "PATH", false},
        {Registry::HKEY_LOCAL_MACHINE, SysInfoKey, "MSINFO", false},
        {Registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", false},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a failed lookup empties the output instead of leaving it
        // as it was.
        QString value = QStringLiteral("left over");
        EXPECT_EQ(frmAbout::GetKeyValue(c.root, c.key, c.value, value), c.read) << c.key.toStdString();
        EXPECT_EQ(value, c.read ? program : QString()) << c.key.toStdString();
    }
}

TEST(AboutRegistryData, ValuesAreCutAtTheirFirstNulAndOnlyTextNamesAProgram)
{
    struct Case {
        quint32 type;
        QByteArray data;
        QString text;
    };
    // The explicit lengths keep NUL bytes inside the data, so "junk" after the first NUL has to
    // vanish. Numbers are cut at a zero byte too and then written from the last byte to the first
    // without padding: 0F 01 02 30 gives "&h3021F", 1A 2B 00 00 gives "&h2B1A", and a leading zero
    // byte leaves just "&h". Binary and expandable types give empty text.
    const QList<Case> cases = {
        {Registry::REG_SZ, QByteArray("/usr/bin/hardinfo\0junk", 23), "/usr/bin/hardinfo"},
        {Registry::REG_SZ, QByteArray("/opt/t\xc3\xa9st/lxtask\0", 19),
         QString::fromUtf8("/opt/tést/lxtask")},
        {Registry::REG_SZ, QByteArray(), ""},
        {Registry::REG_DWORD, QByteArray("\x0f\x01\x02\x30", 4), "&h3021F"},
        {Registry::REG_DWORD, QByteArray("\x1a\x2b\x00\x00", 4), "&h2B1A"},
        {Registry::REG_DWORD, QByteArray("\x00\x01\x00\x00", 4), "&h"},
        {Registry::REG_BINARY, QByteArray("abc", 3), ""},
        {Registry::REG_EXPAND_SZ, QByteArray("%PATH%\0", 7), ""},
    };
    // The label shows the data in hex, since it can hold NUL and unprintable bytes.
    for (const Case& c : cases)
        EXPECT_EQ(frmAbout::ValueText(c.type, c.data), c.text) << c.data.toHex().toStdString();
}

TEST_F(AboutTest, HelpCommandsOpenTheHelpAtItsContents)
{
    FakeMsgBox boxes;
    frmServer* w = openPlaced();
    HelpWindow* first = nullptr;
    for (QAction* command : {Control<QAction>(w, "mnuHelp"), Control<QAction>(w, "mnuPopUpHelp")}) {
        SCOPED_TRACE(command->objectName().toStdString());
        // In the second round the window is already open. Scrolling it to the end first makes the
        // later check for position 0 prove that the command went back to the top.
        if (HelpWindow* open = Existing<HelpWindow>())
            open->txtHelp->verticalScrollBar()->setValue(open->txtHelp->verticalScrollBar()->maximum());
        command->trigger();
        HelpWindow* help = Existing<HelpWindow>();
        ASSERT_NE(help, nullptr);
        // Waits until the window is on screen, so that the scroll position and the picture come
        // from a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->txtHelp->source(), HelpWindow::DocumentUrl());
        EXPECT_EQ(help->txtHelp->verticalScrollBar()->value(), 0);
        ASSERT_GT(help->lstContents->topLevelItemCount(), 1);
        EXPECT_EQ(help->lstContents->currentItem(), help->lstContents->topLevelItem(0));
        EXPECT_EQ(help->lstContents->topLevelItem(0)->text(0), QStringLiteral("目次"));
        // The first round remembers the window and the second expects the same pointer, so the
        // help is reused and not opened twice.
        if (!first) {
            first = help;
            ASSERT_TRUE(saveScreenshot(help, QStringLiteral("help.png")));
        } else {
            EXPECT_EQ(help, first);
        }
    }
}

TEST_F(AboutTest, HelpContentsNameEverySectionAndEveryLinkHasItsPlace)
{
    open();
    ShowHelp();
    HelpWindow* help = Existing<HelpWindow>();
    ASSERT_NE(help, nullptr);

    // Reads the help page from the resources as source text, so its ids and links can be compared
    // with what the window shows.
    QFile file(QStringLiteral(":/help/index.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QStringList ids;
    for (const auto& m : QRegularExpression(QStringLiteral("id=\"([^\"]+)\"")).globalMatch(html))
        ids << m.captured(1);
    QStringList contents;
    // Matches links within the page that hold plain text, capturing the target id and the visible
    // name. Each target must be among the ids collected above.
    for (const auto& m :
         QRegularExpression(QStringLiteral("<a href=\"#([^\"]+)\">([^<]+)</a>")).globalMatch(html)) {
        EXPECT_TRUE(ids.contains(m.captured(1))) << m.captured(1).toStdString();
        contents << m.captured(2);
    }
    // A contents link leads to its section.
    ASSERT_FALSE(ids.isEmpty());
    // The last id lies far enough down the page that reaching it must move the scroll bar off 0.
    help->txtHelp->scrollToAnchor(ids.last());
    EXPECT_GT(help->txtHelp->verticalScrollBar()->value(), 0);

    // The contents list of the window holds the same sections.
    QStringList sections;
    for (int i = 0; i < help->lstContents->topLevelItemCount(); ++i)
        sections << help->lstContents->topLevelItem(i)->text(0);
    ASSERT_FALSE(sections.isEmpty());
    // The first entry is the heading of the contents itself. It is taken off because the loop
    // below expects a link for each remaining name.
    EXPECT_EQ(sections.takeFirst(), QStringLiteral("目次"));
    // Checks one direction: each section in the window has a link of the same text on the page.
    for (const QString& name : sections)
        EXPECT_TRUE(contents.contains(name)) << name.toStdString();
    // A few fixed names guard against a list that agrees with the page but has lost important
    // sections.
    for (const char* section :
         {"メッセージを送る", "ログ表示", "不在通知モード", "タスクトレイ", "バージョン情報"})
        EXPECT_TRUE(sections.contains(QString::fromUtf8(section))) << section;
}
