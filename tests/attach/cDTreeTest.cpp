/*
 * Runs cDTree, a folder tree shown in a QTreeWidget, against real temporary folders, a mount table
 * given as text and message boxes answered by the test. The folder tests call FileListInitialize
 * for the roots first, since setPath, Expand, NodeClick and Collapse work on the nodes that hang
 * from them. Nodes are looked up by key, the folder's path with a final "/", and a placeholder
 * child marks a folder that is not listed yet. The mount source and the yield hook are set by free
 * functions, not on the tree, so they are cleared after each folder test. The last test checks the
 * shortening of paths and needs no tree.
 */
#include "attach/cDTree.h"

#include "attach/TreePictures.h"
#include "core/ImageList.h"
#include "platform/Mounts.h"
#include "platform/MsgBox.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/Yield.h"
#include "support/DeadFolder.h"
#include "support/FakeMsgBox.h"
#include "support/ScopedFileUser.h"
#include "support/ScopedNetwork.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder tree over a view of its own, with the mount table given by the test.
class FolderTreeTest : public ::testing::Test {
protected:
    // QTemporaryDir creates its folder for the owner alone. Mode 0755 lets the second user of the
    // unreadable-folder test pass through it, so that only the folder locked there refuses access.
    void SetUp() override
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        // The rows have the format of /proc/self/mountinfo. "/" and the two media mounts become
        // roots, /proc and /mnt/backup do not. The gvfsd-fuse row is no root itself; it makes the
        // tree take the shares inside that folder as roots.
        setMounts("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                  "40 22 8:17 / /media/taro/USB rw - vfat /dev/sdb1 rw\n"
                  "41 22 8:18 / /run/media/taro/CARD rw - vfat /dev/sdc1 rw\n"
                  "42 22 0:5 / /proc rw - proc proc rw\n"
                  "43 22 0:6 / /mnt/backup rw - ext4 /dev/sdd1 rw\n"
                  "44 22 0:44 / " +
                  QFile::encodeName(m_network.gvfsFolder()) + " rw - fuse.gvfsd-fuse gvfsd-fuse rw\n");
        TalveskB::AddTreePictures(&m_images);
        m_tree.setTreeView(&m_view);
        m_tree.setImageList(&m_images);
        // Folder nodes carry these two keys in PictureRole and SelectedPictureRole. Roots have a
        // picture of their own, keyed "k" plus the node's key.
        m_tree.setImageKeyClosedFolder(QStringLiteral("ClosedFolder"));
        m_tree.setImageKeyOpenFolder(QStringLiteral("OpenFolder"));
        m_tree.setRootCollapsed([this](const QString& folder) { m_collapsed << folder; });
    }
    // Source and hook would outlive the fixture otherwise, and a hook may hold references to the
    // test that set it.
    void TearDown() override
    {
        Mounts::SetSource({});
        SetYieldHook({});
    }

    void setMounts(const QByteArray& table)
    {
        // The lambda keeps its own copy of the table, so a temporary may be passed. A test may
        // call this again later; a tree initialized after that sees the new table.
        Mounts::SetSource([table] { return table; });
    }
    QString path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
    // mkpath creates missing parents too: mkdir("t/deep/inner") also makes t and deep. A failed
    // ASSERT_TRUE returns from this helper, not from the calling test.
    void mkdir(const QString& rel) const { ASSERT_TRUE(QDir().mkpath(path(rel))); }
    QString key(const QString& rel) const { return path(rel) + u'/'; }
    QTreeWidgetItem* node(const QString& rel) const { return m_tree.Node(key(rel)); }
    // The texts of a node's children, placeholder shown as "+".
    static QStringList children(const QTreeWidgetItem* n)
    {
        // A null node gives an empty list, just as a node without children does. Whether the node
        // exists shows in the list of its parent.
        QStringList texts;
        for (int i = 0; n && i < n->childCount(); ++i)
            texts << (cDTree::IsPlaceholder(n->child(i)) ? QStringLiteral("+") : n->child(i)->text(0));
        return texts;
    }
    static QStringList keysOfRoots(const QTreeWidget& view)
    {
        QStringList keys;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            keys << cDTree::KeyOf(view.topLevelItem(i));
        return keys;
    }

    ScopedProgramFolder m_folder;
    ScopedNetwork m_network;
    QTemporaryDir m_dir;
    QTreeWidget m_view;
    ImageList m_images{QStringLiteral("imgDriveImage")};
    // Declared after the view and the image list it is given, so it is destroyed before them.
    cDTree m_tree;
    FakeMsgBox m_boxes;
    QStringList m_collapsed;
};

} // namespace

TEST_F(FolderTreeTest, RootsComeFromTheMountTableUnsearched)
{
    const QString share = m_network.mountGvfs(QStringLiteral("server=pc1,share=drop"));
    // The USB root lies below /media, so a tree that looked into its roots would be held up here
    // and miss the time limit.
    DeadFolder dead(QStringLiteral("/media"));
    QElapsedTimer clock;
    clock.start();
    m_tree.FileListInitialize();
    EXPECT_LT(clock.elapsed(), 2000) << "no root is looked at";

    const QString home = QDir::cleanPath(QDir::homePath());
    // The order is fixed: "/", the home folder, the media mounts in table order, then the network
    // shares. Other tests rely on it when they take item 0 as "/" and item 1 as home.
    EXPECT_EQ(keysOfRoots(m_view),
              QStringList({"/", home + "/", "/media/taro/USB/", "/run/media/taro/CARD/", share + "/"}));
    // "/" is shown whole, other local roots by their last part. A share is named from its GVfs
    // folder: server=pc1,share=drop gives //pc1/drop.
    const QStringList texts{"/", QFileInfo(home).fileName(), "USB", "CARD", "//pc1/drop"};
    for (int i = 0; i < m_view.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* root = m_view.topLevelItem(i);
        EXPECT_EQ(root->text(0), texts[i]);
        EXPECT_EQ(root->data(0, cDTree::PictureRole).toString(), u'k' + cDTree::KeyOf(root));
        EXPECT_TRUE(m_images.contains(u'k' + cDTree::KeyOf(root)));
        EXPECT_EQ(children(root), QStringList{"+"}) << "every root may be expanded";
        EXPECT_EQ(root->child(0)->text(0), QStringLiteral("\\\\DUMMY\\\\"));
        // The placeholder's key is built like that of a real child, so a folder with that very
        // name would have the same key. The next test checks that the two are still told apart.
        EXPECT_EQ(cDTree::KeyOf(root->child(0)), cDTree::KeyOf(root) + QStringLiteral("\\\\DUMMY\\\\/"));
        EXPECT_EQ(root->child(0)->data(0, cDTree::PictureRole).toString(), QStringLiteral("ClosedFolder"));
    }
    // Without the GVfs mount in the table its folder gives no roots.
    setMounts("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    QTreeWidget other;
    // A view is all this tree is given; it has no image list, picture keys or collapse callback.
    cDTree second;
    second.setTreeView(&other);
    second.FileListInitialize();
    // Home stays a root because it does not come from the mount table.
    EXPECT_EQ(keysOfRoots(other), QStringList({"/", home + "/"}));
}

TEST_F(FolderTreeTest, PlaceholderOnlyWhereAFolderHoldsAFolderAndListingOnce)
{
    mkdir("t/empty");
    ASSERT_TRUE(writeFileBytes(path("t/filesonly/a.txt"), "a"));
    mkdir("t/deep/inner");
    mkdir("t/.hid/x");
    mkdir("t/\\\\DUMMY\\\\/x"); // a real folder named like the placeholder
    m_tree.FileListInitialize();
    // setPath opens the way down to t and lists t itself, so the children of t have nodes and have
    // been checked for folders inside.
    ASSERT_TRUE(m_tree.setPath(path("t")));
    EXPECT_EQ(m_tree.Path(), path("t"));
    EXPECT_EQ(m_view.currentItem(), node("t"));
    // Hidden folders are listed too. The order follows the character codes: "." is 0x2E, "\" is
    // 0x5C and "d" is 0x64.
    EXPECT_EQ(children(node("t")), QStringList({".hid", "\\\\DUMMY\\\\", "deep", "empty", "filesonly"}));
    EXPECT_EQ(children(node("t/.hid")), QStringList{"+"});
    EXPECT_EQ(children(node("t/\\\\DUMMY\\\\")), QStringList{"+"}) << "a folder, not the placeholder";
    EXPECT_EQ(children(node("t/deep")), QStringList{"+"});
    EXPECT_TRUE(children(node("t/empty")).isEmpty());
    EXPECT_TRUE(children(node("t/filesonly")).isEmpty());
    EXPECT_EQ(node("t/deep")->data(0, cDTree::PictureRole).toString(), QStringLiteral("ClosedFolder"));
    EXPECT_EQ(node("t/deep")->data(0, cDTree::SelectedPictureRole).toString(), QStringLiteral("OpenFolder"));

    // The node's own name equals the placeholder's text, yet the expansion must replace only the
    // child below it.
    m_tree.Expand(node("t/\\\\DUMMY\\\\"));
    EXPECT_EQ(children(node("t/\\\\DUMMY\\\\")), QStringList{"x"});
    m_tree.Expand(node("t/deep"));
    EXPECT_EQ(children(node("t/deep")), QStringList{"inner"});
    // Listed once: a folder made afterwards gets no node, a second expansion only checks the folder.
    mkdir("t/deep/later");
    m_tree.Expand(node("t/deep"));
    EXPECT_EQ(children(node("t/deep")), QStringList{"inner"});
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
    // "later" exists on disk but has no node, because "deep" was listed before it was made. That
    // makes setPath fail, whereas for a folder missing on disk it stops at the nearest existing
    // parent and succeeds (see PathTable).
    EXPECT_FALSE(m_tree.setPath(path("t/deep/later")));
    EXPECT_EQ(m_tree.Path(), path("t")) << "a failed path leaves the current one";
}

TEST_F(FolderTreeTest, PathTable)
{
    mkdir("p/sub");
    const QString home = QDir::cleanPath(QDir::homePath());
    QDir().mkpath(home + QStringLiteral("/docs"));
    m_tree.FileListInitialize();
    // "path" is what Path() returns afterwards, "selects" whether a node becomes current. For
    // p/gone/sub the walk stops at p. The last two entries do not start with "/": they are
    // accepted and kept as given, but no node is selected.
    const struct {
        QString given, path;
        bool selects;
    } cases[] = {
        {"", ProgramFolder::path(), true},
        {path("p/sub"), path("p/sub"), true},
        {path("p/sub/"), path("p/sub"), true},
        {path("p/sub/gone"), path("p/sub"), true},
        {path("p/gone/sub"), path("p"), true},
        {path("p//sub/./"), path("p/sub"), true},
        {"/", "/", true},
        {home + "/docs", home + "/docs", true},
        {"relative/folder", "relative/folder", false},
        {"\\\\PC1", "\\\\PC1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        // Without this the node selected by the case before would still be current in the cases
        // that select nothing.
        m_view.setCurrentItem(nullptr);
        ASSERT_TRUE(m_tree.setPath(c.given));
        EXPECT_EQ(m_tree.Path(), c.path);
        // A key is the path plus "/", except for "/", which is its own key.
        if (c.selects)
            EXPECT_EQ(cDTree::KeyOf(m_view.currentItem()), c.path == "/" ? c.path : c.path + u'/');
        else
            EXPECT_EQ(m_view.currentItem(), nullptr);
    }
    // The home folder is a root: it is not listed under its parent, and its folders hang from the root.
    const QTreeWidgetItem* docs = m_tree.Node(home + "/docs/");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->parent(), m_view.topLevelItem(1));
    if (QTreeWidgetItem* parent = m_tree.Node(QFileInfo(home).path() + u'/')) {
        for (int i = 0; i < parent->childCount(); ++i)
            EXPECT_NE(cDTree::KeyOf(parent->child(i)), home + u'/');
    }
}

TEST_F(FolderTreeTest, CollapsingARootListsItAndMakesItCurrent)
{
    mkdir("c/sub");
    m_tree.FileListInitialize();
    ASSERT_TRUE(m_tree.setPath(path("c/sub")));
    m_tree.Collapse(node("c"));
    EXPECT_TRUE(m_collapsed.isEmpty()) << "only a root";
    EXPECT_EQ(m_tree.Path(), path("c/sub"));
    // The current folder c/sub lies below this root, so the collapse has to move the path up to
    // it.
    m_tree.Collapse(m_view.topLevelItem(0));
    EXPECT_EQ(m_collapsed, QStringList{"/"});
    EXPECT_EQ(m_tree.Path(), QStringLiteral("/"));
}

// The expansion of a root keeps its listing for the click that follows; a collapse later must not hand
// that listing to the host, which lists the root afresh.
TEST_F(FolderTreeTest, CollapsingARootThatWasListedLastListsItAgain)
{
    const QString home = QDir::cleanPath(QDir::homePath()) + u'/';
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("before/x")));
    m_tree.FileListInitialize();
    m_tree.Expand(m_tree.Node(home));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("after")));
    // Starts with a value on purpose: if the callback never ran, has_value() would stay true and
    // the test would fail.
    std::optional<QVector<FolderProbe::FolderEntry>> handed = QVector<FolderProbe::FolderEntry>{};
    // Replaces the callback from SetUp and asks for the kept listing, as a host would on a
    // collapse.
    m_tree.setRootCollapsed([&](const QString& folder) { handed = m_tree.TakeListing(folder); });
    m_tree.Collapse(m_tree.Node(home));
    EXPECT_FALSE(handed.has_value()) << "the stale listing of the expansion was handed over";
    EXPECT_EQ(m_tree.Path(), QDir::cleanPath(home));
    // These folders lie in the home folder, not in m_dir, so nothing else in this test removes
    // them.
    QDir(home + QStringLiteral("before")).removeRecursively();
    QDir(home + QStringLiteral("after")).removeRecursively();
}

TEST_F(FolderTreeTest, UnreadableFolderAsksRetryThenCancelCollapses)
{
    mkdir("u/locked/inside");
    ::chmod(QFile::encodeName(path("u/locked")).constData(), 0700);
    m_tree.FileListInitialize();
    ASSERT_TRUE(m_tree.setPath(path("u")));
    QTreeWidgetItem* locked = node("u/locked");
    ASSERT_NE(locked, nullptr);
    m_view.expandItem(node("u"));
    // Begins only after u was listed: the other user could not look into "locked", and the node
    // would then not have been given its placeholder by a successful look.
    const ScopedFileUser nobody;

    // The answers are used in this order, so one click brings two boxes: Retry repeats the
    // attempt, which fails again, and Cancel ends it.
    m_boxes.queue(MsgBox::vbRetry);
    m_boxes.queue(MsgBox::vbCancel);
    m_tree.NodeClick(locked);
    ASSERT_EQ(m_boxes.boxes().size(), 2) << "Retry asks again while the folder stays unreadable";
    const FakeMsgBox::Box& box = m_boxes.boxes()[0];
    EXPECT_EQ(box.text, u'\'' + key("u/locked") + QStringLiteral("'\r") + qt_error_string(EACCES));
    EXPECT_EQ(box.style, MsgBox::vbRetryCancel + MsgBox::vbExclamation);
    EXPECT_EQ(box.title, QStringLiteral("たるべすく"));
    EXPECT_EQ(m_tree.Path(), path("u")) << "Cancel ends the click";
    EXPECT_FALSE(locked->isExpanded());

    // Expanding it the first time: the listing fails, Cancel keeps the placeholder for a later try.
    m_boxes.queue(MsgBox::vbCancel);
    m_tree.Expand(locked);
    EXPECT_EQ(m_boxes.boxes().size(), 3);
    EXPECT_EQ(children(locked), QStringList{"+"});
}

TEST_F(FolderTreeTest, FolderThatDoesNotAnswerFailsInTime)
{
    mkdir("d/dead/inside/more");
    m_tree.FileListInitialize();
    ASSERT_TRUE(m_tree.setPath(path("d")));
    // Goes dead only after setPath listed d, so the node already has the placeholder that is
    // checked at the end.
    DeadFolder dead(path("d/dead"));
    QElapsedTimer clock;
    clock.start();
    m_tree.Expand(node("d/dead")); // the box's default answer is not Retry
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(m_boxes.boxes().size(), 1);
    EXPECT_EQ(m_boxes.lastText(), u'\'' + key("d/dead") + QStringLiteral("'\rﾌｫﾙﾀﾞが応答しません"));
    EXPECT_EQ(children(node("d")), QStringList{"dead"});
    EXPECT_EQ(children(node("d/dead")), QStringList{"+"});
}

TEST_F(FolderTreeTest, LinkLoopIsFollowedOneLevelPerExpansion)
{
    mkdir("loop");
    // "." is resolved from the folder that holds the link, so loop/l is loop again and holds
    // another l without end.
    ASSERT_EQ(::symlink(".", QFile::encodeName(path("loop/l")).constData()), 0);
    m_tree.FileListInitialize();
    ASSERT_TRUE(m_tree.setPath(path("loop")));
    QString rel = QStringLiteral("loop");
    // Each turn expands one node and finds one new l below it: loop/l, then loop/l/l. Thirty
    // levels stay below the 40 links that Linux follows in one path.
    for (int depth = 1; depth <= 30; ++depth) {
        rel += QStringLiteral("/l");
        QTreeWidgetItem* n = node(rel);
        ASSERT_NE(n, nullptr) << depth;
        ASSERT_EQ(children(n), QStringList{"+"}) << depth;
        m_tree.Expand(n);
    }
    EXPECT_EQ(children(node(rel)), QStringList{"l"});
    EXPECT_TRUE(m_boxes.boxes().isEmpty());
}

TEST_F(FolderTreeTest, AClickDuringAListingListsUnderTheRightNodes)
{
    // Padded to f00 up to f19, so that order by name is also order by number.
    for (int i = 0; i < 20; ++i)
        mkdir(QStringLiteral("w/wide/f%1").arg(i, 2, 10, QLatin1Char('0')));
    mkdir("w/other/inner");
    m_tree.FileListInitialize();
    ASSERT_TRUE(m_tree.setPath(path("w")));
    int yields = 0;
    SetYieldHook([&] {
        // The test for exactly 3 lets the nested calls run once, in the middle of listing "wide".
        // They yield as well, but the count is past 3 by then, so the hook does not start them
        // again.
        if (++yields == 3) {
            m_tree.Expand(node("w/other"));
            m_tree.NodeClick(node("w/other/inner"));
        }
    });
    // The hook refers to the local "yields". This object is declared later and so destroyed
    // earlier, which clears the hook before the counter goes, also when an ASSERT leaves the test.
    struct Unhook {
        ~Unhook() { SetYieldHook({}); }
    } unhook;
    m_tree.Expand(node("w/wide"));
    EXPECT_GE(yields, 20) << "events run after each folder node";
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(children(node("w/wide")), expected);
    EXPECT_EQ(children(node("w/other")), QStringList{"inner"});
    // The click made during the listing keeps its effect: finishing the outer expansion does not
    // move the path back.
    EXPECT_EQ(m_tree.Path(), path("w/other/inner"));
}

TEST(OmitPathName, ShortensOnlyWhenShorter)
{
    // The last folder and the file name are kept, what comes before becomes "/...". The first path
    // shrinks from 18 to 17 characters. "/a/b/c.txt" has 10 and would grow to 12 as
    // "/.../b/c.txt", so it stays, as do relative paths.
    const struct {
        QString path, expected;
    } cases[] = {
        {"/a/bb/ccc/file.txt", "/.../ccc/file.txt"},
        {"/home/taro/docs/2024/report.txt", "/.../2024/report.txt"},
        {"/a/b/c.txt", "/a/b/c.txt"},
        {"/ab/x/ab", "/ab/x/ab"},
        {"/file.txt", "/file.txt"},
        {"relative/a/b/c/d.txt", "relative/a/b/c/d.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cDTree::OmitPathName(c.path), c.expected) << c.path.toStdString();
}
