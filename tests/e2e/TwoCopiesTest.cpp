// Two real copies on two hosts: each announces its start to the other with the exact bytes of the
// wire format, from its own address and port; SIGTERM makes each announce its end and save its
// settings, which still hold the other station.
#include "support/ProcessChecks.h"
#include "support/RunningCopy.h"
#include "support/ScopedFd.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QByteArrayList>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int WaitMs = 10000;

// The login name the way the program reads it.
QByteArray loginName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? QByteArray(pw->pw_name).left(15) : qgetenv("USER").left(15);
}

// One datagram as it must appear on the wire: five fields joined by CR, nothing after the last.
QByteArray wire(const QByteArray& user, const QByteArray& computer15, const QByteArray& recipients,
                const QByteArray& body)
{
    return user + '\r' + computer15 + '\r' + recipients + '\r' + ' ' + '\r' + body;
}

bool isDecimal(const QByteArray& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok && !text.isEmpty() && text.trimmed() == text;
}

// The five user sections as a table: per key, UserName, ComputerName, IPAddress, LocalPort, AddFolderName.
struct UserRow {
    const char* key;
    QByteArray user, computer, ip, port, folder;
};
const char* const UserSections[] = {"UserName", "ComputerName", "IPAddress", "LocalPort", "AddFolderName"};

QByteArray userSectionsIni(const QVector<UserRow>& rows)
{
    QByteArray out;
    for (int s = 0; s < 5; ++s) {
        out += QByteArray("[") + UserSections[s] + "]\r\n";
        for (const UserRow& r : rows) {
            const QByteArray values[] = {r.user, r.computer, r.ip, r.port, r.folder};
            if (!values[s].isEmpty())
                out += QByteArray(r.key) + '=' + values[s] + "\r\n";
        }
    }
    return out;
}

struct Station {
    int host;
    QString hostName;           // the host name its UTS namespace gets
    QByteArray ini;             // its settings file before the start
    QByteArray userField;       // field 1 of its datagrams
    QByteArray computerField;   // field 2: upper case, padded to 15
    QByteArray recipientField;  // the other station's row text
    QByteArray loginPayload;    // after "##LOGIN ##"
    QVector<UserRow> savedRows; // the user sections after its shut-down
};

} // namespace

TEST(TwoCopies, AnnounceStartAndEndToEachOtherAndKeepEachOther)
{
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString();

    const QByteArray login = loginName();
    ASSERT_FALSE(login.isEmpty());
    const QByteArray hanako = "\x89\xD4\x8E\x71"; // 花子 in CP932
    const QByteArray dropFolder =
        "\\\\TARO-PC\\\x83\x5C\x83\x74\x83\x67"; // \\TARO-PC\ソフト, 0x5C trail byte
    const QByteArray option = "[Option]\r\nSplashLogo=1\r\nLogin=1\r\n";

    // Host 0 last ran at another address: its own entries are rewritten from the system (login name,
    // proper-case short host name, new address and port), its drop folder stays.
    // Host 1 matches its stored entries, which it keeps as they are, its stored user name included.
    const QVector<UserRow> taroBefore = {{"000", "olduser", "Taro-pc", "192.0.2.99", "1099", dropFolder},
                                         {"001", "olduser", "Taro-pc", "192.0.2.99", "1099", dropFolder},
                                         {"002", hanako, "Hanako", "192.0.2.12", "1012", ""}};
    const QVector<UserRow> taroAfter = {{"000", login, "Taro-pc", "192.0.2.11", "1011", dropFolder},
                                        {"001", login, "Taro-pc", "192.0.2.11", "1011", dropFolder},
                                        {"002", hanako, "Hanako", "192.0.2.12", "1012", ""}};
    const QVector<UserRow> hanakoRows = {{"000", hanako, "Hanako", "192.0.2.12", "1012", ""},
                                         {"001", hanako, "Hanako", "192.0.2.12", "1012", ""},
                                         {"002", login, "Taro-pc", "192.0.2.11", "1011", ""}};
    // Taro's start notice, from the address it claims, gives Hanako's row of Taro its drop folder.
    QVector<UserRow> hanakoAfter = hanakoRows;
    hanakoAfter[2].folder = dropFolder;
    const Station stations[2] = {
        {0, QStringLiteral("TARO-PC.example.test"), option + userSectionsIni(taroBefore), login,
         "TARO-PC        ", "Hanako", "192.0.2.11#" + login + '#' + dropFolder, taroAfter},
        {1, QStringLiteral("hanako"), option + userSectionsIni(hanakoRows), hanako, "HANAKO         ",
         "Taro-pc", "192.0.2.12#" + hanako + '#', hanakoAfter},
    };

    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    ScopedFd sniffers[2];
    for (int h = 0; h < 2; ++h) {
        sniffers[h].reset(net.packetSniffer(h));
        ASSERT_GE(sniffers[h].fd, 0);
    }

    // The datagram with the marker that a station sends to the other's port, as the other's host sees it.
    const auto awaitNotice = [&](const Station& s, const QByteArray& marker, SniffedDatagram* seen) {
        const int other = 1 - s.host;
        const QString to = net.address(other);
        const quint16 toPort = quint16(1011 + other);
        return sniffUdp(sniffers[other].fd, WaitMs, seen, [&](const SniffedDatagram& d) {
            return d.to == to && d.toPort == toPort && d.payload.contains(marker);
        });
    };

    // Hanako starts first and has sent its start notice, so it is listening when Taro announces itself;
    // Taro learns of Hanako from Hanako's answer.
    RunningCopy copies[2] = {{net, 0, stations[0].hostName}, {net, 1, stations[1].hostName}};
    for (const int host : {1, 0}) {
        const Station& s = stations[host];
        SCOPED_TRACE(s.hostName.toStdString());
        ASSERT_TRUE(copies[s.host].start(s.ini)) << "copy " << s.host;

        SniffedDatagram seen;
        ASSERT_TRUE(awaitNotice(s, "##LOGIN ##", &seen)) << "no start notice within " << WaitMs << " ms";
        EXPECT_EQ(seen.payload.toStdString(),
                  wire(s.userField, s.computerField, s.recipientField, "##LOGIN ##" + s.loginPayload)
                      .toStdString());
        EXPECT_EQ(seen.from, net.address(s.host));
        EXPECT_EQ(seen.fromPort, 1011 + s.host) << "not sent from the own bound port";
    }

    for (const Station& s : stations) {
        SCOPED_TRACE(s.hostName.toStdString());
        // SIGTERM ends the copy with exit code 0; the sniffer keeps what it sent on the way.
        ASSERT_TRUE(copies[s.host].stop(WaitMs));

        SniffedDatagram seen;
        ASSERT_TRUE(awaitNotice(s, "##LOGOUT##", &seen)) << "no stop notice within " << WaitMs << " ms";
        EXPECT_EQ(seen.payload.toStdString(),
                  wire(s.userField, s.computerField, s.recipientField, "##LOGOUT##").toStdString());
        EXPECT_EQ(seen.from, net.address(s.host));
        EXPECT_EQ(seen.fromPort, 1011 + s.host);

        IniSections ini;
        QString why;
        ASSERT_TRUE(parseIni(readFileBytes(copies[s.host].iniPath()), &ini, &why)) << why.toStdString();
        for (int section = 0; section < 5; ++section) {
            const auto& keys = ini.value(QByteArray(UserSections[section]).toUpper());
            for (const UserRow& r : s.savedRows) {
                const QByteArray values[] = {r.user, r.computer, r.ip, r.port, r.folder};
                if (values[section].isEmpty())
                    EXPECT_FALSE(keys.contains(r.key)) << UserSections[section] << ' ' << r.key;
                else
                    EXPECT_EQ(keys.value(r.key), values[section]) << UserSections[section] << ' ' << r.key;
            }
            EXPECT_FALSE(keys.contains("003")) << UserSections[section];
        }
        const auto& view = ini.value("VIEW");
        for (const char* key : {"MAINTOP", "MAINLEFT", "MAINHEIGHT", "MAINWIDTH"})
            EXPECT_TRUE(isDecimal(view.value(key))) << "View " << key << '=' << view.value(key).toStdString();
        EXPECT_GT(view.value("MAINWIDTH").toInt(), 0);
        EXPECT_GT(view.value("MAINHEIGHT").toInt(), 0);
        EXPECT_EQ(ini.value("OPTION").value("LOGIN"), QByteArray("1"));
    }
}
