// The user directory on the real rows of a messenger, without a widget.
#include "messaging/UserDirectory.h"

#include "UserEntryFixture.h"
#include "core/TalveskB.h"
#include "messaging/Messenger.h"
#include "platform/Yield.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TalveskB;

namespace {

class UserDirectoryLogic : public ::testing::Test {
protected:
    void SetUp() override { UserEntries[0] = entry("Mypc", "me", "192.168.10.2", "1002", "/srv/drop/"); }
};

} // namespace

TEST_F(UserDirectoryLogic, TheDirectoryWorksOnRowsWithoutAWidget)
{
    // What a view would be asked for.
    struct CountingView : UserRowsView {
        int fits = 0; // FitColumns calls
        bool painting = true;
        bool IsSelected(int) const override { return false; }
        void SetSelected(int, bool) override {}
        QWidget* Owner() const override { return nullptr; }
        void PrepareFill() override {}
        void SetPainting(bool on) override { painting = on; }
        void FitColumns() override { ++fits; }
    } view;
    Messenger window;
    UserRows* rows = &window.Users();
    rows->SetView(&view);
    UserEntries.resize(1);
    UserEntries << entry("Pc01", "taro", "192.168.10.1", "1001", "") << entry("Pc02", "jiro", "", "1000", "");

    YieldCounter yields;
    FillUserList(&window);
    EXPECT_EQ(yields.count, 2) << "one yield per row";
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(rows->At(0).ComputerName, "Pc01");
    EXPECT_EQ(rows->At(1).No, "2");
    EXPECT_FALSE(rows->At(0).present);
    EXPECT_TRUE(view.painting) << "painting is back on after the fill";
    EXPECT_EQ(view.fits, 1);

    UpdateUser(&window, " pc02 ", "192.168.10.2#hanako#", true, "192.168.10.2");
    EXPECT_TRUE(rows->At(1).present);
    EXPECT_EQ(rows->At(1).UserName, "hanako");
    EXPECT_EQ(rows->At(1).LocalPort, "1002") << "a new address gives the port";
    EXPECT_EQ(entryTexts(2), (QStringList{"Pc02", "hanako", "192.168.10.2", "1002", ""}));

    UpdateUser(&window, "NEWPC", "192.168.10.9#saburo#", true, "192.168.10.9");
    ASSERT_EQ(rows->Count(), 3);
    EXPECT_EQ(rows->At(2).ComputerName, "Newpc");
    EXPECT_EQ(rows->At(2).No, "3");
    EXPECT_TRUE(rows->At(2).present);
    EXPECT_EQ(entryTexts(3), (QStringList{"Newpc", "saburo", "192.168.10.9", "1009", ""}));

    MarkAllUsersAbsent(&window);
    for (int r = 0; r < rows->Count(); ++r)
        EXPECT_FALSE(rows->At(r).present) << r;
}
