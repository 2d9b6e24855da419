// libFuzzer target: datagrams taken apart and handled by the main window's arrival handler, with the
// settings and modes chosen by the first input byte. Nothing touches the network: the window's socket is
// never bound, so every answer fails quietly, and names are never looked up.
#include "FuzzSupport.h"
#include "core/TalveskB.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/frmServer.h"
#include "messaging/DataArrival.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/HostResolver.h"
#include "platform/MsgBox.h"
#include "platform/Sound.h"
#include "receive/ReceivedMessage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <cstdint>
#include <cstdlib>

using namespace TalveskB;

namespace {

// Datagrams of one input are separated by the byte 0xFF.
constexpr int MaxDatagramsPerInput = 4;

const QDateTime BaseTime(QDate(2024, 1, 8), QTime(9, 5, 3));

struct Environment {
    int argc = 1;
    char name[16] = "fuzz_datagram";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    QPointer<frmServer> form;
    QPointer<QAction> absenceMode;
    QPointer<QCheckBox> broadcast;
    qint64 inputs = 0;

    Environment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (FuzzSupport::MakeRunFolder("/tmp/fuzz_datagram-XXXXXX")) {
            const QByteArray made = FuzzSupport::RunFolder().toLocal8Bit();
            setenv("XDG_DATA_HOME", made.constData(), 1);
            setenv("XDG_RUNTIME_DIR", made.constData(), 1);
        }
        app = new QApplication(argc, argv);
        MsgBox::setHandler([](const QString&, int, const QString&) { return MsgBox::vbOK; });
        Sound::SetBackend({[](const QString&, bool) { return true; }, [] {}});
        HostResolver::SetLookupHook([](const QString&) { return QString(); });
        frmServer::hooks().quit = [] {};
        frmServer::hooks().saveSettings = [] { return true; };
        frmServer::hooks().broadcastLogin = [](bool) {};
        ResetSharedState();
        Login = QStringLiteral("0");
        ModemCheck = QStringLiteral("0");
        SendMode = QStringLiteral("0");
        NoStayText = QStringLiteral("ただいま席をはずしております");
        RegisterReceiveWindows();
        form = new frmServer;
        absenceMode = form->findChild<QAction*>(QStringLiteral("mnuPopUpNotStay"));
        broadcast = form->findChild<QCheckBox*>(QStringLiteral("chkDoho"));
    }

    void reset()
    {
        for (int i = 0; i < ReceiveSlots.size(); ++i)
            FreeReceiveSlot(i);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReceiveSlots = QStringList{QString()};
        ReceiveForms = QVector<QPointer<QObject>>(1);
        UserEntries = {
            {QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
             QStringLiteral("1001"), QStringLiteral("/drop")},
            {QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
             QStringLiteral("1001"), QString()},
            {QStringLiteral("Peer"), QStringLiteral("花子"), QStringLiteral("127.0.0.2"),
             QStringLiteral("1002"), QStringLiteral("//PEER/drop")},
        };
        FillUserList(&form->Messages());
        SetReceivedText(form, QString());
        LastSender.clear();
        MessageWaiting = BlinkOn = false;
    }
};

Environment& environment()
{
    static Environment* env = new Environment;
    return *env;
}

} // namespace

// Font look-ups of the windows keep their results in fontconfig's own caches, which LeakSanitizer cannot see.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Environment& env = environment();
    if (!env.form)
        return 0;
    env.reset();
    frmServer* form = env.form;

    const uint8_t flags = data[0];
    if (env.absenceMode)
        env.absenceMode->setChecked(flags & 0x01);
    form->AddFileBusy = flags & 0x02;
    SendCheck = (flags & 0x04) ? QStringLiteral("1") : QStringLiteral("0");
    ReceiveDialog = (flags & 0x08) ? QStringLiteral("1") : QStringLiteral("0");
    PasswordUsed = (flags & 0x10) ? QStringLiteral("1") : QStringLiteral("0");
    Log = (flags & 0x20) ? QStringLiteral("1") : QStringLiteral("0");
    MessageRecv = (flags & 0x40) ? QStringLiteral("1") : QStringLiteral("0");
    DialogOk = flags & 0x40;
    if (env.broadcast)
        env.broadcast->setChecked(flags & 0x80);
    DohoNoCheck = (flags & 0x80) ? QStringLiteral("1") : QStringLiteral("0");
    // Each input starts a new interval of automatic answers; datagrams of one input share it.
    Clock::setFixed(BaseTime.addSecs(++env.inputs * (AutomaticAnswerInterval + 1)));

    const QByteArray payload(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QList<QByteArray> datagrams = payload.split('\xff');
    int handled = 0;
    for (const QByteArray& datagram : datagrams) {
        if (++handled > MaxDatagramsPerInput || !env.form)
            break;
        // The pure part on its own, then the whole handler.
        const ArrivedDatagram d =
            TakeDatagramApart(AnsiCodec::decode(datagram), UserEntries.value(0).ComputerName);
        (void)DisplayText(d, QTime(12, 0, 0));
        tcpServer_DataArrival(&env.form->Messages(), datagram,
                              (handled % 2) ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2"),
                              1001);
    }
    if (flags & 0x20)
        QFile::remove(TrafficLogPath(Clock::now().date()));
    return 0;
}
