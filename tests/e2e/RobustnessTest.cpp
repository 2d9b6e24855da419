// A real copy under hostile traffic and damaged settings: a flood of mixed datagrams, a table of bad
// datagrams, and settings files that are truncated, binary or very large. After each case the copy must
// still run and answer, keep its memory bounded, write nothing outside its own folder and save settings
// that load again. A short conversation shows the answers a peer gets.
#include "platform/AnsiCodec.h"
#include "support/FloodDatagrams.h"
#include "support/PeerSocket.h"
#include "support/ProcessChecks.h"
#include "support/RunningCopy.h"
#include "support/TestEnv.h"
#include "support/TestNetwork.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

constexpr int WaitMs = 10000;
constexpr quint16 CopyPort = 1011; // host 0, 192.0.2.11
constexpr quint16 PeerPort = 1012; // host 1, 192.0.2.12
const QByteArray Ack = "##OK    ##";
const QByteArray LoginAnswer = "@@LOGIN @@";

QByteArray wire(const QByteArray& user, const QByteArray& computer, const QByteArray& recipients,
                const QByteArray& attachments, const QByteArray& body)
{
    return user + '\r' + computer + '\r' + recipients + '\r' + attachments + '\r' + body;
}
// A datagram from the peer station HANAKO on host 1.
QByteArray fromPeer(const QByteArray& body, const QByteArray& attachments = " ")
{
    return wire("hanako", "HANAKO         ", "Taro(TARO)", attachments, body);
}
const QByteArray PeerLogin = fromPeer("##LOGIN ##192.0.2.12#hanako#");

// Resident memory of a process in kB, or -1.
qint64 vmRssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Every file and folder under root with its size and modification time, except what lies under skip.
QMap<QString, QString> listing(const QString& root, const QString& skip = {})
{
    QMap<QString, QString> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!skip.isEmpty() && (path == skip || path.startsWith(skip + u'/')))
            continue;
        const QFileInfo fi = it.fileInfo();
        out.insert(path.mid(root.size()), QString::number(fi.size()) + u' ' +
                                              QString::number(fi.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// One copy on host 0 and the peer HANAKO's socket on host 1. The copy's folder tree:
// <home>/Talvesk (program folder), <home>/drop (its drop folder), <home>/outside (must stay as it is).
class Station {
public:
    explicit Station(TestNetwork& net)
        : m_copy(net, 0, QStringLiteral("taro")), m_peer(net, 1, PeerPort, net.address(0), CopyPort)
    {}

    QString home() const { return m_copy.home(); }
    QString programFolder() const { return m_copy.programFolder(); }
    QString iniPath() const { return m_copy.iniPath(); }
    QString dropFolder() const { return home() + QStringLiteral("/drop/"); }
    QProcess* process() const { return m_copy.process(); }
    bool running() const { return m_copy.running(); }

    // Writes the settings file and the surrounding folders, then starts the copy and waits until it
    // handles SIGTERM and answers a start notice from the peer.
    ::testing::AssertionResult start(const QByteArray& ini, qint64* readyMs = nullptr)
    {
        m_logOn = ini.contains("\r\nLog=1\r\n");
        if (!QDir().mkpath(dropFolder()) ||
            !writeFileBytes(dropFolder() + QStringLiteral("ok.txt"), "kept") ||
            !writeFileBytes(home() + QStringLiteral("/outside/x"), "kept") ||
            !writeFileBytes(home() + QStringLiteral("/outside/y"), "kept"))
            return ::testing::AssertionFailure() << "cannot write the folders";
        m_before = listing(home(), programFolder());
        m_programNamesBefore = names(programFolder());
        if (!m_peer.open())
            return ::testing::AssertionFailure() << "no peer socket";

        QElapsedTimer clock;
        clock.start();
        if (::testing::AssertionResult started = m_copy.start(ini); !started)
            return started;
        // The copy is bound and handling datagrams once it answers a start notice.
        if (!m_peer.sendUntilAnswered(PeerLogin, LoginAnswer, 3 * WaitMs, 500) || !running())
            return ::testing::AssertionFailure()
                   << "no answer to a start notice within " << 3 * WaitMs << " ms";
        if (readyMs)
            *readyMs = clock.elapsed();
        m_peer.drain(300);
        return ::testing::AssertionSuccess();
    }

    // Waits for a datagram to the peer whose body holds the marker; the others are passed over.
    bool awaitReply(const QByteArray& marker, int timeoutMs, QByteArray* seen = nullptr)
    {
        return m_peer.awaitReply(marker, timeoutMs, seen);
    }

    // Reads datagrams until none came for quietMs (at most 30 s); returns how many.
    int drain(int quietMs) { return m_peer.drain(quietMs); }

    bool send(const QByteArray& datagram) { return m_peer.send(datagram); }

    // An ordinary message from the peer is acknowledged: the copy has handled everything sent before it.
    ::testing::AssertionResult stillAcknowledges()
    {
        if (!running())
            return ::testing::AssertionFailure() << "the copy is not running";
        for (int attempt = 0; attempt < 3; ++attempt) {
            send(fromPeer("probe"));
            if (awaitReply(Ack, WaitMs / 2))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no acknowledgement of an ordinary message";
    }

    // SIGTERM; the copy must end with exit code 0 and write nothing outside its program folder.
    ::testing::AssertionResult stop(int timeoutMs = WaitMs, qint64* tookMs = nullptr)
    {
        if (::testing::AssertionResult stopped = m_copy.stop(timeoutMs, tookMs); !stopped)
            return stopped;
        const auto after = listing(home(), programFolder());
        if (after != m_before) {
            QStringList changed;
            for (auto it = after.begin(); it != after.end(); ++it)
                if (m_before.value(it.key()) != it.value())
                    changed << it.key();
            for (auto it = m_before.begin(); it != m_before.end(); ++it)
                if (!after.contains(it.key()))
                    changed << it.key() + QStringLiteral(" (gone)");
            return ::testing::AssertionFailure()
                   << "changed outside the program folder: " << changed.join(u' ').toStdString();
        }
        QStringList added;
        for (const QString& n : names(programFolder()))
            if (!m_programNamesBefore.contains(n) && n != QLatin1String("Talvesk.INI") &&
                n != QLatin1String("Talvesk.lock") && n != QLatin1String("Send") &&
                !(n == QLatin1String("Log") && m_logOn))
                added << n;
        if (!added.isEmpty())
            return ::testing::AssertionFailure()
                   << "unexpected in the program folder: " << added.join(u' ').toStdString();
        return ::testing::AssertionSuccess();
    }

    // Frees the peer's port for another station.
    void closePeer() { m_peer.close(); }

private:
    RunningCopy m_copy;
    PeerSocket m_peer;
    bool m_logOn = false; // the traffic log may add the folder Log
    QMap<QString, QString> m_before;
    QStringList m_programNamesBefore;
};

QByteArray options(const QByteArray& receiveDialog)
{
    return "[Option]\r\nSplashLogo=1\r\nLogin=1\r\nLog=0\r\nSendCheck=0\r\nReceiveDialog=" + receiveDialog +
           "\r\n";
}

// Own rows 000/001 at 192.0.2.11, HANAKO at 192.0.2.12, JIRO at 192.0.2.13; the own drop folder given.
QByteArray users(const QByteArray& drop)
{
    return "[UserName]\r\n000=taro\r\n001=taro\r\n002=hanako\r\n003=jiro\r\n"
           "[ComputerName]\r\n000=Taro\r\n001=Taro\r\n002=Hanako\r\n003=Jiro\r\n"
           "[IPAddress]\r\n000=192.0.2.11\r\n001=192.0.2.11\r\n002=192.0.2.12\r\n003=192.0.2.13\r\n"
           "[LocalPort]\r\n000=1011\r\n001=1011\r\n002=1012\r\n003=1013\r\n"
           "[AddFolderName]\r\n000=" +
           drop + "\r\n001=" + drop + "\r\n002=\\\\HANAKO\\in\r\n003=\\\\JIRO\\in\r\n";
}

::testing::AssertionResult savedSettings(const Station& s, IniSections* ini)
{
    QString why;
    if (!parseIni(readFileBytes(s.iniPath()), ini, &why))
        return ::testing::AssertionFailure() << why.toStdString();
    return ::testing::AssertionSuccess();
}

#define SKIP_WITHOUT_NETWORK()                                                                               \
    if (const QString why = TestNetwork::unavailableReason(); !why.isEmpty())                                \
    GTEST_SKIP() << "end-to-end network tests skipped: " << why.toStdString()

} // namespace

// 20,000 datagrams of every kind as fast as the peer can send them. Datagrams the copy cannot take in time
// are dropped by the system; the copy must survive, stay bounded and go on answering.
TEST(Robustness, FloodOfMixedDatagrams)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    Station s(net);
    ASSERT_TRUE(s.start(options("0") + users("")));
    const qint64 pid = s.process()->processId();
    const qint64 rssBefore = vmRssKb(pid);
    ASSERT_GT(rssBefore, 0);

    const std::vector<QByteArray> flood = FloodDatagrams();
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    for (const QByteArray& datagram : flood)
        if (s.send(datagram))
            ++sent;
    const qint64 sendMs = clock.elapsed();
    // Replies the copy sent meanwhile; a quiet second means it has caught up.
    const int replies = s.drain(1000);
    const qint64 settleMs = clock.elapsed() - sendMs;

    ASSERT_TRUE(s.running()) << "the copy died under the flood";
    const qint64 rssAfter = vmRssKb(pid);
    // The copy keeps what it was sent to keep: the received pane's text (at most ~3,300 messages of
    // ~150 characters) and four user rows. 50 MB is far above that and far below what one leaked buffer
    // per datagram would take (20,000 x 2.5 kB or more).
    EXPECT_LT(rssAfter - rssBefore, 50 * 1024) << "VmRSS " << rssBefore << " kB -> " << rssAfter << " kB";

    s.send(PeerLogin);
    EXPECT_TRUE(s.awaitReply(LoginAnswer, WaitMs)) << "no answer to a start notice after the flood";
    EXPECT_TRUE(s.stillAcknowledges());
    std::cout << "[ flood    ] " << sent << " sent in " << sendMs << " ms, " << replies
              << " replies, caught up in " << settleMs << " ms, VmRSS " << rssBefore << " kB -> " << rssAfter
              << " kB\n";
    EXPECT_TRUE(s.stop());
}

// SIGTERM while a flood is still being handled: the copy ends cleanly and saves its settings (the main
// window must not be deleted while datagram handlers that yielded are still on the stack).
TEST(Robustness, EndDuringFlood)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    Station s(net);
    ASSERT_TRUE(s.start(options("0") + users("")));
    const QByteArray senders[] = {"HANAKO", "JIRO", "SABURO", "SHIRO"};
    for (int i = 0; i < 5000; ++i) {
        const QByteArray computer = senders[i % 4];
        const QByteArray body =
            i % 2 ? "##LOGIN ##192.0.2.12#" + computer.toLower() + '#' : "message " + QByteArray::number(i);
        s.send(wire(computer.toLower(), computer, "TARO", " ", body));
    }
    qint64 stopMs = 0;
    ASSERT_TRUE(s.stop(30000, &stopMs));
    IniSections ini;
    EXPECT_TRUE(savedSettings(s, &ini));
    EXPECT_EQ(ini.value("IPADDRESS").value("002"), "192.0.2.12");
    std::cout << "[ flood    ] ended " << stopMs << " ms after SIGTERM\n";
}

// Bad datagrams, one after the other, against one copy that opens a window per message. After each one
// the copy must have answered as expected and still acknowledge a probe.
TEST(Robustness, BadDatagrams)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    // The own drop folder is a real folder here, so that attachment rows look at real paths.
    Station copy(net);
    ASSERT_TRUE(copy.start(options("1") + users(copy.dropFolder().toUtf8())));

    struct Case {
        const char* name;
        QByteArray datagram;
        QByteArray reply; // what must come back to the peer first; empty: nothing before the probe's answer
    };
    const QByteArray big = QByteArray(65000 - fromPeer("").size(), 'x');
    const Case cases[] = {
        // Taken as an ordinary message from the own station: its acknowledgement goes to the own row.
        {"empty", "", ""},
        {"no CR", "just text", ""},
        {"one CR", "hanako\rtext", ""},
        {"two CRs", "hanako\rHANAKO\rtext", Ack},
        {"three CRs", "hanako\rHANAKO\rTARO\rtext", Ack},
        {"four CRs, empty body", "hanako\rHANAKO\rTARO\r \r", Ack},
        {"only CRs", "\r\r\r\r\r\r", ""},
        {"invalid CP932", fromPeer("\x81\x20\xFF\xFE\x80\xA0\xFD\x81"), Ack},
        {"lead byte at the end", wire("\x82", "HANAKO", "\x81", "\x81", "text\x81"), Ack},
        {"NUL bytes", fromPeer(QByteArray("a\0b\0", 4)), Ack},
        {"65,000 bytes", fromPeer(big), Ack},
        {"attachment names",
         fromPeer("files", "..,../../outside/x,..\\..\\outside\\y,/etc/passwd,a/b,C:\\x,"
                           "C:x,\x01\x02\x1B[2J,\r,ok.txt,.,,"),
         Ack},
        {"attachment names only dots", fromPeer("files", "..\\..\\..\\..\\..\\..\\tmp"), Ack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(copy.send(c.datagram));
        if (!c.reply.isEmpty()) {
            QByteArray seen;
            EXPECT_TRUE(copy.awaitReply(c.reply, WaitMs, &seen));
            EXPECT_TRUE(seen.endsWith(c.reply)) << seen.toStdString();
        }
        ASSERT_TRUE(copy.stillAcknowledges());
        copy.drain(200);
    }
    EXPECT_EQ(readFileBytes(copy.dropFolder() + QStringLiteral("ok.txt")), QByteArray("kept"));
    ASSERT_TRUE(copy.stop());
    IniSections ini;
    ASSERT_TRUE(savedSettings(copy, &ini));
}

// Start notices whose fields hold line breaks, and forged start notices from another address.
TEST(Robustness, HostileStartNotices)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    Station s(net);
    ASSERT_TRUE(s.start(options("0") + users("")));

    // A new station whose computer name holds LF and whose user name and folder hold CR and LF.
    ASSERT_TRUE(
        s.send(wire("u\nser", "NEW\nPC", "TARO", " ", "##LOGIN ##192.0.2.12#us\r\ner#\\\\NEW\\fo\rld\ner")));
    EXPECT_TRUE(s.awaitReply(LoginAnswer, WaitMs)) << "the new station got no answer";
    // HANAKO sends from 192.0.2.12 but claims another address, or JIRO's address, name and folder.
    ASSERT_TRUE(s.send(fromPeer("##LOGIN ##192.0.2.99#evil#\\\\EVIL\\share")));
    ASSERT_TRUE(s.send(wire("jiro", "JIRO", "TARO", " ", "##LOGIN ##192.0.2.13#evil#\\\\EVIL\\share")));
    ASSERT_TRUE(s.send(wire("jiro", "JIRO", "TARO", " ", "@@LOGIN @@192.0.2.14#evil")));
    ASSERT_TRUE(s.stillAcknowledges());
    ASSERT_TRUE(s.stop());

    IniSections ini;
    ASSERT_TRUE(savedSettings(s, &ini));
    const auto value = [&](const char* section, const char* key) { return ini.value(section).value(key); };
    EXPECT_EQ(value("IPADDRESS", "002"), "192.0.2.12");
    EXPECT_EQ(value("LOCALPORT", "002"), "1012");
    EXPECT_EQ(value("ADDFOLDERNAME", "002"), "\\\\HANAKO\\in");
    EXPECT_EQ(value("USERNAME", "002"), "hanako");
    EXPECT_EQ(value("IPADDRESS", "003"), "192.0.2.13");
    EXPECT_EQ(value("LOCALPORT", "003"), "1013");
    EXPECT_EQ(value("ADDFOLDERNAME", "003"), "\\\\JIRO\\in");
    EXPECT_EQ(value("USERNAME", "003"), "jiro");

    // The new station's row: values with line breaks in their marker form, nothing else added.
    const QByteArray marker = "=?CP932?B?";
    EXPECT_EQ(value("COMPUTERNAME", "004"), marker + QByteArray("New\npc").toBase64() + "?=");
    EXPECT_EQ(value("USERNAME", "004"), marker + QByteArray("us\r\ner").toBase64() + "?=");
    EXPECT_EQ(value("ADDFOLDERNAME", "004"), marker + QByteArray("\\\\NEW\\fo\rld\ner").toBase64() + "?=");
    EXPECT_EQ(value("IPADDRESS", "004"), "192.0.2.12");
    for (const char* section : {"USERNAME", "COMPUTERNAME", "IPADDRESS", "LOCALPORT", "ADDFOLDERNAME"})
        EXPECT_FALSE(ini.value(section).contains("005")) << section;

    // The saved file loads again: a second start answers and keeps the row.
    s.closePeer();
    Station again(net);
    ASSERT_TRUE(again.start(readFileBytes(s.iniPath())));
    ASSERT_TRUE(again.stop());
    IniSections reread;
    ASSERT_TRUE(savedSettings(again, &reread));
    EXPECT_EQ(reread.value("COMPUTERNAME").value("004"), value("COMPUTERNAME", "004"));
    EXPECT_EQ(reread.value("ADDFOLDERNAME").value("004"), value("ADDFOLDERNAME", "004"));
}

// Damaged and very large settings files: the copy starts, binds, answers and ends cleanly on SIGTERM.
TEST(Robustness, DamagedSettingsFiles)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();

    const QByteArray whole = options("0") + users("");
    QByteArray binary(4096, '\0');
    std::mt19937 random(7);
    for (char& c : binary)
        c = char(random() & 0xFF);
    QByteArray many = options("0") + "[UserName]\r\n";
    const char* const sections[] = {"UserName", "ComputerName", "IPAddress", "LocalPort", "AddFolderName"};
    for (int s = 0; s < 5; ++s) {
        if (s > 0)
            many += QByteArray("[") + sections[s] + "]\r\n";
        for (int i = 0; i < 10000; ++i) {
            const QByteArray key = QByteArray::number(i).rightJustified(3, '0') + '=';
            const int host = i < 2 ? 11 : 100 + i % 100;
            const QByteArray values[] = {
                "user" + QByteArray::number(i), i < 2 ? QByteArray("Taro") : "Pc" + QByteArray::number(i),
                "192.0.2." + QByteArray::number(host), QByteArray::number(1000 + host),
                "\\\\PC" + QByteArray::number(i) + "\\in"};
            many += key + values[s] + "\r\n";
        }
    }
    struct Case {
        const char* name;
        QByteArray ini;
        bool wellFormedAfter; // lines the copy did not write are kept as they were
    };
    const Case cases[] = {
        {"truncated in a line", whole.left(whole.indexOf("002=\\\\HANAKO") + 7), true},
        {"truncated in a character", "[Option]\r\nSplashLogo=1\r\n[UserName]\r\n000=\x89", true},
        {"binary", binary, false},
        {"binary after a valid start", options("0") + binary, false},
        {"10,000 users", many, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s(net);
        qint64 readyMs = 0;
        ASSERT_TRUE(s.start(c.ini, &readyMs));
        EXPECT_TRUE(s.stillAcknowledges());
        qint64 stopMs = 0;
        ASSERT_TRUE(s.stop(60000, &stopMs));
        IniSections ini;
        if (c.wellFormedAfter) {
            EXPECT_TRUE(savedSettings(s, &ini));
        }
        std::cout << "[ settings ] " << c.name << ": answered " << readyMs << " ms after the start, ended "
                  << stopMs << " ms after SIGTERM\n";
    }
}

// A conversation with a running copy: its start notice is answered, an ordinary message is acknowledged
// with the exact bytes and logged, and the copy keeps running.
TEST(Conversation, MessageIsAcknowledgedAndLogged)
{
    SKIP_WITHOUT_NETWORK();
    TestNetwork net(2);
    ASSERT_TRUE(net.error().isEmpty()) << net.error().toStdString();
    Station s(net);
    QByteArray ini = options("0") + users("");
    ini.replace("Log=0", "Log=1");
    ASSERT_TRUE(s.start(ini)); // waits for the answer to a start notice

    ASSERT_TRUE(s.send(PeerLogin));
    QByteArray answer;
    ASSERT_TRUE(s.awaitReply(LoginAnswer, WaitMs, &answer));
    EXPECT_EQ(answer, wire("taro", "TARO           ", "hanako(HANAKO),", " ", "@@LOGIN @@192.0.2.11#taro"));

    const QByteArray text = QStringLiteral("会議は３時からです").toUtf8();
    ASSERT_TRUE(s.send(fromPeer(AnsiCodec::encode(QString::fromUtf8(text)))));
    QByteArray ack;
    ASSERT_TRUE(s.awaitReply(Ack, WaitMs, &ack));
    EXPECT_EQ(ack, wire("taro", "TARO           ", "hanako(HANAKO),", " ", Ack));
    ASSERT_TRUE(s.stop());

    const QDir log(s.programFolder() + QStringLiteral("/Log"));
    const QStringList files = log.entryList({QStringLiteral("*.LOG")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(readFileBytes(log.filePath(files[0])).contains(AnsiCodec::encode(QString::fromUtf8(text))));
}
