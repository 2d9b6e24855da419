/*
 * Runs the start-up steps one by one and as a whole, then checks what they leave in shared
 * globals, on disk and on the screen. StartUp reads its settings from Talvesk.INI and its identity
 * from hooks, so the tests that call it write the one and replace the other first. Results come
 * back as a StartUpResult, but also through globals such as UserEntries and the version texts,
 * which outlive a test. The splash is checked twice: through ShowSplash and CloseSplash, and as a
 * window built directly by a fixture.
 */
#include "app/Main.h"
#include "core/StartUpSteps.h"

#include "core/Openning.h"
#include "core/TalveskB.h"
#include "mainwindow/frmServer.h"
#include "platform/ArchiverVersions.h"
#include "platform/Fonts.h"
#include "platform/SingleInstance.h"
#include "platform/SystemIdentity.h"
#include "platform/Twips.h"
#include "support/FontFaces.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>

using namespace TalveskB;

TEST(StartUp, VersionTextHasTwoDecimals)
{
    // The number is the version times 100, so 306 gives 3 and 06. Two rows are special: 0 gives no
    // text at all instead of 0.00, and -5 must keep its sign although its whole part, -5 / 100, is
    // 0 in integer division.
    const struct {
        int version;
        const char* text;
    } cases[] = {{113, "1.13"},   {250, "2.50"}, {306, "3.06"}, {5, "0.05"},      {100, "1.00"},
                 {1000, "10.00"}, {0, ""},       {-5, "-0.05"}, {32767, "327.67"}};
    for (const auto& c : cases)
        EXPECT_EQ(VersionText(c.version), QString::fromLatin1(c.text)) << c.version;
}

TEST(StartUp, ArchiverVersionTextsWithOneLibraryMissing)
{
    UnrarVersion = QStringLiteral("9.99"); // left from before: the texts start empty
    // One library is reported as missing and the others are still asked for through the default
    // probe, so the expected texts depend on what this machine has.
    const ScopedHook probe(ArchiverVersions::setProbe, [](ArchiverVersions::Library l) {
        return l != ArchiverVersions::Library::Unrar && ArchiverVersions::defaultProbe(l);
    });
    ReadArchiverVersions();
    // Built with VersionText from the library's own number, so no fixed version is needed. It must
    // not be empty, or a library that was found would look the same as a missing one.
    const QString expected = VersionText(ArchiverVersions::libarchiveVersion());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(UnlhaVersion, expected);
    EXPECT_EQ(UnZipVersion, expected);
    EXPECT_EQ(CabVersion, expected);
    EXPECT_EQ(TarVersion, expected);
    EXPECT_EQ(UnarjVersion, VersionText(ArchiverVersions::UnarjGetVersion())) << "the 7-Zip program's";
    EXPECT_EQ(UnrarVersion, QString());
}

TEST(StartUp, SplashLogoIsReadAsItsLeadingNumber)
{
    // A value that reads as 0 asks for the splash, and so does text with no number in front. "2x"
    // reads as 2 and "0.5" as a half, both non-zero, so neither shows it; a cut to a whole number
    // would get the second wrong.
    const struct {
        const char* value;
        bool splash;
    } cases[] = {{"1", false},  {"0", true},    {"", true},   {"abc", true},
                 {"2x", false}, {"0.5", false}, {" 1", false}};
    for (const auto& c : cases) {
        SplashLogo = QString::fromLatin1(c.value);
        EXPECT_EQ(SplashWanted(), c.splash) << '"' << c.value << '"';
    }
}

TEST(StartUp, SecondCopyEndsBeforeTouchingTheFolders)
{
    ScopedProgramFolder folder;
    SplashLogo = QStringLiteral("1");
    // The INI repeats the value 1, which by the table above means no splash, so no splash window
    // is in the way.
    ASSERT_TRUE(writeFileBytes(folder.programFolder() + QStringLiteral("/Talvesk.INI"),
                               "[Option]\r\nSplashLogo=1\r\nLogin=0\r\n"));
    const ScopedHook identity(SystemIdentity::SetHooks,
                              {[] { return QStringLiteral("startup-pc"); },
                               [] { return QStringLiteral("taro"); }, [] { return QString(); },
                               [] { return QStringList(); }});
    // Lives to the end of the test, so the second StartUp meets a copy that is still held.
    SingleInstance first;
    ASSERT_EQ(StartUp(first), StartUpResult::Running);
    EXPECT_TRUE(first.held());
    const QString send = folder.programFolder() + QStringLiteral("/Send");
    EXPECT_TRUE(QFileInfo(send).isDir());
    // The INI above names no widths, so these are the values start-up gives without a setting.
    EXPECT_EQ(AddFileWidth, 120);
    EXPECT_EQ(RecvAddFileWidth, 120);
    ASSERT_EQ(UserEntries.size(), 2) << "start-up leaves the own identity and the own row";
    // The hook returns startup-pc; the entry has its first letter raised.
    EXPECT_EQ(UserEntries[0].ComputerName, QStringLiteral("Startup-pc"));
    EXPECT_EQ(UserEntries[0].LocalPort, QStringLiteral("1001"));
    EXPECT_EQ(UserEntries[1], UserEntries[0]);

    // The first run made both the folder and the version text. They are wiped so that either one
    // coming back shows that the second run went past the check for another copy.
    ASSERT_TRUE(QDir(send).removeRecursively());
    UnZipVersion.clear();
    SingleInstance second;
    EXPECT_EQ(StartUp(second), StartUpResult::OtherCopy);
    EXPECT_FALSE(QFileInfo::exists(send)) << "the second copy made the folder Send";
    EXPECT_TRUE(UnZipVersion.isEmpty()) << "the second copy went on with start-up";
    delete Existing<frmServer>();
}

TEST(StartUp, FailedBindEndsStartUpAndNamesThePortAndTheCommand)
{
    ScopedProgramFolder folder;
    ASSERT_TRUE(writeFileBytes(folder.programFolder() + QStringLiteral("/Talvesk.INI"),
                               "[Option]\r\nSplashLogo=1\r\nLogin=0\r\n"));
    const ScopedHook identity(SystemIdentity::SetHooks,
                              {[] { return QStringLiteral("bind-pc"); }, [] { return QStringLiteral("taro"); },
                               // an address of the documentation range, on no interface: the bind fails
                               [] { return QStringLiteral("192.0.2.7"); }, [] { return QStringList(); }});
    // A fresh instance with no other copy held in this test, so start-up gets as far as the bind.
    SingleInstance instance;
    EXPECT_EQ(StartUp(instance), StartUpResult::BindFailed)
        << UserEntries[0].IPAddress.toStdString() << ":" << UserEntries[0].LocalPort.toStdString();
    delete Existing<frmServer>();

    const QString program = QStringLiteral("/usr/bin/talvesk");
    // Port 1005 lies below 1024, where Linux asks for a right to bind, so the text ends with the
    // command that grants it to the given program path.
    const QString low = FailedBindText(QStringLiteral("192.168.0.5"), QStringLiteral("1005"),
                                       QStringLiteral("Permission denied"), program);
    EXPECT_TRUE(low.startsWith(QStringLiteral("ﾎﾟｰﾄ 1005 (192.168.0.5) を開けませんでした。\r\nPermission denied")))
        << low.toStdString();
    EXPECT_TRUE(low.endsWith(QStringLiteral("sudo setcap cap_net_bind_service=+ep /usr/bin/talvesk")))
        << low.toStdString();
    // The same text for port 2005 must leave the command out, and so must a port that is no
    // number, as with "x" below.
    const QString high = FailedBindText(QStringLiteral("10.0.0.5"), QStringLiteral("2005"),
                                        QStringLiteral("Address already in use"), program);
    EXPECT_FALSE(high.contains(QStringLiteral("setcap"))) << "no right is needed above 1023";
    EXPECT_FALSE(FailedBindText(QString(), QStringLiteral("x"), QStringLiteral("invalid port"), program)
                     .contains(QStringLiteral("setcap")));
}

TEST(StartUp, SendFolderIsNotReplacedByAFileOfThatName)
{
    ScopedProgramFolder folder;
    const QString send = folder.programFolder() + QStringLiteral("/Send");
    ASSERT_TRUE(writeFileBytes(send, "keep"));
    MakeSendFolder();
    // Comparing the bytes catches a file that was emptied as well as one swapped for a folder.
    EXPECT_EQ(readFileBytes(send), QByteArray("keep"));
}

TEST(StartUp, SplashShownWithHourglassAndClosedAgain)
{
    // Qt keeps override cursors on a stack. Starting from none makes the last cursor check mean
    // that CloseSplash took back exactly what ShowSplash had set.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    ShowSplash();
    Openning* splash = Existing<Openning>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Read now because the window is gone after CloseSplash and the raw pointer must not be used
    // then.
    const QPoint placed = splash->pos();

    // A QPointer turns null when its object is destroyed, so this tells a deleted window from a
    // hidden one. The deletion has to be done by the time CloseSplash returns.
    QPointer<Openning> guard(splash);
    CloseSplash();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(Existing<Openning>(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(placed, QPoint()) << "centred, not at the corner";
}

// Gives each test its own window, built without ShowSplash, so no override cursor has to be put
// back.
class SplashWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the window so that the substitutions are in place when the labels get their
        // fonts.
        InstallFontSubstitutions();
        splash = std::make_unique<Openning>();
    }
    // Finds a label by its object name. The result is null when there is none and belongs to the
    // window, so callers check it and do not delete it.
    QLabel* label(const char* name) { return splash->findChild<QLabel*>(QString::fromLatin1(name)); }
    std::unique_ptr<Openning> splash;
};

TEST_F(SplashWindow, FixedFramelessGreyWindowCentredOnTheScreen)
{
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Sizes are given in twips. At 15 twips to a pixel, 4335 by 1185 is 289 by 79 pixels.
    EXPECT_EQ(splash->size(), QSize(Twips::toPixelsX(4335), Twips::toPixelsY(1185)));
    // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
    EXPECT_EQ(splash->minimumSize(), splash->maximumSize());
    EXPECT_EQ(splash->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(splash->autoFillBackground());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The halving is done in twips and drops a remainder before going back to pixels: a screen
    // 1024 pixels wide at 15 twips each gives (15360 - 4335) / 2 = 5512. The screen's own corner
    // is added below, since a primary screen need not start at 0, 0.
    const int left = (Twips::fromPixelsX(screen.width()) - 4335) / 2;
    const int top = (Twips::fromPixelsY(screen.height()) - 1185) / 2;
    EXPECT_EQ(splash->pos(), screen.topLeft() + QPoint(Twips::toPixelsX(left), Twips::toPixelsY(top)));
}

TEST_F(SplashWindow, TwoEmbossedLines)
{
    // The order of rows matters: each light copy comes just before its dark line, and the loop
    // compares neighbours. The dark line sits 15 twips further right and 15 or 30 lower, which
    // gives the embossed look.
    const struct {
        const char* name;
        int left, top;
        const char* text;
        const char* family;
        double points;
        QColor color;
    } cases[] = {
        {"lblProductLight", 120, 195, "たるべすく 【くるりんぱ】", "ＭＳ Ｐ明朝", 14.25,
         QColor(224, 224, 224)},
        {"lblProduct", 135, 210, "たるべすく 【くるりんぱ】", "ＭＳ Ｐ明朝", 14.25, QColor(0, 0, 192)},
        {"lblEditionLight", 600, 525, "for Windows98/NT4.0    Ver1.3.4", "Times New Roman", 12,
         QColor(224, 224, 224)},
        {"lblEdition", 615, 555, "for Windows98/NT4.0    Ver1.3.4", "Times New Roman", 12,
         QApplication::palette().color(QPalette::WindowText)},
    };
    // The lines fit their frame in the metric-compatible faces only.
    ASSERT_TRUE(label("lblProduct") && label("lblEdition"));
    ASSERT_TRUE(ResolvesTo(label("lblProduct")->font(), QStringLiteral("IPAPMincho"), "fonts-ipafont"));
    ASSERT_TRUE(
        ResolvesTo(label("lblEdition")->font(), QStringLiteral("Liberation Serif"), "fonts-liberation2"));
    auto* frame = splash->findChild<QFrame*>(QStringLiteral("fraLogo"));
    ASSERT_NE(frame, nullptr);
    QLabel* previous = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* l = label(c.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->parentWidget(), frame);
        EXPECT_EQ(l->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
        EXPECT_EQ(l->pos(), QPoint(Twips::toPixelsX(c.left), Twips::toPixelsY(c.top)));
        // family() returns the name that was asked for, not the face used in its place; that is
        // why ResolvesTo is checked separately above.
        EXPECT_EQ(l->font().family(), QString::fromUtf8(c.family));
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), c.points);
        EXPECT_TRUE(l->font().bold());
        EXPECT_TRUE(l->font().italic());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), c.color);
        // The label's geometry is relative to the frame and the frame's to its own parent, so the
        // label is moved by the frame's position before the two are compared.
        EXPECT_TRUE(frame->geometry().contains(l->geometry().translated(frame->pos())))
            << "line runs out of the frame";
        if (previous && std::string(c.name).find("Light") == std::string::npos) {
            // The second copy lies above the light one.
            const QObjectList kids = frame->children();
            // Qt paints sibling widgets in child order, so a later index means on top.
            EXPECT_GT(kids.indexOf(l), kids.indexOf(previous));
        }
        previous = l;
    }
    // The boxes of the lines overlap: a filled one would hide part of the other line.
    for (const char* name : {"lblProductLight", "lblProduct", "lblEditionLight", "lblEdition"})
        EXPECT_FALSE(label(name)->autoFillBackground()) << name;
}

TEST_F(SplashWindow, TopmostOnAndOffWithoutMoving)
{
    splash->show();
    const QRect before = splash->geometry();
    // Changing window flags in Qt hides a visible window and can move it, so visibility and
    // geometry are checked after each switch.
    splash->SetTopmost(true);
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->geometry(), before);
    splash->SetTopmost(false);
    EXPECT_FALSE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->geometry(), before);
}

TEST_F(SplashWindow, Screenshot)
{
    splash->show();
    const QImage image = splash->grab().toImage();
    ASSERT_TRUE(image.save(artifactsFolder() + QStringLiteral("/splash.png")));
    // Samples the middle column six rows above the bottom, row 73 of 79, where the plain window
    // grey is expected.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 6), QColor(192, 192, 192));
}
