/*
 * Checks that numeric help commands drive one shared help window and that its contents tree,
 * document view and search box stay in step. The command mapping is tested on its own, without a
 * window; the other tests open the window through HelpWindow::Run, look it up with
 * Existing<HelpWindow>() and then read or click its widgets directly. The window outlives the call
 * that opened it, so the fixture removes it after each test to keep the next one from starting
 * with a used window.
 */
#include "core/HelpWindow.h"
#include "core/TalveskB.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // After the quit test the window is already gone, so Existing returns null here and the
        // delete does nothing.
        delete Existing<HelpWindow>();
        Release<HelpWindow>();
    }
    const QString helpFile = QStringLiteral("/home/u/.local/share/Talvesk/TALVESK.HLP");
};

} // namespace

TEST(HelpWindowCommands, CommandsMapOntoContentsSearchAndQuit)
{
    using C = HelpWindow::Command;
    struct Case {
        quint32 command;
        C action;
    };
    // The None rows include close neighbours of mapped values, such as 0xA between 0x9 and 0xB, so
    // a mapping by range instead of by exact value fails.
    const QList<Case> cases = {
        {0x1, C::Contents}, {0x3, C::Contents}, {0x4, C::Contents}, {0x8, C::Contents}, {0x9, C::Contents},
        {0xB, C::Contents}, {0x101, C::Search}, {0x105, C::Search}, {0x201, C::Search}, {0x2, C::Quit},
        {0x0, C::None},     {0x5, C::None},     {0xA, C::None},     {0xC, C::None},     {0x102, C::None},
        {0x203, C::None},   {0x8000, C::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpWindow::CommandFor(c.command), c.action) << std::hex << c.command;
}

TEST_F(HelpWindowTest, OpensAtItsContents)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    HelpWindow::Run(&owner, helpFile, 11);
    HelpWindow* window = Existing<HelpWindow>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("たるべすく ヘルプ"));
    EXPECT_EQ(window->txtHelp->source(), HelpWindow::DocumentUrl());
    EXPECT_EQ(window->txtHelp->verticalScrollBar()->value(), 0);
    ASSERT_GT(window->lstContents->topLevelItemCount(), 0);
    EXPECT_FALSE(window->lstContents->findItems(QStringLiteral("目次"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(window->lstContents->currentItem(), window->lstContents->topLevelItem(0));
    ASSERT_TRUE(window->grab().save(artifactsFolder() + QStringLiteral("/help.png")));

    // A second help command reuses the window.
    HelpWindow::Run(&owner, helpFile, 3);
    EXPECT_EQ(Existing<HelpWindow>(), window);
}

TEST_F(HelpWindowTest, ContentsEntryGoesToItsHeading)
{
    HelpWindow::Run(nullptr, helpFile, 11);
    HelpWindow* window = Existing<HelpWindow>();
    ASSERT_NE(window, nullptr);
    QTreeWidgetItem* last = window->lstContents->topLevelItem(window->lstContents->topLevelItemCount() - 1);
    ASSERT_NE(last, nullptr);
    const QRect rect = window->lstContents->visualItemRect(last);
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the tree itself.
    QTest::mouseClick(window->lstContents->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(window->txtHelp->textCursor().block().text(), last->text(0));
}

TEST_F(HelpWindowTest, SearchFindsTheKeyAndQuitClosesTheWindow)
{
    HelpWindow::Run(nullptr, helpFile, 0x105);
    HelpWindow* window = Existing<HelpWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->txtSearch->text().isEmpty());

    window->SearchKey(QStringLiteral("たるべすく"));
    EXPECT_EQ(window->txtHelp->textCursor().selectedText(), QStringLiteral("たるべすく"));
    // The cursor position tells which hit is selected; the selected text is the same at each hit.
    const int first = window->txtHelp->textCursor().position();
    // Enter in the search box goes on to the next place, and round to the first again.
    QTest::keyClick(window->txtSearch, Qt::Key_Return);
    EXPECT_NE(window->txtHelp->textCursor().position(), first);
    // The bound turns a search that never comes round into a failure below instead of an endless
    // loop.
    for (int i = 0; i < 1000 && window->txtHelp->textCursor().position() != first; ++i)
        QTest::keyClick(window->txtSearch, Qt::Key_Return);
    EXPECT_EQ(window->txtHelp->textCursor().position(), first);

    // The quit command closes the window even when another help file is named with it.
    HelpWindow::Run(nullptr, QStringLiteral("/anything/else.hlp"), 2);
    EXPECT_FALSE(window->isVisible());
    // Deferred deletion waits for an event loop, which the test does not run here, so it is
    // carried out by hand before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Existing<HelpWindow>(), nullptr);
}

TEST_F(HelpWindowTest, ContentsListStillWorksAfterALinkInTheDocument)
{
    HelpWindow::Run(nullptr, helpFile, 11);
    HelpWindow* window = Existing<HelpWindow>();
    ASSERT_NE(window, nullptr);
    QTreeWidgetItem* last = window->lstContents->topLevelItem(window->lstContents->topLevelItemCount() - 1);
    ASSERT_NE(last, nullptr);
    const QString heading = last->text(0);

    // A contents link of the document, as a click on it follows it.
    QUrl link = HelpWindow::DocumentUrl();
    // Only the fragment differs from DocumentUrl(), so the same document is shown under a source
    // that no longer compares equal to it.
    link.setFragment(QStringLiteral("about"));
    window->txtHelp->setSource(link);
    ASSERT_EQ(window->txtHelp->source(), link);

    // The list is not rebuilt under the click, and its entry still leads to its heading.
    const QRect rect = window->lstContents->visualItemRect(last);
    QTest::mouseClick(window->lstContents->viewport(), Qt::LeftButton, {}, rect.center());
    // Comparing the item pointer rather than its text reveals a rebuild, which would create new
    // items with equal texts.
    EXPECT_EQ(window->lstContents->topLevelItem(window->lstContents->topLevelItemCount() - 1), last);
    EXPECT_EQ(window->txtHelp->textCursor().block().text(), heading);

    // The contents command goes back to the top without loading the document again.
    window->ShowContents();
    EXPECT_EQ(window->lstContents->topLevelItem(window->lstContents->topLevelItemCount() - 1), last);
    EXPECT_EQ(window->txtHelp->verticalScrollBar()->value(), 0);
}
