/*
 * Gives main window tests a frmServer whose quitting, settings writing, login broadcast and serial
 * port probe are replaced by recorders in calls and ports. SetUp resets the globals and installs
 * the hooks before a test creates a window with open or openPlaced, and TearDown removes whatever
 * window is left.
 */
#pragma once
// A main window in a program folder of its own, with a fake tray and the window's outside calls recorded.
#include "core/TalveskB.h"
#include "mainwindow/AbsenceMode.h"
#include "mainwindow/AttachPane.h"
#include "mainwindow/LogViewer.h"
#include "mainwindow/ReceivedPane.h"
#include "mainwindow/SendPage.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/frmServer.h"
#include "platform/SerialPort.h"
#include "platform/WindowPlacement.h"
#include "platform/Yield.h"
#include "support/FakeTray.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

// GoogleTest makes a new fixture object for each test, so the records start empty and portFree
// starts true.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace TalveskB;
        Login = QStringLiteral("0");
        ModemCheckTime = QStringLiteral("60");
        // Empty strings stand for no stored window position.
        MainTop = MainLeft = MainWidth = MainHeight = QString();
        TrayIconData = {};
        // Cleared first, so no hook from an earlier test stays beside the three set below.
        frmServer::hooks() = {};
        frmServer::hooks().quit = [this] { calls << QStringLiteral("quit"); };
        frmServer::hooks().saveSettings = [this] {
            calls << QStringLiteral("save");
            return true;
        };
        frmServer::hooks().broadcastLogin = [this](bool login) {
            calls << (login ? QStringLiteral("login") : QStringLiteral("logout"));
        };
        SerialPort::SetCanOpenHook([this](int n) {
            ports << n;
            return portFree;
        });
    }

    void TearDown() override
    {
        // A window already unloaded with deleteLater goes here; the QPointer is then null and the
        // delete below does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
    }

    // Creates the window without showing it. A second call replaces the pointer, so the test
    // deletes the earlier window itself.
    frmServer* open()
    {
        window = new frmServer;
        return window;
    }

    // As start-up brings the window up: minimized, placed at a rectangle in twips, then normal and shown.
    frmServer* openPlaced(const QRect& twips = QRect(600, 600, 9600, 6600))
    {
        frmServer* w = open();
        WindowPlacement::SetState(w, WindowPlacement::State::Minimized);
        WindowPlacement::SetOuterRectTwips(w, twips);
        // Set between placing and restoring, so the state change to normal already finds the
        // window marked as placed.
        TalveskB::MainPlaced = true;
        WindowPlacement::SetState(w, WindowPlacement::State::Normal);
        w->show();
        Yield();
        return w;
    }

    // Lets deferred deletions run, so an unloaded window is gone.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The hooks capture this fixture, so they must not be left in place for a later test.
    ScopedHook hookReset{[] {
        frmServer::hooks() = {};
        SerialPort::SetCanOpenHook({});
    }};
    ScopedProgramFolder folder;
    FakeTray tray;
    QPointer<frmServer> window;
    QStringList calls;
    QList<int> ports;
    bool portFree = true;
};
