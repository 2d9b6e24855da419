#pragma once
// What messaging and the other windows need of the main window, in four ports named for their role: the
// window host, the send view, the arrival view and the user entry. Each function of messaging takes the
// ports it uses. The main window implements them all (MessengerWindow); nobody else sees its widgets.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace TalveskB {


// What the user entry dialog comes up with for the update command.
struct UserEntryPreset {
    QString computerName;
    QString userName;
    QString ipAddress;
    QString addFolderName;
    // Only the own computer's user name can be changed.
    bool userNameEditable = false;
    // The entry's index (the row's "No"), -1 when the row holds none.
    int entryIndex = -1;
};

// The window as a host of what messaging does: the object that is guarded across yields, the owner of
// the boxes and progress windows that messaging opens, the wait cursor and the window's modes.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual QObject* WindowObject() = 0;
    virtual QWidget* Window() = 0;
    // The wait cursor over the window, on or off.
    virtual void SetWaitCursor(bool on) = 0;
    // True once the shut-down has begun.
    virtual bool ShutdownStarted() const = 0;
    // While a handler that holds the window across yields runs, an unloaded window is not deleted under
    // it: the deletion waits until the last such handler has returned (see InUse).
    virtual void BeginUse() = 0;
    virtual void EndUse() = 0;
    class InUse;
    virtual bool Minimized() const = 0;
    // Shows a minimized window in its normal state.
    virtual void ShowRestored() = 0;
    // True while absence mode is on.
    virtual bool AbsenceModeOn() const = 0;
    // True while the attach command runs (its dialogs are open).
    virtual bool AttachCommandRunning() const = 0;
};

// The send page: the send text, the broadcast box, the page itself and the font of its texts.
class SendView {
public:
    virtual ~SendView() = default;

    // The send text as the program keeps it (CR LF line ends), and setting it.
    virtual QString SendText() const = 0;
    virtual void SetSendText(const QString& text) = 0;
    // Calls the function whenever the send text changes, until the connection is cut.
    virtual QMetaObject::Connection WatchSendText(std::function<void()> changed) = 0;
    // The broadcast box; unticking it unticks every row of the user list.
    virtual bool BroadcastTicked() const = 0;
    virtual void SetBroadcastTicked(bool ticked) = 0;
    // The send page in front with its tab; the window in front with the send text focused.
    virtual void ShowSendPage() = 0;
    virtual void FocusSendText() = 0;
    // The stored font applied to the window's texts.
    virtual void ApplyStoredFont() = 0;
};

// Where arrivals are shown: the arrival notice, the received pane, the receive page and the
// received-message windows.
class ArrivalView {
public:
    virtual ~ArrivalView() = default;

    // The arrival notice: caption, blinking tray icon and its tip.
    virtual void AnnounceArrival() = 0;
    // The received pane's text; adding a text at its end; hiding it.
    virtual void SetReceived(const QString& text) = 0;
    virtual void AppendReceived(const QString& text) = 0;
    virtual void LockReceived() = 0;
    // Brings the receive page to the front with its tab.
    virtual void ShowReceivePage() = 0;
    // Shows a message in a received-message window of its own while a slot is left: afterShown runs once
    // the window is filled (unless the main window went meanwhile), then the window comes to the front.
    // False when no slot was left.
    virtual bool ShowInReceiveWindow(const QString& displayText, const QString& attachmentList,
                                     const QString& sender, const std::function<void()>& afterShown) = 0;
};

// The user entry dialog and what the user commands show after it.
class UserEntryView {
public:
    virtual ~UserEntryView() = default;

    // Selects the user-list row at the position (1 for the first).
    virtual void SelectUserRow(int position) = 0;
    // Shows entry 0 as the own computer, address and port.
    virtual void ShowOwnIdentity() = 0;
    // Opens the user entry dialog modally, empty or with the preset; false, and nothing shown, while one
    // is open already.
    virtual bool OpenUserEntry(const UserEntryPreset* preset) = 0;
};

// The main window as messaging and the other windows see it: the four ports in one.
class MessengerWindow : public WindowHost, public SendView, public ArrivalView, public UserEntryView {};

// The window of the registered messenger (TheMessenger()), as messaging reaches it; nullptr while there
// is none.
MessengerWindow* TheMessengerWindow();

// A pointer to a port of a window that turns null once the window has been deleted (as QPointer does).
template <class Port>
class WindowPortPtr {
public:
    WindowPortPtr(Port* port = nullptr, QObject* window = nullptr) : m_port(port), m_object(window) {}
    Port* get() const { return m_object ? m_port : nullptr; }
    Port* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator Port*() const { return get(); }

private:
    Port* m_port;
    QPointer<QObject> m_object;
};

class WindowHostPtr : public WindowPortPtr<WindowHost> {
public:
    WindowHostPtr(WindowHost* host = nullptr) : WindowPortPtr(host, host ? host->WindowObject() : nullptr) {}
};

class MessengerWindowPtr : public WindowPortPtr<MessengerWindow> {
public:
    MessengerWindowPtr(MessengerWindow* window = nullptr)
        : WindowPortPtr(window, window ? window->WindowObject() : nullptr)
    {}
};

class WindowHost::InUse {
public:
    explicit InUse(WindowHost* host);
    ~InUse();
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    WindowHostPtr m_host;
};

} // namespace TalveskB
