// The received-message window built ahead while the program is idle: the next message fills it, and it
// cannot be told apart from a window built when the message came.
#include "ArrivalFixture.h"

#include "mainwindow/ReceiveWindows.h"
#include "receive/frmReceive.h"

#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <ostream>
#include <tuple>

using namespace TalveskB;

// A macro and not a constant, because the compiler joins it with the literal before it, as in
// TO_PEER ACK.
#define ACK "##OK    ##"

namespace {

// Takes the length from the terminating zero, so a literal with a zero byte inside would be cut
// short there.
QByteArray B(const char* bytes) { return QByteArray(bytes); }

// The event loop waiting for events for a moment, as the program does between messages.
void idle(int ms = 30)
{
    // A nested loop that really waits, unlike a single pass over the pending events. The ready
    // window is built only when the program waits, so the tests call this wherever one is to
    // appear.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Pass a window that exists: a null pointer would equal the pointer of an empty or deleted slot
// and give true.
bool inSlots(const QWidget* w)
{
    for (const QPointer<QObject>& slot : ReceiveForms)
        if (slot.data() == w)
            return true;
    return false;
}

// All that must agree between a window that was kept ready and one built on demand. The message
// text is left out on purpose of the comparison, so the two windows may be filled from different
// messages.
struct Placed {
    QString objectName, caption;
    QRect geometry;
    int slotIndex;
    bool visible;
    QFont font, textFont;
    QRect textGeometry;
    bool textHidden;
    // Password, Copy and Exit of the toolbar; open, move, delete and close of the File menu; cmdEnd.
    QList<bool> enabled;
    bool flatToolbar;
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this by its name and prints both sides of a failed comparison with it. Object
// name, visibility, the window's own font and the position of the text box are compared but not
// printed, so a difference in one of these alone shows two equal lines.
void PrintTo(const Placed& p, std::ostream* os)
{
    *os << p.caption.toStdString() << " slot " << p.slotIndex << " at " << p.geometry.x() << ','
        << p.geometry.y() << ' ' << p.geometry.width() << 'x' << p.geometry.height() << " text "
        << p.textGeometry.width() << 'x' << p.textGeometry.height() << " font "
        << p.textFont.toString().toStdString() << (p.textHidden ? " hidden" : " shown")
        << (p.flatToolbar ? " flat" : " raised") << " enabled";
    for (const bool e : p.enabled)
        *os << ' ' << e;
}

// Gives an empty Placed for a slot that is out of range, empty or holds another kind of object.
// Two such results would compare equal, so the callers first assert that the window taken as the
// model is visible.
Placed placed(int slot)
{
    const auto* w = qobject_cast<frmReceive*>(ReceiveForms.value(slot).data());
    if (!w)
        return {};
    QList<bool> enabled;
    for (const char* key : {"Password", "Copy", "Exit"}) {
        const QAction* a = w->tolBar->findChild<QAction*>(QLatin1String(key));
        // An action that is not found counts as disabled, which keeps the list at the same length
        // and order.
        enabled << (a && a->isEnabled());
    }
    for (const QAction* a : {w->mnuFileOpen, w->mnuFileMove, w->mnuFileDelete, w->mnuFileEnd})
        enabled << a->isEnabled();
    enabled << w->cmdEnd->isEnabled();
    bool flat = true;
    // One raised button is enough to make the toolbar count as not flat. Only direct children are
    // looked at, so buttons nested deeper in the toolbar have no say.
    for (const QToolButton* b : w->tolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        flat = flat && b->autoRaise();
    return {w->objectName(),
            w->windowTitle(),
            w->geometry(),
            w->SlotIndex,
            w->isVisible(),
            w->font(),
            w->txtReceive->font(),
            w->txtReceive->geometry(),
            w->txtReceive->isHidden(),
            enabled,
            flat};
}

// Sets the placement settings each test starts from and switches the readying off again, since it
// is a state of the program and not of the fixture.
class ReadyWindowTest : public ArrivalTest {
protected:
    void SetUp() override
    {
        // The base comes first, so the values below are the last ones written before a test body
        // runs.
        ArrivalTest::SetUp();
        ReceiveDialog = QStringLiteral("1");
        DialogLeft = QStringLiteral("1500");
        DialogTop = QStringLiteral("1200");
        DialogWidth = QStringLiteral("7500");
        DialogHeight = QStringLiteral("4500");
    }
    // Without an argument the condition is an empty function, and windows are readied whenever the
    // program waits.
    void keepReady(std::function<bool()> wanted = {}) { KeepReceiveWindowReady(true, std::move(wanted)); }
    ScopedHook readyOff{[] { KeepReceiveWindowReady(false); }};
};

} // namespace

TEST_F(ReadyWindowTest, AMessageFillsTheReadyWindowAndTheNextOneGetsANewWindow)
{
    keepReady();
    // Asking for a ready window only arranges for it; the building is left to the first wait in
    // idle.
    EXPECT_EQ(ReadyReceiveWindow(), nullptr) << "nothing is built before the program waits";
    idle();
    const QPointer<QWidget> ready = ReadyReceiveWindow();
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready->isVisible());
    EXPECT_EQ(ready->windowTitle(), frmReceive::DesignCaption);
    EXPECT_FALSE(inSlots(ready)) << "a window kept ready holds no slot";
    // The slot list ends in an empty entry: one empty string with no window open, "0", "1" and the
    // empty one after two messages.
    EXPECT_EQ(ReceiveSlots, QStringList{QString()}) << "and counts as no open window";

    arrive(B(FROM_PEER "x\r \rfirst"));
    EXPECT_EQ(ReceiveForms.value(0).data(), ready.data()) << "the message fills the ready window";
    EXPECT_TRUE(ready->isVisible());
    EXPECT_EQ(slotCaption(0), QStringLiteral("00.ﾒｯｾｰｼﾞを受信しています"));
    EXPECT_TRUE(slotText(0).endsWith(QStringLiteral("first\r\n__")));
    EXPECT_EQ(ReadyReceiveWindow(), nullptr);

    arrive(B(FROM_PEER "x\r \rsecond")); // before the program waits again: built on demand
    // Guarded pointers are held throughout, so a window deleted by mistake shows up as null and
    // not as a stale address.
    const QPointer<QObject> second = ReceiveForms.value(1);
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), ready.data());
    EXPECT_TRUE(slotText(1).endsWith(QStringLiteral("second\r\n__")));
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", ""}));
    // Both messages are acknowledged alike, whether a ready window was filled or one had to be
    // built.
    EXPECT_EQ(sentTo(peer), (QList<QByteArray>{B(TO_PEER ACK), B(TO_PEER ACK)}));

    idle();
    const QPointer<QWidget> next = ReadyReceiveWindow();
    ASSERT_TRUE(next);
    EXPECT_NE(next.data(), ready.data());
    EXPECT_NE(next.data(), second.data());
    arrive(B(FROM_PEER "x\r \rthird"));
    EXPECT_EQ(ReceiveForms.value(2).data(), next.data());

    idle();
    const QPointer<QWidget> unused = ReadyReceiveWindow();
    ASSERT_TRUE(unused);
    // No event loop runs between this call and the check, so a deletion merely posted for later
    // would leave the pointer set and fail the test.
    KeepReceiveWindowReady(false);
    EXPECT_FALSE(unused) << "turned off, the unshown window is deleted at once";
    EXPECT_EQ(ReceiveSlots, (QStringList{"0", "1", "2", ""})) << "without touching the slots";
}

TEST_F(ReadyWindowTest, AFilledReadyWindowIsPlacedAndNamedAsOneBuiltOnDemand)
{
    FontName = QStringLiteral("IPAGothic");
    FontSize = QStringLiteral("12");
    FontStyle = QStringLiteral("1");
    // Readying is still off here, so this window is built when its message comes and serves as the
    // model.
    arrive(B(FROM_PEER "x\r \ron demand"));
    const Placed onDemand = placed(0);
    ASSERT_TRUE(onDemand.visible);
    FreeReceiveSlot(0);
    // Deletions posted with deleteLater are carried out now. The first window is then gone before
    // the second is built, and the next message gets slot 0 again, which the comparison needs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    keepReady();
    idle();
    const QPointer<QWidget> ready = ReadyReceiveWindow();
    ASSERT_TRUE(ready);
    arrive(B(FROM_PEER "x\r \rready"));
    // Without this the comparison could pass with a second window built on demand.
    ASSERT_EQ(ReceiveForms.value(0).data(), ready.data());
    EXPECT_EQ(placed(0), onDemand);
    EXPECT_EQ(qobject_cast<frmReceive*>(ready.data())->Sender(), QStringLiteral("PEER"));
}

TEST_F(ReadyWindowTest, NothingIsBuiltInsideAYieldOrWhileNotWanted)
{
    bool wanted = false;
    // The condition is captured by reference, so the change to true further down takes effect
    // without another call.
    keepReady([&wanted] { return wanted; });
    idle();
    EXPECT_EQ(ReadyReceiveWindow(), nullptr) << "not wanted (no windows for messages)";

    wanted = true;
    bool waitedInYield = false;
    const QObject scope; // the timer goes with the test
    // The timer fires while Yield handles events, so its handler runs inside a yield. The idle in
    // it waits long enough for a window to be built, if that were allowed there.
    QTimer::singleShot(0, &scope, [&] {
        idle(); // a loop that waits inside a handler's yield (a message box, say)
        waitedInYield = Yielding();
        EXPECT_EQ(ReadyReceiveWindow(), nullptr) << "a handler that yields is not idle";
    });
    // One yield need not reach the timer yet, so it is tried up to 20 times; the assertion below
    // fails if the handler never ran.
    for (int i = 0; i < 20 && !waitedInYield; ++i)
        Yield();
    ASSERT_TRUE(waitedInYield);
    idle();
    EXPECT_NE(ReadyReceiveWindow(), nullptr) << "built once the program waits";
}

// Windows readied ahead with the settings of their time end as windows built when their message came,
// also where the layout grows a stored size that is too small, for a slot that is offset, with the lock on,
// and when a setting changed between the window being readied and its message.
TEST_F(ReadyWindowTest, ReadiedWindowsEndAsWindowsBuiltOnDemand)
{
    struct Case {
        const char* name;
        std::function<void()> settings;  // before anything is built
        std::function<void()> meanwhile; // after the ready window is built, before its message
    };
    const auto narrow = [] {
        DialogWidth = QStringLiteral("5000");  // the layout makes it 6570 twips wide
        DialogHeight = QStringLiteral("1200"); // and 1935 high
    };
    const std::vector<Case> cases = {
        {"stored size kept", [] {}, [] {}},
        {"stored size too small", narrow, [] {}},
        {"locked", [] { PasswordUsed = QStringLiteral("1"); }, [] {}},
        {"placement changed meanwhile", narrow,
         [] {
             DialogLeft = QStringLiteral("3000");
             DialogWidth = QStringLiteral("8000");
         }},
        {"font and lock changed meanwhile", [] {},
         [] {
             FontName = QStringLiteral("IPAGothic");
             FontSize = QStringLiteral("14");
             FontStyle = QStringLiteral("2");
             PasswordUsed = QStringLiteral("1");
         }},
    };
    // The tuple holds copies of the strings, while std::tie in restore refers to the globals
    // themselves. Both must name the settings in the same order.
    const auto saved = std::tuple{DialogLeft,   DialogTop, DialogWidth, DialogHeight,
                                  PasswordUsed, FontName,  FontSize,    FontStyle};
    const auto restore = [&saved] {
        std::tie(DialogLeft, DialogTop, DialogWidth, DialogHeight, PasswordUsed, FontName, FontSize,
                 FontStyle) = saved;
    };
    // Frees the taken slots and then carries out the posted deletions, so the next pass starts
    // again at slot 0.
    const auto closeAll = [] {
        for (int slot = 0; slot < ReceiveForms.size(); ++slot)
            if (ReceiveForms[slot])
                FreeReceiveSlot(slot);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        c.settings();
        // For the model both changes are made before anything is built, as a window built on
        // demand sees the settings in force when its message comes. With the placement change,
        // that is a width of 8000 and not the 5000 set first.
        c.meanwhile();
        arrive(B(FROM_PEER "x\r \rone"));
        // Two messages, since the window in slot 1 is offset from the one in slot 0.
        arrive(B(FROM_PEER "x\r \rtwo"));
        const Placed onDemand[] = {placed(0), placed(1)};
        ASSERT_TRUE(onDemand[0].visible && onDemand[1].visible);
        closeAll();

        restore();
        c.settings();
        keepReady();
        idle();
        const QPointer<QWidget> first = ReadyReceiveWindow();
        ASSERT_TRUE(first);
        // Now the change comes between building and message, so the ready window has to catch up
        // with it when it is filled.
        c.meanwhile();
        arrive(B(FROM_PEER "x\r \rone"));
        ASSERT_EQ(ReceiveForms.value(0).data(), first.data()) << "the window readied before the change";
        // A further wait, so that the second message meets a ready window too, this one built
        // after the change.
        idle();
        const QPointer<QWidget> second = ReadyReceiveWindow();
        ASSERT_TRUE(second);
        arrive(B(FROM_PEER "x\r \rtwo"));
        ASSERT_EQ(ReceiveForms.value(1).data(), second.data());
        EXPECT_EQ(placed(0), onDemand[0]);
        EXPECT_EQ(placed(1), onDemand[1]);
        // Off before the next case, whose first pass must build its windows on demand.
        KeepReceiveWindowReady(false);
        closeAll();
    }
}
