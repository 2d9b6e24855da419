/*
 * Feeds made-up host names, login names and addresses to SystemIdentity through hooks and checks
 * the rules it applies to them. Computer and user names are limited to 15 characters, and the
 * primary address comes from the route, then from the interfaces, then from loopback. Each set of
 * hooks is scoped to one case, and the last test runs without hooks on the values of the real
 * machine.
 */
#include "platform/SystemIdentity.h"
#include "platform/HostResolver.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(SystemIdentity, ComputerNameIsTheShortHostNameCutTo15)
{
    // Both the domain and the excess length go: workstation-0123456.lan loses .lan, and the 19
    // characters left shrink to the 15 of workstation-012. A name of exactly 15 characters stays
    // whole, and an empty one stays empty.
    const struct {
        const char* host;
        const char* computer;
    } cases[] = {
        {"taro-pc", "taro-pc"},
        {"taro-pc.example.com", "taro-pc"},
        {"workstation-0123456", "workstation-012"},
        {"workstation-0123456.lan", "workstation-012"},
        {"exactly15chars_", "exactly15chars_"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ScopedHook guard(SystemIdentity::SetHooks, {.hostName = [&] { return QString::fromLatin1(c.host); }});
        EXPECT_EQ(SystemIdentity::ComputerName(), QString::fromLatin1(c.computer)) << c.host;
        // HostName() applies neither cut and keeps the domain.
        EXPECT_EQ(SystemIdentity::HostName(), QString::fromLatin1(c.host));
    }
}

TEST(SystemIdentity, UserNameIsTheLoginNameCutTo15)
{
    {
        ScopedHook guard(SystemIdentity::SetHooks, {.passwdName = [] { return QStringLiteral("yamada"); }});
        EXPECT_EQ(SystemIdentity::UserName(), QStringLiteral("yamada"));
    }
    {
        ScopedHook guard(SystemIdentity::SetHooks,
                         {.passwdName = [] { return QStringLiteral("a-very-long-login-name"); }});
        EXPECT_EQ(SystemIdentity::UserName(), QStringLiteral("a-very-long-log"));
    }
    {
        const QByteArray saved = qgetenv("USER");
        qputenv("USER", "from-environment-x");
        // The limit holds for the environment value too: the 18 characters of from-environment-x
        // end as from-environmen.
        ScopedHook guard(SystemIdentity::SetHooks, {.passwdName = [] { return QString(); }});
        EXPECT_EQ(SystemIdentity::UserName(), QStringLiteral("from-environmen"))
            << "$USER when the database has none";
        qputenv("USER", saved);
    }
}

TEST(SystemIdentity, PrimaryAddressFallsBackInOrder)
{
    const struct {
        const char* route;
        QStringList interfaces;
        const char* primary;
    } cases[] = {
        {"192.168.1.5", {"10.0.0.1"}, "192.168.1.5"},
        {"", {"127.0.0.1", "10.0.0.7", "192.168.1.9"}, "10.0.0.7"},
        {"127.0.1.1", {"127.0.0.1", "172.16.0.2"}, "172.16.0.2"},
        {"", {"127.0.0.1"}, "127.0.0.1"},
        {"", {}, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        ScopedHook guard(SystemIdentity::SetHooks,
                         {.routeSource = [&] { return QString::fromLatin1(c.route); },
                          .interfaceIPv4 = [&] { return c.interfaces; }});
        EXPECT_EQ(SystemIdentity::PrimaryIPv4(), QString::fromLatin1(c.primary)) << c.route;
    }
}

TEST(SystemIdentity, RealSystemValuesKeepTheRules)
{
    // The exact values depend on the machine, so only length, form and non-emptiness can be
    // checked.
    const QString computer = SystemIdentity::ComputerName();
    EXPECT_LE(computer.size(), 15);
    EXPECT_FALSE(computer.contains(u'.'));
    EXPECT_LE(SystemIdentity::UserName().size(), 15);
    EXPECT_FALSE(SystemIdentity::UserName().isEmpty());
    // Picks the route's source address only; nothing is sent.
    EXPECT_TRUE(HostResolver::IsDottedIPv4(SystemIdentity::PrimaryIPv4()));
}
