#pragma once
// A placed main window with an own drop folder, and received messages taken into slots as the data-arrival
// handler takes them.
#include "core/TalveskB.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/MsgBox.h"
#include "platform/Yield.h"
#include "receive/ReceivedMessage.h"
#include "receive/frmReceive.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/ScopedHook.h"

#include <QDir>
#include <QPointer>

class ReceiveTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        using namespace TalveskB;
        DialogLeft = QStringLiteral("1500");
        DialogTop = QStringLiteral("1200");
        DialogWidth = QStringLiteral("7500");
        DialogHeight = QStringLiteral("4500");
        dropFolder = folder.dataHome() + QStringLiteral("/drop/");
        QDir().mkpath(dropFolder);
        UserEntries[0].ComputerName = QStringLiteral("MYPC");
        UserEntries[0].AddFolderName = dropFolder;
        frmReceive::hooks() = {};
        main = openPlaced();
    }

    void TearDown() override
    {
        for (const QPointer<QObject>& w : TalveskB::ReceiveForms)
            delete w.data();
        flushDeletes();
        MainWindowTest::TearDown();
    }

    ScopedHook receiveHooks{[] { frmReceive::hooks() = {}; }};

    FakeDialogs dialogs; // font pickers answered by the test; nothing queued cancels

    // A message arrives: a slot is taken and its new window filled.
    frmReceive* arrive(const QString& text, const QString& attachments = QStringLiteral(" "),
                       const QString& sender = QStringLiteral("PC1"))
    {
        using namespace TalveskB;
        const int slot = TakeReceiveSlot(NewReceiveWindow);
        if (slot < 0)
            return nullptr;
        ShowReceivedMessage(qobject_cast<QWidget*>(ReceiveForms[slot].data()), text, attachments, slot, sender);
        return qobject_cast<frmReceive*>(ReceiveForms[slot].data());
    }

    static QString display(const QString& body = QStringLiteral("こんにちは"))
    {
        return QStringLiteral(
                   "送信者　：太郎(PC1)\r\n受信時刻：12:34:56\r\n受信者　：MYPC\r\n添付　　： \r\n\r\n") +
               body + QStringLiteral("\r\n__");
    }

    FakeMsgBox boxes;
    QString dropFolder;
    frmServer* main = nullptr;
};
