/*
 * Feeds one table of texts to WholeNumberIsZero and, through the shared Reflesh, to RefreshWanted,
 * which must give the opposite answer.
 */
#include "core/StartUpSteps.h"
#include "core/NumberText.h"
#include "core/TalveskB.h"

#include <gtest/gtest.h>

using namespace TalveskB;

TEST(StartUpSteps, WholeNumberSwitches)
{
    struct Case {
        const char* text;
        bool zero;
    };
    // Fractions are rounded first: 0.4 counts as zero, 0.6 does not. Empty or unreadable text is
    // not zero either.
    const Case cases[] = {{"0", true},    {" 0 ", true}, {"0.4", true},  {"-0.2", true}, {"1", false},
                          {"0.6", false}, {"", false},   {"abc", false}, {"0x", false},  {"2", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(WholeNumberIsZero(QString::fromLatin1(c.text)), c.zero) << c.text;
        Reflesh = QString::fromLatin1(c.text);
        EXPECT_EQ(RefreshWanted(), !c.zero) << c.text;
    }
}
