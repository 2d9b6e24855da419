#pragma once
// A window without widgets for the messaging logic: every port of MessengerWindow, recording what
// messaging asked of it, with the modes and the send page a test sets.
#include "messaging/MessengerWindow.h"

#include <QObject>
#include <QStringList>

class FakeWindow : public QObject, public TalveskB::MessengerWindow {
public:
    // ---- What the test sets ----
    bool absence = false;
    bool attaching = false;
    bool minimized = false;
    bool broadcast = false;
    bool receiveWindowLeft = false; // a received-message window slot is free
    QString sendText;

    // ---- What messaging did ----
    QStringList calls;
    QString received;

    QObject* WindowObject() override { return this; }
    QWidget* Window() override { return nullptr; }
    void SetWaitCursor(bool on) override { calls << (on ? "wait on" : "wait off"); }
    bool ShutdownStarted() const override { return false; }
    void BeginUse() override {}
    void EndUse() override {}
    bool Minimized() const override { return minimized; }
    void ShowRestored() override
    {
        calls << "restored";
        minimized = false;
    }
    bool AbsenceModeOn() const override { return absence; }
    bool AttachCommandRunning() const override { return attaching; }

    QString SendText() const override { return sendText; }
    void SetSendText(const QString& text) override { sendText = text; }
    QMetaObject::Connection WatchSendText(std::function<void()>) override { return {}; }
    bool BroadcastTicked() const override { return broadcast; }
    void SetBroadcastTicked(bool ticked) override
    {
        broadcast = ticked;
        calls << (ticked ? "broadcast on" : "broadcast off");
    }
    void ShowSendPage() override { calls << "send page"; }
    void FocusSendText() override { calls << "focus send text"; }
    void ApplyStoredFont() override {}

    void AnnounceArrival() override { calls << "announced"; }
    void SetReceived(const QString& text) override { received = text; }
    void AppendReceived(const QString& text) override
    {
        received += text;
        calls << "appended";
    }
    void LockReceived() override { calls << "locked"; }
    void ShowReceivePage() override { calls << "receive page"; }
    bool ShowInReceiveWindow(const QString&, const QString&, const QString&,
                             const std::function<void()>& afterShown) override
    {
        if (!receiveWindowLeft)
            return false;
        calls << "own window";
        afterShown();
        return true;
    }

    void SelectUserRow(int position) override { calls << QStringLiteral("select %1").arg(position); }
    void ShowOwnIdentity() override { calls << "own identity"; }
    bool OpenUserEntry(const TalveskB::UserEntryPreset*) override { return false; }
};
