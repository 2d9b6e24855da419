/*
 * Drives the file selection window as a user would and checks what it leaves behind. attach opens
 * the window on the temporary folder or on DefaultFolder and runs the test's lambda while it is
 * open; a lambda that leaves it open ends in a cancel. Rows go from LstView to lstSelect by
 * buttons or double clicks, and only OK copies them to lvwAddFile in the main window. DialogOk,
 * AddFileWidth, DefaultFolder and the frame and window sizes are shared variables that outlive the
 * window, so many checks stand after attach, and some tests set them before opening it again.
 */
#include "attach/FileSelectFixture.h"

#include "core/ImageList.h"
#include "core/Settings.h"
#include "messaging/Messenger.h"
#include "messaging/UserDirectory.h"
#include "platform/AnsiCodec.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"
#include "support/LoopbackPeer.h"
#include "support/MainControls.h"
#include "support/ScopedFileUser.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TalveskB;

namespace {
// The tests append the path of the refused file to this text. The same text appears for names that
// are not valid UTF-8, though it speaks only of commas, backslashes and line breaks.
const QString RefusedText =
    QStringLiteral("ﾌｧｲﾙ名に「,」「\\」や改行を含むﾌｧｲﾙは添付できません\r\nﾌｧｲﾙ名 = ");
}

TEST_F(FileSelectTest, CommonSettingChoosesTheWindowOrTheFileDialog)
{
    file("a.txt");
    // attach returns whether the window came up. The checks inside would be skipped silently if it
    // did not, so the result is checked as well.
    bool shown = attach([&](frmFileSelect* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("添付ﾌｧｲﾙ/ﾌｫﾙﾀﾞ選択"));
        // Set while the window is open and cleared once it has closed, also after a cancel.
        EXPECT_TRUE(main->Send().AddFileBusy);
        EXPECT_EQ(texts(w->LstView), QStringList{"a.txt"});
        EXPECT_EQ(FileSelectTree().Path(), files.path());
        EXPECT_EQ(w->tvwDTree->currentItem(), FileSelectTree().Node(files.path() + u'/'));
        EXPECT_FALSE(w->anmWait->isVisible());
        EXPECT_TRUE(w->LstView->hasFocus());
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty()) << "Common 1 shows no file dialog";
    EXPECT_FALSE(DialogOk) << "cancelled";
    // A cancel leaves the width of the attachment pane as it was; only OK widens it.
    EXPECT_EQ(AddFileWidth, 120);
    EXPECT_FALSE(main->Send().AddFileBusy);
    EXPECT_EQ(Existing<frmFileSelect>(), nullptr);

    Common = QStringLiteral("0");
    dialogs.queueFile(path("a.txt"));
    // With Common "0" the file dialog takes the window's place, so the lambda is not run. The file
    // queued as the dialog's answer goes straight to the main window's list.
    EXPECT_FALSE(attach([](frmFileSelect*) {}));
    EXPECT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(texts(Control<QTreeWidget>(main, "lvwAddFile")), QStringList{path("a.txt")});
}

TEST_F(FileSelectTest, MoveButtonsAddRemoveAndReset)
{
    for (const char* f : {"a.txt", "b.txt", "c.txt", "d.txt"})
        file(f);
    mkdir("Photos");
    const QString base = files.path() + u'/';
    attach([&](frmFileSelect* w) {
        // Folders stand before files, and column 6 holds "1" for a folder and "0" for a file.
        EXPECT_EQ(texts(w->LstView), QStringList({"Photos", "a.txt", "b.txt", "c.txt", "d.txt"}));
        EXPECT_EQ(texts(w->LstView, 6), QStringList({"1", "0", "0", "0", "0"}));
        // "＞" takes only the first of three selected rows, in list order.
        select(w->LstView, {"c.txt", "Photos", "b.txt"});
        QTest::mouseClick(w->cmdRight, Qt::LeftButton);
        EXPECT_EQ(texts(w->lstSelect), QStringList{base + "Photos/*.*"});
        EXPECT_EQ(w->lstSelect->topLevelItem(0)->data(0, RowIconKeyRole).toString(),
                  QStringLiteral("Closed"));
        // ">>" takes all three; the one listed already is not added again.
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        EXPECT_EQ(texts(w->lstSelect), QStringList({base + "Photos/*.*", base + "b.txt", base + "c.txt"}));
        // The folder flag is kept in column 1 here, not in column 6 as in the left list.
        EXPECT_EQ(texts(w->lstSelect, 1), QStringList({"1", "0", "0"}));
        EXPECT_EQ(w->lstSelect->topLevelItem(1)->data(0, RowIconKeyRole).toString(), QStringLiteral("Leaf"));
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        EXPECT_EQ(w->lstSelect->topLevelItemCount(), 3);
        // Nothing selected: nothing added.
        w->LstView->clearSelection();
        QTest::mouseClick(w->cmdRight, Qt::LeftButton);
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        EXPECT_EQ(w->lstSelect->topLevelItemCount(), 3);
        // A double click on a file row adds it, one on a selection row removes it.
        QTreeWidgetItem* d = row(w->LstView, "d.txt");
        // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and
        // not to the tree widget. The row's middle is used for y.
        const QPoint at(20, w->LstView->visualItemRect(d).center().y());
        QTest::mouseClick(w->LstView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->LstView->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(texts(w->lstSelect).last(), base + "d.txt");
        // The top row is the Photos folder, so its removal leaves the three files.
        const QPoint first(20, w->lstSelect->visualItemRect(w->lstSelect->topLevelItem(0)).center().y());
        QTest::mouseClick(w->lstSelect->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(w->lstSelect->viewport(), Qt::LeftButton, {}, first);
        EXPECT_EQ(texts(w->lstSelect), QStringList({base + "b.txt", base + "c.txt", base + "d.txt"}));
        // "＜" removes the selected row; with none selected nothing.
        select(w->lstSelect, {base + "c.txt"});
        QTest::mouseClick(w->cmdLeft, Qt::LeftButton);
        EXPECT_EQ(texts(w->lstSelect), QStringList({base + "b.txt", base + "d.txt"}));
        w->lstSelect->clearSelection();
        QTest::mouseClick(w->cmdLeft, Qt::LeftButton);
        EXPECT_EQ(w->lstSelect->topLevelItemCount(), 2);
        // "<<" empties; the reset empties and rebuilds the icons.
        QTest::mouseClick(w->cmdAllLeft, Qt::LeftButton);
        EXPECT_EQ(w->lstSelect->topLevelItemCount(), 0);
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        // An icon added from outside shows that the reset rebuilds the image list and does not
        // merely empty the selection: the count returns to 2. keyAt counts from 1.
        w->imgListSelect->add(QStringLiteral("stray"), QIcon());
        w->Toolbar->actions().at(1)->trigger();
        EXPECT_EQ(w->lstSelect->topLevelItemCount(), 0);
        EXPECT_EQ(w->imgListSelect->count(), 2);
        EXPECT_EQ(w->imgListSelect->keyAt(1), QStringLiteral("Closed"));
        EXPECT_EQ(w->imgListSelect->keyAt(2), QStringLiteral("Leaf"));
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        // The menu entry empties the selection too, so the list is filled again just before.
        w->mnuPatternNewFile->trigger();
        EXPECT_EQ(w->lstSelect->topLevelItemCount(), 0);
    });
    EXPECT_EQ(Control<QTreeWidget>(main, "lvwAddFile")->topLevelItemCount(), 0) << "cancelled";
}

TEST_F(FileSelectTest, OkAppendsFoldersAndFilesAsTheyAreAndRefusesBadNames)
{
    mkdir("Photos");
    // Each name tests one rule: "x*.*" ends like a folder's pattern but is a file and must not be
    // cut, "trail " must keep its final space, and the comma gets a name refused.
    for (const char* f : {"x*.*", "trail ", "co,mma.txt", "plain.txt"})
        file(f);
    // This row is there before the window opens, so that OK has to append after it and may not
    // drop the second plain.txt.
    main->AddFileRow(path("plain.txt"), QStringLiteral("Leaf"));
    QList<int> widthsInside;
    attach([&](frmFileSelect* w) {
        select(w->LstView, {"Photos", "x*.*", "trail ", "co,mma.txt", "plain.txt"});
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        // Taken before and after the click on OK. A width already changed inside would show as a
        // second value other than 120.
        widthsInside << AddFileWidth;
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        widthsInside << AddFileWidth;
    });
    EXPECT_TRUE(DialogOk);
    EXPECT_EQ(widthsInside, QList<int>({120, 120})) << "the pane widens only after the window closed";
    EXPECT_EQ(AddFileWidth, 1215);
    // After the row that was there come the folder and then the files in name order. co,mma.txt
    // would stand before plain.txt but is refused.
    EXPECT_EQ(
        texts(Control<QTreeWidget>(main, "lvwAddFile")),
        QStringList({path("plain.txt"), path("Photos"), path("plain.txt"), path("trail "), path("x*.*")}))
        << "folders without their pattern, files untrimmed, duplicates kept, the refused one left out";
    EXPECT_EQ(Control<QTreeWidget>(main, "lvwAddFile")->topLevelItem(1)->data(0, Qt::UserRole).toString(),
              QStringLiteral("Closed"));
    // The main window keys a file's icon by its extension in capitals, so plain.txt gives "k.TXT",
    // while the selection window uses "Leaf" for its files.
    EXPECT_EQ(Control<QTreeWidget>(main, "lvwAddFile")->topLevelItem(2)->data(0, Qt::UserRole).toString(),
              QStringLiteral("k.TXT"));
    EXPECT_TRUE(Control<QTreeWidget>(main, "lvwAddFile")->topLevelItem(0)->isSelected())
        << "the first row is selected afterwards";
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, RefusedText + path("co,mma.txt"));

    // OK with an empty selection still widens a collapsed pane.
    AddFileWidth = 120;
    // Empties the list first, so that the final count of 0 shows that OK added nothing.
    main->Messages().Attachments().Clear();
    attach([](frmFileSelect* w) { w->Command4->click(); });
    EXPECT_TRUE(DialogOk);
    EXPECT_EQ(AddFileWidth, 1215);
    EXPECT_EQ(Control<QTreeWidget>(main, "lvwAddFile")->topLevelItemCount(), 0);
}

TEST_F(FileSelectTest, StartFolderAndNamesThatAreNoText)
{
    file("ok.txt");
    // Written through open with raw bytes, since QFile would encode a QString name and could not
    // produce this one. The bytes are no valid UTF-8.
    const QByteArray sjis = QFile::encodeName(files.path()) + "/\x93\xfa\x96\x7b.txt"; // 日本.txt in CP932
    const int fd = ::open(sjis.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A pipe is listed without being opened (an open would block), a broken link as a file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);
    // The target "gone" does not exist, so following the link fails, but the link still gets a
    // row.
    ASSERT_EQ(::symlink("gone", QFile::encodeName(path("broken")).constData()), 0);
    DefaultFolder = files.path(); // no final "/": the add commands append it
    attach([&](frmFileSelect* w) {
        EXPECT_EQ(texts(w->LstView), QStringList({"broken", "ok.txt", "pipe", "日本.txt"}));
        // The broken link has no value in this column. The pipe and the file just created empty
        // both show 0.
        EXPECT_EQ(texts(w->LstView, 1), QStringList({"", "1", "0", "0"}));
        select(w->LstView, {"ok.txt", "日本.txt"});
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        EXPECT_EQ(DefaultFolder, files.path() + u'/');
        // The second file is shown by its CP932 reading, a text that does not lead back to the
        // real bytes, so it is refused and only ok.txt gets in.
        EXPECT_EQ(texts(w->lstSelect), QStringList{path("ok.txt")});
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.lastText(), RefusedText + path("日本.txt"));
    });
    // A start folder that is no host path (a Windows path from the settings) opens the home folder.
    DefaultFolder = QStringLiteral("C:\\Data\\");
    attach([&](frmFileSelect*) { EXPECT_EQ(FileSelectTree().Path(), QDir::cleanPath(QDir::homePath())); });
    // The unusable folder is replaced in the setting as well, so later openings start from home.
    EXPECT_EQ(DefaultFolder, QDir::cleanPath(QDir::homePath()) + u'/');
    ::unlink(sjis.constData());
}

TEST_F(FileSelectTest, NodeClicksListTheFolderAndUnreadableOnesAsk)
{
    file("top.txt");
    file("sub/inner.txt");
    mkdir("locked/x");
    attach([&](frmFileSelect* w) {
        QTreeWidgetItem* sub = FileSelectTree().Node(path("sub") + u'/');
        ASSERT_NE(sub, nullptr);
        // A row outside the visible part could not be hit by the click below.
        w->tvwDTree->scrollToItem(sub);
        QTest::mouseClick(w->tvwDTree->viewport(), Qt::LeftButton, {},
                          w->tvwDTree->visualItemRect(sub).topLeft() + QPoint(30, 5));
        EXPECT_EQ(texts(w->LstView), QStringList{"inner.txt"});
        EXPECT_EQ(DefaultFolder, path("sub") + u'/');

        ::chmod(QFile::encodeName(path("locked")).constData(), 0700);
        // Until the lambda ends, files are reached as another user, whom mode 0700 keeps out of
        // "locked". The folder gets that mode just before, while its owner still acts.
        const ScopedFileUser nobody;
        boxes.queue(MsgBox::vbRetry);
        boxes.queue(MsgBox::vbCancel);
        // Calls the click handler directly. Retry fails a second time and Cancel gives up, so the
        // list and DefaultFolder still belong to "sub".
        w->tvwDTree_NodeClick(FileSelectTree().Node(path("locked") + u'/'));
        EXPECT_EQ(boxes.boxes().size(), 2);
        EXPECT_EQ(DefaultFolder, path("sub") + u'/') << "the folder stays";
        EXPECT_EQ(texts(w->LstView), QStringList{"inner.txt"});
        // A listing that fails shows an empty list.
        ShowFileList(path("locked"));
        EXPECT_EQ(w->LstView->topLevelItemCount(), 0);
    });
}

TEST_F(FileSelectTest, ADatagramMeanwhileIsAnsweredBusy)
{
    LoopbackPeer peer;
    SendMode = QStringLiteral("0");
    // Port 0 lets the system choose a free port. The bind has to come before the entries below,
    // which read the chosen number with LocalPort().
    ASSERT_TRUE(Control<UdpSocket>(main, "tcpServer")->Bind(0, QStringLiteral("127.0.0.1")));
    UserEntries[0] = {QStringLiteral("Mypc"), QStringLiteral("山田太郎"), QStringLiteral("127.0.0.1"),
                      QString::number(Control<UdpSocket>(main, "tcpServer")->LocalPort()), QString()};
    UserEntries.append({QStringLiteral("Peer"), QStringLiteral("花子"), QStringLiteral("127.0.0.1"),
                        QString::number(peer.port()), QString()});
    // The entries were changed directly, so the main window's user list is filled anew from them
    // before the peer's datagram arrives.
    FillUserList(&main->Messages());
    attach([&](frmFileSelect*) {
        const QByteArray message =
            AnsiCodec::encode(QStringLiteral("花子\rPEER           \r山田太郎(MYPC)\r \rこんにちは"));
        ASSERT_TRUE(peer.socket().SendData(message, QStringLiteral("127.0.0.1"),
                                           Control<UdpSocket>(main, "tcpServer")->LocalPort()));
        // The answer must arrive while the window is still open; once attach has returned, the
        // main window is no longer busy.
        ASSERT_TRUE(peer.waitForCount(1));
        EXPECT_TRUE(AnsiCodec::decode(peer.received()[0].data)
                        .endsWith(QStringLiteral("只今ﾒｯｾｰｼﾞは受け付けられません")));
    });
    // The one entry is there without any message having come in; a message window would make it
    // two.
    EXPECT_EQ(ReceiveForms.size(), 1) << "no message window was opened";
}

TEST_F(FileSelectTest, BarsDragAndEverythingIsRememberedAfterASave)
{
    attach([&](frmFileSelect* w) {
        // The left bar to the far left: a tree 330 wide.
        QTest::mousePress(w->picLine, Qt::LeftButton, {}, QPoint(2, 10));
        // The press starts the drag and the release ends it. Moves count only in between, which is
        // why a lone release further down changes nothing.
        EXPECT_TRUE(w->Dragging);
        // Far outside the window, so the result is the limit of the drag and not the mouse
        // position.
        QTest::mouseMove(w->picLine, QPoint(-2000, 10));
        QTest::mouseRelease(w->picLine, Qt::LeftButton, {}, QPoint(-2000, 10));
        EXPECT_FALSE(w->Dragging);
        EXPECT_EQ(FrameWidth, 330);
        // FrameWidth is in twips, the widget's width in pixels, so the expected value has to be
        // converted.
        EXPECT_EQ(w->tvwDTree->width(), Twips::toPixelsX(330));
        // The right bar to the far left: 450 right of the tree.
        QTest::mousePress(w->picRightLine, Qt::LeftButton, {}, QPoint(2, 10));
        QTest::mouseMove(w->picRightLine, QPoint(-2000, 10));
        QTest::mouseRelease(w->picRightLine, Qt::LeftButton, {}, QPoint(-2000, 10));
        // The sum is 900, the number expected after the settings are loaded again.
        EXPECT_EQ(FrameRight, 120 + 330 + 450);

        EXPECT_EQ(w->Layout().r[FileSelectLayout::LstView].right(), FrameRight);
        // A release without a drag does nothing.
        QTest::mouseRelease(w->picLine, Qt::LeftButton, {}, QPoint(2, 10));
        EXPECT_EQ(FrameWidth, 330);
        // Too small springs back.
        w->resize(200, 150);
        // resize asks for 200 x 150 pixels, but by the time it returns the window has grown back
        // above both minimum sizes.
        EXPECT_GT(w->ClientWidthTwips(), FileSelectLayout::MinClientWidth);
        EXPECT_GT(w->ClientHeightTwips(), FileSelectLayout::MinClientHeight);
        // A place that lies whole on the 800 x 600 screen of the tests.
        WindowPlacement::SetOuterRectTwips(w, QRect(600, 1200, 11010, 7500));
    });
    // The place is stored when the window closes, as text in twips. At 96 dpi a pixel is 15 twips:
    // 600 and 11010 make 40 and 734 pixels, ending at 774 of 800, and 1200 and 7500 make 80 and
    // 500, ending at 580 of 600.
    EXPECT_EQ(CommonDialogLeft, QStringLiteral("600"));
    EXPECT_EQ(CommonDialogTop, QStringLiteral("1200"));
    EXPECT_EQ(CommonDialogWidth, QStringLiteral("11010"));
    EXPECT_EQ(CommonDialogHeight, QStringLiteral("7500"));
    ASSERT_TRUE(SaveSettings());
    // Wiped after the save, so the values checked next can only come from LoadSettings.
    FrameWidth = FrameRight = 0;
    CommonDialogLeft.clear();
    LoadSettings();
    EXPECT_EQ(FrameWidth, 330);
    EXPECT_EQ(FrameRight, 900);
    attach([&](frmFileSelect* w) {
        // The second opening has to use the loaded values for the outer rectangle and for both
        // bars.
        EXPECT_EQ(WindowPlacement::OuterRectTwips(w), QRect(600, 1200, 11010, 7500));
        EXPECT_EQ(w->tvwDTree->width(), Twips::toPixelsX(330));
        EXPECT_EQ(w->Layout().r[FileSelectLayout::picRightLine].left, 900);
    });
}

TEST_F(FileSelectTest, ShutdownUnloadsTheOpenWindowAndStoresItsPlace)
{
    attach([&](frmFileSelect* w) {
        WindowPlacement::SetOuterRectTwips(w, QRect(300, 450, 9900, 7200));
        // Destroys the window while the lambda is still running, so w must not be used after this
        // call.
        main->Shutdown();
        EXPECT_EQ(Existing<frmFileSelect>(), nullptr);
    });
    EXPECT_EQ(CommonDialogLeft, QStringLiteral("300"));
    EXPECT_EQ(CommonDialogHeight, QStringLiteral("7200"));
    // An unload by shutdown counts as a cancel, yet the place of the window is stored all the
    // same.
    EXPECT_FALSE(DialogOk);
}

TEST_F(FileSelectTest, ScreenshotWithTheTreeExpanded)
{
    for (const char* f : {"報告書.txt", "議事録.doc", "Makefile", "写真/夏.jpg", "資料/2024/a.txt"})
        file(f);
    // Starting two levels down makes the tree open the way to 資料/2024, which gives the picture its
    // expanded nodes.
    DefaultFolder = path("資料/2024");
    attach([&](frmFileSelect* w) {
        select(w->LstView, {"a.txt"});
        QTest::mouseClick(w->cmdAllRight, Qt::LeftButton);
        // Changes only the list on the left to the top folder; the selection made in 資料/2024 stays
        // in the right list.
        ShowFileList(files.path());
        select(w->LstView, {"報告書.txt", "写真"});
        // grab renders the widget into a pixmap itself, so other windows cannot cover it.
        const QImage shot = w->grab().toImage();
        EXPECT_TRUE(shot.save(artifactsFolder() + QStringLiteral("/attach-selection-window.png")));
    });
}

// A folder whose name is no UTF-8 (日本 in CP932) is shown by its CP932 reading, entered by its real bytes:
// a click lists its files, an expansion its folders, and a folder inside it is listed too. Its rows have
// no path, so nothing in it is attached by a text that names another file.
TEST_F(FileSelectTest, AFolderWhoseNameIsNoUtf8IsEnteredAndListed)
{
    // Helpers that take a QString cannot name this folder, so it is made and removed with raw
    // calls. The removal at the end goes from the inside out, because rmdir takes only empty
    // folders.
    const QByteArray folder = QFile::encodeName(files.path()) + "/\x93\xfa\x96\x7b";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/inner").constData(), 0755), 0);
    for (const QByteArray& name : {folder + "/a.txt", folder + "/inner/b.txt"}) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    attach([&](frmFileSelect* w) {
        cDTree& tree = FileSelectTree();
        // The key uses the readable name, though no folder with that UTF-8 name exists on disk. It
        // serves only to find the node.
        const QString key = path("日本") + u'/';
        QTreeWidgetItem* node = tree.Node(key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), QStringLiteral("日本"));
        // The node carries the real bytes beside its text. Listing has to use them, since the path
        // made from the text leads nowhere.
        EXPECT_EQ(node->data(0, cDTree::PathBytesRole).toByteArray(), folder + '/');
        EXPECT_TRUE(cDTree::HasPlaceholder(node)) << "it holds a folder";
        w->tvwDTree_NodeClick(node);
        EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(tree.Path(), path("日本"));
        EXPECT_EQ(texts(w->LstView), QStringList({"inner", "a.txt"}));
        // An empty path marks the row as one that cannot be attached, although the file itself is
        // listed by name.
        EXPECT_EQ(row(w->LstView, "a.txt")->data(0, RowPathRole).toString(), QString());
        tree.Expand(tree.Node(key));
        QTreeWidgetItem* inner = tree.Node(key + QStringLiteral("inner/"));
        ASSERT_NE(inner, nullptr);
        // A child's bytes are its parent's bytes plus its own name. "inner" is plain ASCII, but it
        // can be reached only through the raw bytes of the folder above.
        EXPECT_EQ(inner->data(0, cDTree::PathBytesRole).toByteArray(), folder + "/inner/");
        w->tvwDTree_NodeClick(inner);
        EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(texts(w->LstView), QStringList{"b.txt"});
    });
    ::unlink((folder + "/inner/b.txt").constData());
    ::unlink((folder + "/a.txt").constData());
    ::rmdir((folder + "/inner").constData());
    ::rmdir(folder.constData());
}
