#pragma once
// A main window bound to 127.0.0.1 with two stations in its user list, both loopback peers that record
// what the window sends them: row 1 is the own computer (entry 0's name), row 2 the station "Peer".
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmServer.h"
#include "messaging/DataArrival.h"
#include "messaging/UserDirectory.h"
#include "platform/Sound.h"
#include "platform/UdpSocket.h"
#include "platform/Yield.h"
#include "support/UserListView.h"
#include "support/FakeMsgBox.h"
#include "support/FakeTray.h"
#include "support/FixedClock.h"
#include "support/LoopbackPeer.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTreeWidget>
#include <gtest/gtest.h>

// CP932 bytes of the texts the tests use.
#define YAMADA_TARO "\x8e\x52\x93\x63\x91\xbe\x98\x59"        // 山田太郎
#define HANAKO "\x89\xd4\x8e\x71"                             // 花子
#define KONNICHIWA "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd" // こんにちは
#define ABSENCE_TEXT                                                                                         \
    "\x82\xbd\x82\xbe\x82\xa2\x82\xdc\x90\xc8\x82\xf0\x82\xcd\x82\xb8\x82\xb5\x82\xc4\x82\xa8\x82\xe8\x82"   \
    "\xdc"                                                                                                   \
    "\x82\xb7" // ただいま席をはずしております
#define BUSY_TEXT                                                                                            \
    "\x91\xfc\x8d\xa1\xd2\xaf\xbe\xb0\xbc\xde\x82\xcd\x8e\xf3\x82\xaf\x95\x74\x82\xaf\x82\xe7\x82\xea\x82"   \
    "\xdc"                                                                                                   \
    "\x82\xb9\x82\xf1" // 只今ﾒｯｾｰｼﾞは受け付けられません

// Fields 1 and 2 of what arrives from the peer, and from the own station (field 2 blank).
#define FROM_PEER HANAKO "\rPEER           \r"
#define FROM_OWN YAMADA_TARO "\r \r"
// Fields 1 to 4 of what the window sends to the peer's row and to the own row.
#define TO_PEER YAMADA_TARO "\rMYPC           \r" HANAKO "(PEER),\r \r"
#define TO_OWN YAMADA_TARO "\rMYPC           \r" YAMADA_TARO "(MYPC),\r \r"

class ArrivalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace TalveskB;
        QLocale::setDefault(QLocale::c());
        Login = QStringLiteral("0");
        TrayIconData = {};
        frmServer::hooks() = {};
        frmServer::hooks().quit = [] {};
        frmServer::hooks().saveSettings = [] { return true; };
        frmServer::hooks().broadcastLogin = [](bool) {};
        Sound::SetBackend({[this](const QString& path, bool async) {
                               sounds << (async ? QStringLiteral("async:") : QStringLiteral("sync:")) + path;
                               return true;
                           },
                           [this] { sounds << QStringLiteral("beep"); }});

        window = new frmServer;
        ASSERT_TRUE(Control<UdpSocket>(window, "tcpServer")->Bind(0, QStringLiteral("127.0.0.1")));
        const QString ownPort = QString::number(Control<UdpSocket>(window, "tcpServer")->LocalPort());
        UserEntries[0] = {QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
                          ownPort, QStringLiteral("/drop/own")};
        UserEntries.append({QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
                            QString::number(ownStation.port()), QString()});
        UserEntries.append({QStringLiteral("Peer"), QStringLiteral("花子"), QStringLiteral("127.0.0.1"),
                            QString::number(peer.port()), QStringLiteral("//PEER/drop")});
        FillUserList(&window->Messages());
    }

    void TearDown() override
    {
        using namespace TalveskB;
        const QVector<QPointer<QObject>> windows = ReceiveForms;
        for (const QPointer<QObject>& w : windows)
            delete w.data();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLocale::setDefault(QLocale::system());
    }

    // Hands a datagram to the handler as the socket would.
    void arrive(const QByteArray& bytes, const QString& senderIp = QStringLiteral("127.0.0.1"))
    {
        TalveskB::tcpServer_DataArrival(&window->Messages(), bytes, senderIp, peer.port());
    }
    quint16 windowPort() const { return Control<UdpSocket>(window, "tcpServer")->LocalPort(); }

    ShownUserRow ownRow() const { return UserListRow(window, 0); }
    ShownUserRow peerRow() const { return UserListRow(window, 1); }
    QString pane() const { return TalveskB::ReceivedText(window); }

    // What a station has received since the last call (after a moment for stray datagrams).
    static QList<QByteArray> sentTo(LoopbackPeer& station)
    {
        station.settle(30);
        QList<QByteArray> out;
        for (const ReceivedDatagram& d : station.received())
            out << d.data;
        station.clear();
        return out;
    }

    // The caption and text of the received-message window of a slot.
    static QString slotCaption(int slot)
    {
        const QWidget* w = qobject_cast<QWidget*>(TalveskB::ReceiveForms.value(slot).data());
        return w ? w->windowTitle() : QString();
    }
    static QString slotText(int slot)
    {
        const QWidget* w = qobject_cast<QWidget*>(TalveskB::ReceiveForms.value(slot).data());
        const QWidget* box = w ? w->findChild<QWidget*>(QStringLiteral("txtReceive")) : nullptr;
        return box ? TalveskB::FromWidgetText(box->property("plainText").toString()) : QString();
    }

    ScopedHook hookReset{[] {
        frmServer::hooks() = {};
        SetYieldHook({});
        Sound::SetBackend({});
    }};
    ScopedProgramFolder folder;
    FakeTray tray;
    FakeMsgBox boxes;
    FixedClock clock{QDateTime(QDate(2024, 1, 8), QTime(9, 5, 3))};
    LoopbackPeer peer;
    LoopbackPeer ownStation;
    QPointer<frmServer> window;
    QStringList sounds;
};
