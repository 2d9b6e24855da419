/*
 * Checks that LeadingNumber reads the number a text begins with, and gives 0 when it begins with
 * none.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

using TalveskB::LeadingNumber;

TEST(LeadingNumber, NumberAtTheStartOfTheText)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1", 1},      {"0", 0},      {"", 0},       {"abc", 0},      {"2x", 2},    {" 1", 1},
        {"-3", -3},    {"+4", 4},     {"1.5", 1.5},  {".5", 0.5},     {"7.", 7},    {"-", 0},
        {".", 0},      {"x1", 0},     {"12 34", 12}, {"0.5abc", 0.5}, {"００1", 0}, {"65536", 65536},
        {"1e3", 1000}, {"2E-1", 0.2}, {"2e", 2},     {"3e+x", 3},     {"e5", 0},
    };
    // An exponent counts only with digits: "2E-1" gives 0.2, but "2e" stops at 2.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}
