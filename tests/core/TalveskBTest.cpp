/*
 * Checks the shared program state and the text helpers. The slot tests take and free entries in
 * ReceiveSlots and ReceiveForms, two arrays that grow together. The state tests change values
 * through their global names and expect a reset to restore them. Because this state outlives a
 * test, the slot tests reset it first and free their windows at the end.
 */
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "support/TestEnv.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace TalveskB;

namespace {
QWidget* newWindow() { return new QWidget; }
} // namespace

// The arrays keep one empty element at the end, so three windows make four elements. The lowest
// free index is taken first: after slot 1 is freed it is reused, and only the next request takes 3
// and adds a new empty end.
TEST(ReceiveSlots, TakeFreeAndGrow)
{
    ResetSharedState();
    EXPECT_EQ(TakeReceiveSlot(newWindow), 0);
    EXPECT_EQ(TakeReceiveSlot(newWindow), 1);
    EXPECT_EQ(TakeReceiveSlot(newWindow), 2);
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", "2", ""}));
    ASSERT_EQ(ReceiveForms.size(), 4);

    FreeReceiveSlot(1);
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "", "2", ""}));
    EXPECT_TRUE(ReceiveForms[1].isNull());

    EXPECT_EQ(TakeReceiveSlot(newWindow), 1);
    EXPECT_EQ(ReceiveSlots.size(), 4) << "reusing a freed slot does not grow the arrays";
    EXPECT_EQ(TakeReceiveSlot(newWindow), 3);
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", "2", "3", ""}));
    EXPECT_EQ(ReceiveForms.size(), 5);
    for (int i = 0; i < 4; ++i)
        FreeReceiveSlot(i);
}

TEST(ReceiveSlots, AtMostOneHundredWindows)
{
    ResetSharedState();
    for (int i = 0; i < MaxReceiveSlots; ++i)
        ASSERT_EQ(TakeReceiveSlot(newWindow), i);
    EXPECT_EQ(TakeReceiveSlot(newWindow), -1);
    // The count includes the empty last element, which stays unused once the limit is reached.
    EXPECT_EQ(ReceiveSlots.size(), MaxReceiveSlots + 1) << "a refused slot leaves the arrays as they were";
    FreeReceiveSlot(42);
    EXPECT_EQ(TakeReceiveSlot(newWindow), 42);
    for (int i = 0; i < MaxReceiveSlots; ++i)
        FreeReceiveSlot(i);
}

TEST(SharedState, ResetLeavesOneElementEach)
{
    UserEntries = QVector<UserEntry>(5);
    LastSender = "X";
    ModemFree = false;
    MainPlaced = true;
    ResetSharedState();
    EXPECT_EQ(UserEntries.size(), 1);
    EXPECT_EQ(UserUBound(), 0);
    EXPECT_EQ(ReceiveSlots.size(), 1);
    EXPECT_TRUE(LastSender.isEmpty());
    EXPECT_TRUE(ModemFree);
    EXPECT_FALSE(MainPlaced);
}

TEST(SharedState, ResetStateIsAStartWithoutASettingsFile)
{
    ScopedProgramFolder folder;
    ResetState();
    LoadSettings();
    // A full copy taken after loading without a settings file, used as the yardstick for the reset
    // below.
    const SharedState fresh = Shared;

    EXPECT_EQ(&Log, &Shared.Log) << "the names reach the one object";
    Log = "1";
    NoStayText.clear();
    FrameWidth = 7;
    UserEntries.resize(3);
    ReceiveSlots << "0";
    DialogOk = PopUpShowing = SearchStop = true;
    AddFileWidth = 400;
    UnlhaVersion = "#1.00";
    ArchiveFileName = "a.lzh";
    // Makes sure the changes above are visible to the comparison. Otherwise the equality after the
    // reset would prove nothing.
    ASSERT_FALSE(Shared == fresh);

    ResetState();
    EXPECT_TRUE(Shared == fresh);
    EXPECT_EQ(FrameWidth, 2775);
    EXPECT_EQ(QuoteString, "> ");
}

TEST(TextHelpers, BlanksOnlyAndAsciiCase)
{
    struct Case {
        QString in, trim, upper, proper;
    };
    // Only blanks are trimmed and only ASCII letters change case. ProperCase starts a word at the
    // beginning or after a blank, so TARO-PC becomes Taro-pc, and an x after a tab stays small.
    const Case cases[] = {
        {"  a b  ", "a b", "  A B  ", "  A B  "},
        {"\tx\t", "\tx\t", "\tX\t", "\tx\t"},
        {"TARO-PC", "TARO-PC", "TARO-PC", "Taro-pc"},
        {"taro pc  two", "taro pc  two", "TARO PC  TWO", "Taro Pc  Two"},
        {QString::fromUtf8("ｆｕｌｌ é"), QString::fromUtf8("ｆｕｌｌ é"), QString::fromUtf8("ｆｕｌｌ é"),
         QString::fromUtf8("ｆｕｌｌ é")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.trim) << c.in.toStdString();
        EXPECT_EQ(UCase(c.in), c.upper) << c.in.toStdString();
        EXPECT_EQ(ProperCase(c.in), c.proper) << c.in.toStdString();
    }
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("   "));
    EXPECT_FALSE(IsBlank(" \t "));
}

TEST(TextHelpers, WidgetBoundaryKeepsCrLf)
{
    // A lone CR also becomes LF, so only text whose breaks are all CRLF survives the round trip
    // unchanged.
    EXPECT_EQ(ToWidgetText("a\r\nb\rc"), "a\nb\nc");
    EXPECT_EQ(FromWidgetText("a\nb"), "a\r\nb");
    EXPECT_EQ(FromWidgetText(ToWidgetText("x\r\ny\r\n")), "x\r\ny\r\n");
}
