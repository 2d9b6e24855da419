/*
 * Checks HostResolver with a hook in place of the real lookup, so no test depends on a network.
 * Dotted addresses and empty names are answered directly, other names go to the hook, and its
 * answer is accepted only if it is an address and arrives in time. Failure of either kind gives an
 * empty string.
 */
#include "platform/HostResolver.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

TEST(HostResolver, DottedAddressesNeedNoLookup)
{
    // Counts hook calls, since a correct result alone would not show that the lookup was skipped.
    int lookups = 0;
    const ScopedHook lookup(HostResolver::SetLookupHook, [&](const QString&) {
        ++lookups;
        return QStringLiteral("10.9.9.9");
    });
    EXPECT_EQ(HostResolver::LookupIPv4(QStringLiteral("192.168.1.5")), QStringLiteral("192.168.1.5"));
    EXPECT_EQ(HostResolver::LookupIPv4(QString()), QString());
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(HostResolver::LookupIPv4(QStringLiteral("taro-pc")), QStringLiteral("10.9.9.9"));
    EXPECT_EQ(lookups, 1);
}

TEST(HostResolver, DottedIPv4)
{
    for (const char* yes : {"127.0.0.1", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(HostResolver::IsDottedIPv4(QString::fromLatin1(yes))) << yes;
    for (const char* no :
         {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", " 1.2.3.4", "1.2.3.4 ", "taro-pc", "1.2.3.x"})
        EXPECT_FALSE(HostResolver::IsDottedIPv4(QString::fromLatin1(no))) << no;
    // The first digit is full-width, a Unicode digit but not an ASCII one.
    EXPECT_FALSE(HostResolver::IsDottedIPv4(QStringLiteral("１.2.3.4")));
    // The length 9 takes in the NUL and the `x` behind it, so a check that stopped at the NUL
    // would wrongly pass.
    EXPECT_FALSE(HostResolver::IsDottedIPv4(QString::fromUtf16(u"1.2.3.4\0x", 9)));
}

TEST(HostResolver, AHungLookupEndsAtTheBound)
{
    // The resolver answers only after the caller has given up; the caller must not wait for it.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
    };
    // Shared with the hook, because the abandoned lookup may still be using the gate after this
    // test has returned.
    auto gate = std::make_shared<Gate>();
    const ScopedHook lookup(HostResolver::SetLookupHook, [gate](const QString&) {
        std::unique_lock lock(gate->mutex);
        gate->cv.wait(lock, [&] { return gate->open; });
        return QStringLiteral("10.1.1.1");
    });
    EXPECT_EQ(HostResolver::LookupIPv4(QStringLiteral("slow-pc"), 50), QString());
    {
        std::lock_guard lock(gate->mutex);
        // Lets the stuck lookup finish instead of waiting forever.
        gate->open = true;
    }
    gate->cv.notify_all();
}

TEST(HostResolver, ResolverAnswersThatAreNoAddressAreDropped)
{
    const ScopedHook lookup(HostResolver::SetLookupHook,
                            [](const QString&) { return QStringLiteral("not an address"); });
    EXPECT_EQ(HostResolver::LookupIPv4(QStringLiteral("odd-pc")), QString());
}
