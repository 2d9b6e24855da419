#include "platform/ProgressWindow.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

QDialog* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Feeds the window as waiting work does, for ms milliseconds.
void feed(Progress::Window& window, const Progress::Counts& counts, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        window.update(counts);
        window.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Progress::Counts someCounts()
{
    Progress::Counts counts;
    counts.filesDone = 3;
    counts.bytesDone = 2048;
    counts.current = QStringLiteral("/home/user/送信/file.txt");
    return counts;
}

} // namespace

// Quick work shows nothing; after half a second the window shows over its owner, modal, with the counts
// and the name; it goes with the work.
TEST(ProgressWindow, ShowsOverItsOwnerOnlyForLongWork)
{
    QWidget owner;
    owner.show();
    auto window = ProgressWindow::Make(&owner, QStringLiteral("ｺﾋﾟｰしています"));
    feed(*window, someCounts(), Progress::ShowAfterMs - 200);
    EXPECT_EQ(shownWindow(), nullptr);
    feed(*window, someCounts(), 300);
    QDialog* dialog = shownWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ｺﾋﾟｰしています"));
    EXPECT_EQ(dialog->findChild<QLabel*>("lblCounts")->text(), QStringLiteral("3 個のﾌｧｲﾙ  2.0 KB"));
    EXPECT_TRUE(dialog->findChild<QLabel*>("lblName")->text().endsWith(QStringLiteral("file.txt")));
    EXPECT_FALSE(window->cancelled());
    EXPECT_EQ(window->counts().filesDone, 3);
    dialog->grab().save(artifactsFolder() + QStringLiteral("/progress-window.png"));
    window.reset();
    EXPECT_EQ(shownWindow(), nullptr);
}

TEST(ProgressWindow, CountsTexts)
{
    Progress::Counts c;
    EXPECT_EQ(ProgressWindow::CountsText(c), QStringLiteral("0 個のﾌｧｲﾙ  0 ﾊﾞｲﾄ"));
    c.filesDone = 2;
    c.filesTotal = 10;
    c.bytesDone = 15 * 1024 * 1024;
    c.bytesTotal = qint64(3) * 1024 * 1024 * 1024;
    EXPECT_EQ(ProgressWindow::CountsText(c), QStringLiteral("2 / 10 個のﾌｧｲﾙ  15 MB / 3.0 GB"));
}

// Cancel, Escape and the window manager's close each ask the work to stop; the window stays until the
// work ends.
TEST(ProgressWindow, CancelEscapeAndCloseAskToStop)
{
    QWidget owner;
    owner.show();
    const std::function<void(QDialog*)> asks[] = {
        [](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton); },
        [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](QDialog* d) { d->close(); },
    };
    for (const auto& ask : asks) {
        auto window = ProgressWindow::Make(&owner, QStringLiteral("削除しています"));
        feed(*window, someCounts(), Progress::ShowAfterMs + 100);
        QDialog* dialog = shownWindow();
        ASSERT_NE(dialog, nullptr);
        ask(dialog);
        feed(*window, someCounts(), 60);
        EXPECT_TRUE(window->cancelled());
        EXPECT_EQ(shownWindow(), dialog);
        EXPECT_EQ(dialog->findChild<QLabel*>("lblCounts")->text(), QStringLiteral("中止しています..."));
        EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdCancel")->isEnabled());
    }
}

// While the work waits, the window paints and takes its Cancel, and nothing else runs: no timer fires and
// no socket is read until the work is over.
TEST(ProgressWindow, WhileItShowsNoTimerOrSocketRuns)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    bool read = false, fired = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char c;
        (void)::read(fds[0], &c, 1);
        read = true;
    });
    QTimer::singleShot(1, [&] { fired = true; });
    {
        auto window = ProgressWindow::Make(nullptr, QStringLiteral("ｺﾋﾟｰしています"));
        feed(*window, someCounts(), Progress::ShowAfterMs + 300);
        ASSERT_NE(shownWindow(), nullptr);
        EXPECT_FALSE(fired);
        EXPECT_FALSE(read);
    }
    QTest::qWait(50);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(read);
    ::close(fds[0]);
    ::close(fds[1]);
}
