#pragma once
// The main window in a program folder of its own, its socket on 127.0.0.1, and a user list of the own
// computer, two loopback peers and a station without an address:
//   row 1 "Mypc" (the own row), row 2 "Pc-a" (peer A), row 3 "Pc-b" (peer B), row 4 "Pc-c" (no address).
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "support/UserListView.h"
#include "mainwindow/frmAppend.h"
#include "mainwindow/frmServer.h"
#include "messaging/AttachQueue.h"
#include "messaging/UserCommands.h"
#include "messaging/UserDirectory.h"
#include "platform/HostResolver.h"
#include "platform/FolderPickers.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/LoopbackPeer.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class UserCommandsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace TalveskB;
        Login = QStringLiteral("0");
        frmServer::hooks() = {};
        frmServer::hooks().quit = [] {};
        window = new frmServer;
        prepare();
    }

    void TearDown() override
    {
        using namespace TalveskB;
        m_dialogTimer.stop();
        if (frmAppend* d = Existing<frmAppend>())
            delete d;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
    }

    // Back to the starting state: no settings file, the four entries and rows, the socket on a fresh
    // port, nothing received, queue folders for Pc-a and Pc-b.
    void prepare()
    {
        using namespace TalveskB;
        QFile::remove(IniPath());
        QDir(QueueRoot()).removeRecursively();
        ASSERT_TRUE(Control<UdpSocket>(window, "tcpServer")->Bind(0, QStringLiteral("127.0.0.1")));
        ownPort = QString::number(Control<UdpSocket>(window, "tcpServer")->LocalPort());
        const QString ip = QStringLiteral("127.0.0.1");
        UserEntries = {
            {"Mypc", "me", ip, ownPort, ""},
            {"Mypc", "me", ip, ownPort, ""},
            {"Pc-a", "a", ip, QString::number(peerA.port()), dropA.path() + u'/'},
            {"Pc-b", "b", ip, QString::number(peerB.port()), ""},
            {"Pc-c", "c", "", "1000", ""},
        };
        FillUserList(&window->Messages());
        window->ShowOwnIdentity();
        ASSERT_EQ(rowCount(), 4);
        ASSERT_TRUE(writeFileBytes(QueueRoot() + QStringLiteral("/Pc-a/qa.txt"), "queued a"));
        ASSERT_TRUE(writeFileBytes(QueueRoot() + QStringLiteral("/Pc-b/qb.txt"), "queued b"));
        peerA.settle(20);
        peerA.clear();
        peerB.clear();
        boxes.reset(); // the old one puts the real box back when it goes
        boxes = std::make_unique<FakeMsgBox>();
    }

    QTreeView* list() const { return Control<QTreeView>(window, "LstView"); }
    int rowCount() const { return UserListRowCount(window); }
    ShownUserRow row(int n) const { return UserListRow(window, n - 1); }
    void select(const QList<int>& rows)
    {
        list()->clearSelection();
        for (int n : rows)
            row(n)->setSelected(true);
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (int r = 0; r < rowCount(); ++r)
            names << row(r + 1)->text(TalveskB::LstCol::ComputerName);
        return names;
    }
    QStringList rowIcons() const
    {
        QStringList keys;
        for (int r = 0; r < rowCount(); ++r)
            keys << row(r + 1).iconKey();
        return keys;
    }
    static QStringList entryNames()
    {
        QStringList names;
        for (const TalveskB::UserEntry& e : TalveskB::UserEntries)
            names << e.ComputerName;
        return names;
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const FakeMsgBox::Box& b : boxes->boxes())
            texts << b.text;
        return texts;
    }
    QStringList labels() const
    {
        return {Control<QLabel>(window, "lblMyComputer")->text(),
                Control<QLabel>(window, "lblMyIPAddress")->text(),
                Control<QLabel>(window, "lblLocalPort")->text()};
    }
    static bool queueExists(const QString& computer)
    {
        return QFileInfo::exists(TalveskB::QueueRoot() + u'/' + computer);
    }

    // Runs `act` on the user entry dialog once it is open in its modal loop.
    void whenAppendOpens(std::function<void(frmAppend*)> act)
    {
        m_dialogTimer.disconnect();
        m_dialogTimer.setInterval(5);
        QObject::connect(&m_dialogTimer, &QTimer::timeout, [this, act] {
            frmAppend* d = TalveskB::Existing<frmAppend>();
            if (!d || !d->isVisible())
                return;
            m_dialogTimer.stop();
            act(d);
        });
        m_dialogTimer.start();
    }

    // Hooks that the fixture's helpers or a test install go when the test ends.
    ScopedHook hookReset{[] {
        frmServer::hooks() = {};
        SetYieldHook({});
        TalveskB::SetSendRunningHook({});
        FolderPickers::SetNetworkPicker({});
        FolderPickers::SetFolderPicker({});
        HostResolver::SetLookupHook({});
    }};
    ScopedProgramFolder folder;
    FakeTray tray;
    FakeShell shell;
    QTemporaryDir dropA;
    LoopbackPeer peerA;
    LoopbackPeer peerB;
    QPointer<frmServer> window;
    std::unique_ptr<FakeMsgBox> boxes;
    QString ownPort;

private:
    QTimer m_dialogTimer;
};
