// libFuzzer target: datagrams taken apart and handled by the arrival handler of a messenger, with the
// settings and modes chosen by the first input byte. The messenger shows what arrives in a window
// without widgets (its four ports record and answer as the main window does), so the target links
// talvesk_core alone. Nothing touches the network: the socket is never bound, so every answer fails
// quietly, and names are never looked up.
#include "FuzzSupport.h"
#include "core/TalveskB.h"
#include "messaging/DataArrival.h"
#include "messaging/Messenger.h"
#include "messaging/MessengerWindow.h"
#include "messaging/TrafficLog.h"
#include "messaging/UserDirectory.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/HostResolver.h"
#include "platform/MsgBox.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <cstdint>
#include <cstdlib>

using namespace TalveskB;

namespace {

// Datagrams of one input are separated by the byte 0xFF.
constexpr int MaxDatagramsPerInput = 4;
// The received pane's text is dropped beyond this, as a long run would otherwise only grow it.
constexpr qsizetype MaxPaneText = 1 << 20;

// A fixed start for the clock, so the same inputs see the same times on each run. Input n runs at
// this time plus n * (AutomaticAnswerInterval + 1) seconds.
const QDateTime BaseTime(QDate(2024, 1, 8), QTime(9, 5, 3));

// The main window's ports without widgets: the modes the first byte sets, a pane of text, and a
// received-message window that is filled and shown at once.
class FuzzWindow : public QObject, public MessengerWindow {
public:
    bool absence = false, attaching = false, broadcast = false, minimized = false;
    QString pane, sendText;

    QObject* WindowObject() override { return this; }
    QWidget* Window() override { return nullptr; }
    void SetWaitCursor(bool) override {}
    bool ShutdownStarted() const override { return false; }
    void BeginUse() override {}
    void EndUse() override {}
    bool Minimized() const override { return minimized; }
    void ShowRestored() override { minimized = false; }
    bool AbsenceModeOn() const override { return absence; }
    bool AttachCommandRunning() const override { return attaching; }

    QString SendText() const override { return sendText; }
    void SetSendText(const QString& text) override { sendText = text; }
    QMetaObject::Connection WatchSendText(std::function<void()>) override { return {}; }
    bool BroadcastTicked() const override { return broadcast; }
    void SetBroadcastTicked(bool ticked) override { broadcast = ticked; }
    void ShowSendPage() override {}
    void FocusSendText() override {}
    void ApplyStoredFont() override {}

    void AnnounceArrival() override {}
    void SetReceived(const QString& text) override { pane = text; }
    void AppendReceived(const QString& text) override
    {
        if (pane.size() + text.size() > MaxPaneText)
            pane.clear();
        pane += IsBlankText(pane) ? text : QStringLiteral("\r\n") + text;
    }
    void LockReceived() override {}
    void ShowReceivePage() override {}
    bool ShowInReceiveWindow(const QString&, const QString&, const QString&,
                             const std::function<void()>& afterShown) override
    {
        afterShown();
        return true;
    }

    void SelectUserRow(int) override {}
    void ShowOwnIdentity() override {}
    bool OpenUserEntry(const UserEntryPreset*) override { return false; }

private:
    static bool IsBlankText(const QString& text) { return text.trimmed().isEmpty(); }
};

struct Environment {
    int argc = 1;
    char name[16] = "fuzz_datagram";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;
    FuzzWindow* window = nullptr;
    Messenger* messenger = nullptr;
    qint64 inputs = 0;

    Environment()
    {
        if (FuzzSupport::MakeRunFolder("/tmp/fuzz_datagram-XXXXXX")) {
            const QByteArray made = FuzzSupport::RunFolder().toLocal8Bit();
            setenv("XDG_DATA_HOME", made.constData(), 1);
            setenv("XDG_RUNTIME_DIR", made.constData(), 1);
        }
        app = new QCoreApplication(argc, argv);
        MsgBox::setHandler([](const QString&, int, const QString&) { return MsgBox::vbOK; });
        Sound::SetBackend({[](const QString&, bool) { return true; }, [] {}});
        HostResolver::SetLookupHook([](const QString&) { return QString(); });
        ResetSharedState();
        Login = QStringLiteral("0");
        ModemCheck = QStringLiteral("0");
        SendMode = QStringLiteral("0");
        NoStayText = QStringLiteral("ただいま席をはずしております");
        window = new FuzzWindow;
        messenger = new Messenger;
        messenger->SetWindow(window);
        RegisterMessenger(messenger);
    }

    void reset()
    {
        UserEntries = {
            {QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
             QStringLiteral("1001"), QStringLiteral("/drop")},
            {QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
             QStringLiteral("1001"), QString()},
            {QStringLiteral("Peer"), QStringLiteral("花子"), QStringLiteral("127.0.0.2"),
             QStringLiteral("1002"), QStringLiteral("//PEER/drop")},
        };
        FillUserList(messenger);
        window->pane.clear();
        LastSender.clear();
        MessageWaiting = BlinkOn = false;
    }
};

Environment& environment()
{
    // Never deleted, so no window or application destructor runs during static destruction at
    // exit.
    static Environment* env = new Environment;
    return *env;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Environment& env = environment();
    env.reset();
    FuzzWindow* window = env.window;

    const uint8_t flags = data[0];
    window->absence = flags & 0x01;
    window->attaching = flags & 0x02;
    SendCheck = (flags & 0x04) ? QStringLiteral("1") : QStringLiteral("0");
    ReceiveDialog = (flags & 0x08) ? QStringLiteral("1") : QStringLiteral("0");
    PasswordUsed = (flags & 0x10) ? QStringLiteral("1") : QStringLiteral("0");
    Log = (flags & 0x20) ? QStringLiteral("1") : QStringLiteral("0");
    MessageRecv = (flags & 0x40) ? QStringLiteral("1") : QStringLiteral("0");
    DialogOk = flags & 0x40;
    window->minimized = flags & 0x40;
    window->broadcast = flags & 0x80;
    DohoNoCheck = (flags & 0x80) ? QStringLiteral("1") : QStringLiteral("0");
    // Each input starts a new interval of automatic answers; datagrams of one input share it.
    Clock::setFixed(BaseTime.addSecs(++env.inputs * (AutomaticAnswerInterval + 1)));

    const QByteArray payload(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QList<QByteArray> datagrams = payload.split('\xff');
    int handled = 0;
    for (const QByteArray& datagram : datagrams) {
        if (++handled > MaxDatagramsPerInput)
            break;
        // The pure part on its own, then the whole handler.
        const ArrivedDatagram d =
            TakeDatagramApart(AnsiCodec::decode(datagram), UserEntries.value(0).ComputerName);
        (void)DisplayText(d, QTime(12, 0, 0));
        tcpServer_DataArrival(env.messenger, datagram,
                              (handled % 2) ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2"),
                              1001);
    }
    if (flags & 0x20)
        QFile::remove(TrafficLogPath(Clock::now().date()));
    return 0;
}
