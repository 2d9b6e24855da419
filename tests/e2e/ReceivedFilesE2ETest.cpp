// End to end in the test process: a station copies a file into the own drop folder as a sender's copy does
// and sends the message naming it over UDP; the main window bound to 127.0.0.1 shows it in a received-message
// window, whose received-files command lists the file, and the received-files window moves it.
#include "archive/frmPackFileView.h"
#include "core/ShellFileOps.h"
#include "core/TalveskB.h"
#include "mainwindow/frmServer.h"
#include "messaging/UserDirectory.h"
#include "platform/AnsiCodec.h"
#include "platform/FileOperations.h"
#include "platform/Sound.h"
#include "receive/frmReceive.h"
#include "support/FakeDialogs.h"
#include "support/FakeMsgBox.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/LoopbackPeer.h"
#include "support/MainControls.h"
#include "support/ScopedHook.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace TalveskB;

TEST(ReceivedFilesE2E, AnAttachmentFromAStationIsListedAndMoved)
{
    const ScopedHook reset([] {
        frmServer::hooks() = {};
        Sound::SetBackend({});
    });
    ScopedProgramFolder program;
    FakeTray tray;
    FakeMsgBox boxes;
    FakeDialogs dialogs;
    FakeShell shell;
    Sound::SetBackend({[](const QString&, bool) { return true; }, [] {}});
    frmServer::hooks().quit = [] {};
    frmServer::hooks().saveSettings = [] { return true; };
    frmServer::hooks().broadcastLogin = [](bool) {};
    Login = "0";
    ReceiveDialog = "1";
    QTemporaryDir work;
    const QString drop = work.path() + "/受信/";
    const QString target = work.path() + "/保存先";
    ASSERT_TRUE(QDir().mkpath(drop));
    ASSERT_TRUE(QDir().mkpath(target));

    QPointer<frmServer> main = new frmServer;
    ASSERT_TRUE(Control<UdpSocket>(main, "tcpServer")->Bind(0, "127.0.0.1"));
    UserEntries[0] = {"Mypc", "山田太郎", "127.0.0.1",
                      QString::number(Control<UdpSocket>(main, "tcpServer")->LocalPort()), drop};
    LoopbackPeer station;
    UserEntries.append({"Peer", "花子", "127.0.0.1", QString::number(station.port()), "//PEER/drop"});
    FillUserList(&main->Messages());

    // The station's copy puts the attachment into the drop folder first, then sends the names.
    ASSERT_TRUE(writeFileBytes(work.path() + "/out/議事録 4月.txt", "minutes"));
    ASSERT_EQ(FileOperations::FileOperation(FileOperations::FO_COPY, {work.path() + "/out/議事録 4月.txt"}, drop,
                                   FileOperations::FOF_NOCONFIRMATION)
                  .code,
              0);
    const QByteArray datagram = AnsiCodec::encode(QStringLiteral("花子\rPEER           \r山田太郎(MYPC),\r"
                                                                 "議事録 4月.txt\r資料です"));
    ASSERT_TRUE(
        station.socket().SendData(datagram, "127.0.0.1", Control<UdpSocket>(main, "tcpServer")->LocalPort()));
    ASSERT_TRUE(waitUntil([] { return !ReceiveForms.isEmpty() && ReceiveForms[0]; }));
    auto* received = qobject_cast<frmReceive*>(ReceiveForms[0].data());
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->lvwAddFile->topLevelItemCount(), 1);
    EXPECT_EQ(received->lvwAddFile->topLevelItem(0)->text(0), drop + "議事録 4月.txt");
    ASSERT_TRUE(station.waitForCount(1)) << "the acknowledgement";

    received->mnuFileAllRecv->trigger();
    QPointer<frmPackFileView> files = Existing<frmPackFileView>();
    ASSERT_FALSE(files.isNull());
    ASSERT_EQ(files->LstView->topLevelItemCount(), 1);
    EXPECT_EQ(files->LstView->topLevelItem(0)->text(0), "議事録 4月.txt");
    EXPECT_FALSE(files->LstView->topLevelItem(0)->text(1).isEmpty());
    dialogs.queueFolder(target);
    files->Toolbar1_ButtonClick("Recv");
    EXPECT_EQ(readFileBytes(target + "/議事録 4月.txt"), "minutes");
    EXPECT_FALSE(QFileInfo::exists(drop + "議事録 4月.txt"));
    EXPECT_EQ(files->LstView->topLevelItemCount(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();

    // The shut-down closes what is open and stores the window's placement.
    PackFileViewWidth.clear();
    main->Shutdown();
    EXPECT_TRUE(files.isNull() || !files->isVisible());
    EXPECT_FALSE(PackFileViewWidth.isEmpty());
    delete main.data();
    for (const QPointer<QObject>& w : ReceiveForms)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
