#include "attach/cDTree.h"

#include "attach/FolderContents.h"
#include "core/ImageList.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "core/WaitCursor.h"
#include "platform/AnsiCodec.h"
#include "platform/MsgBox.h"
#include "platform/NetworkBrowser.h"
#include "platform/ProgramFolder.h"
#include "platform/FolderProbe.h"
#include "platform/Yield.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

using namespace TalveskB;

namespace {

const QString NetworkKeyPrefix = QStringLiteral("\\\\");
const QString NoAnswerText = QStringLiteral("ﾌｫﾙﾀﾞが応答しません");
const QString NoNodeText = QStringLiteral("ﾌｫﾙﾀﾞが見つかりません");

bool stopRequested() { return SearchStop; }

// A drive picture: the theme's icon, or the style's when the theme has none.
QPixmap drivePicture(const QString& iconName)
{
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull() || icon.pixmap(16, 16).isNull()) {
        QStyle::StandardPixmap fallback = QStyle::SP_DriveHDIcon;
        if (iconName == QLatin1String("user-home"))
            fallback = QStyle::SP_DirHomeIcon;
        else if (iconName == QLatin1String("drive-removable-media"))
            fallback = QStyle::SP_DriveCDIcon;
        else if (iconName == QLatin1String("folder-remote"))
            fallback = QStyle::SP_DriveNetIcon;
        icon = QApplication::style()->standardIcon(fallback);
    }
    QPixmap surface(16, 16);
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    icon.paint(&painter, surface.rect());
    return surface;
}

} // namespace

namespace TalveskB {

cDTree& FileSelectTree()
{
    static cDTree tree;
    return tree;
}

cDTree& FolderGetTree()
{
    static cDTree tree;
    return tree;
}

} // namespace TalveskB

// ---------------------------------------------------------------- wiring

cDTree::~cDTree() { QObject::disconnect(m_treeGone); }

void cDTree::setTreeView(QTreeWidget* ctlNewTreeView)
{
    // The old view's signal is cut first; otherwise its later destruction would empty the map that
    // by then belongs to the new view.
    QObject::disconnect(m_treeGone);
    m_nodes.clear();
    m_rootKeys.clear();
    m_tree = ctlNewTreeView;
    // The nodes go with the view.
    if (ctlNewTreeView)
        m_treeGone = QObject::connect(ctlNewTreeView, &QObject::destroyed, [this] { m_nodes.clear(); });
}

void cDTree::setImageList(::ImageList* ctlNewImageList)
{
    m_images = ctlNewImageList;
    m_icons.clear();
}

void cDTree::setImageKeyClosedFolder(const QString& mstrNewImageKeyClosedFolder)
{
    m_closedFolder = mstrNewImageKeyClosedFolder;
}

void cDTree::setImageKeyOpenFolder(const QString& mstrNewImageKeyOpenFolder)
{
    m_openFolder = mstrNewImageKeyOpenFolder;
}

void cDTree::setUpTree()
{
    if (!m_tree)
        return;
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setIndentation(16);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setIconSize(QSize(16, 16));
}

// ---------------------------------------------------------------- nodes

QTreeWidgetItem* cDTree::Node(const QString& key) const
{
    if (!m_tree)
        return nullptr;
    return m_nodes.value(key, nullptr);
}

QString cDTree::KeyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

bool cDTree::IsPlaceholder(const QTreeWidgetItem* node)
{
    return node && node->data(0, PlaceholderRole).toBool();
}

// Checking the first child is enough because the placeholder is added right after its parent is
// created, before other children.
bool cDTree::HasPlaceholder(const QTreeWidgetItem* node)
{
    return node && node->childCount() > 0 && IsPlaceholder(node->child(0));
}

QIcon cDTree::nodeIcon(const QString& picture, const QString& selectedPicture)
{
    const QString key = picture + u'\n' + selectedPicture;
    if (const auto it = m_icons.constFind(key); it != m_icons.constEnd())
        return *it;
    QIcon icon;
    if (m_images) {
        const QIcon normal = m_images->icon(picture);
        const QIcon selected = m_images->icon(selectedPicture);
        if (!normal.isNull())
            icon.addPixmap(normal.pixmap(16, 16), QIcon::Normal);
        if (!selected.isNull())
            icon.addPixmap(selected.pixmap(16, 16), QIcon::Selected);
    }
    m_icons.insert(key, icon);
    return icon;
}

QTreeWidgetItem* cDTree::addNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                                 const QString& picture, const QString& selectedPicture)
{
    // A key may occur once in the whole tree; a null result tells the caller that nothing was
    // added.
    if (!m_tree || m_nodes.contains(key))
        return nullptr;
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    node->setData(0, PictureRole, picture);
    node->setData(0, SelectedPictureRole, selectedPicture);
    node->setIcon(0, nodeIcon(picture, selectedPicture));
    if (parent)
        parent->addChild(node);
    else
        m_tree->addTopLevelItem(node);
    m_nodes.insert(key, node);
    return node;
}

void cDTree::removeNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Just this node's key leaves the map, so a node with children must not be passed here: their
    // entries would point at deleted items. The callers pass placeholders, which have none.
    m_nodes.remove(KeyOf(node));
    delete node;
}

void cDTree::collapseQuietly(const QString& key)
{
    if (QTreeWidgetItem* node = Node(key)) {
        // With signals on, the view would report the collapse, and for a root the host's Collapse
        // call would change the current path.
        const QSignalBlocker quiet(m_tree);
        node->setExpanded(false);
    }
}

bool cDTree::askRetry(const QString& key, const QString& failure) const
{
    return MsgBox::show(u'\'' + key + QStringLiteral("'\r") + failure,
                        MsgBox::vbRetryCancel + MsgBox::vbExclamation) == MsgBox::vbRetry;
}

QByteArray cDTree::pathBytes(const QString& key) const
{
    const QTreeWidgetItem* node = Node(key.endsWith(u'/') ? key : key + u'/');
    return node ? node->data(0, PathBytesRole).toByteArray() : QByteArray();
}

bool cDTree::IsAddressable(const QString& key) const { return pathBytes(key).isEmpty(); }

std::optional<QVector<FolderProbe::FolderEntry>> cDTree::readKey(const QString& key, bool markFolders,
                                                                 QString* failure) const
{
    const QByteArray bytes = pathBytes(key);
    return bytes.isEmpty() ? FolderProbe::ReadFolder(key, markFolders, failure)
                           : FolderProbe::ReadFolderBytes(bytes, markFolders, failure);
}

std::optional<QVector<FolderProbe::FolderEntry>> cDTree::ReadFolder(const QString& key, QString* failure) const
{
    return readKey(key, false, failure);
}

bool cDTree::probe(const QString& key, QString* failure) const
{
    const QByteArray bytes = pathBytes(key);
    const FolderProbe::Probe p = bytes.isEmpty() ? FolderProbe::ProbePath(key) : FolderProbe::ProbePathBytes(bytes);
    if (p.readable)
        return true;
    if (failure)
        *failure = p.answered ? qt_error_string(p.error) : NoAnswerText;
    return false;
}

// ---------------------------------------------------------------- the folder tree

void cDTree::FileListInitialize()
{
    setUpTree();
    for (const DriveRoot& root : DriveRoots())
        AddDriveNode(root);
}

void cDTree::AddDriveNode(const DriveRoot& root)
{
    const QString picture = QLatin1Char('k') + root.key;
    if (m_images && !m_images->contains(picture)) {
        m_images->add(picture, QIcon(drivePicture(root.iconName)));
        m_icons.clear();
    }
    // Recorded so that AddFolderNodes can skip it: with roots "/" and "/mnt/x/", listing "/mnt/"
    // adds no second "x".
    m_rootKeys.insert(root.key);
    if (addNode(nullptr, root.key, root.text, picture, QString()))
        AddDummyNode(root.key);
}

void cDTree::AddDummyNode(const QString& key)
{
    QTreeWidgetItem* parent = Node(key);
    if (!parent || HasPlaceholder(parent))
        return;
    if (QTreeWidgetItem* dummy =
            addNode(parent, key + DummyText + u'/', DummyText, m_closedFolder, QString()))
        dummy->setData(0, PlaceholderRole, true);
}

std::optional<QVector<cDTree::SubFolder>> cDTree::ListSubFolders(const QString& path, QString* failure)
{
    std::optional<QVector<FolderProbe::FolderEntry>> entries = readKey(path, true, failure);
    if (!entries)
        return std::nullopt;
    m_listedKey = path;
    m_listed = *entries;
    QStringList names;
    QHash<QString, SubFolder> byName;
    for (const FolderProbe::FolderEntry& e : *entries) {
        if (e.targetType != FolderProbe::EntryType::Folder)
            continue;
        SubFolder sub;
        sub.name = AnsiCodec::decodeFileName(e.nameBytes, &sub.addressable);
        sub.holdsFolder = e.holdsFolder;
        sub.nameBytes = e.nameBytes;
        if (byName.contains(sub.name))
            continue;
        byName.insert(sub.name, sub);
        names.append(sub.name);
    }
    SortNames(names);
    QVector<SubFolder> folders;
    folders.reserve(names.size());
    for (const QString& name : names)
        folders.append(byName.value(name));
    return folders;
}

bool cDTree::AddFolderNodes(const QString& key, QString* failure)
{
    const WaitCursor wait;
    // Our own copy of the names: a listing nested in a yield below works on its own.
    const std::optional<QVector<SubFolder>> folders = ListSubFolders(key, failure);
    if (!folders)
        return false;
    QTreeWidgetItem* node = Node(key);
    if (!node)
        return true;
    const QByteArray parentBytes = node->data(0, PathBytesRole).toByteArray();
    while (HasPlaceholder(node))
        removeNode(node->child(0));
    // The new nodes are added under a collapsed node, so the view lays them out once, at the end.
    const bool expanded = node->isExpanded();
    collapseQuietly(key);
    for (const SubFolder& sub : *folders) {
        QTreeWidgetItem* parent = Node(key);
        if (!parent)
            return true;
        const QString childKey = key + sub.name + u'/';
        if (m_rootKeys.contains(childKey) || Node(childKey))
            continue;
        QTreeWidgetItem* child = addNode(parent, childKey, sub.name, m_closedFolder, m_openFolder);
        // A name that is no UTF-8, or a folder below one, is reached again only through its bytes.
        if (child && (!sub.addressable || !parentBytes.isEmpty()))
            child->setData(0, PathBytesRole,
                           (parentBytes.isEmpty() ? QFile::encodeName(key) : parentBytes) + sub.nameBytes + '/');
        AddDummyIfSubFolders(childKey, sub.holdsFolder);
        Yield();
    }
    if (expanded)
        if (QTreeWidgetItem* parent = Node(key)) {
            const QSignalBlocker quiet(m_tree);
            parent->setExpanded(true);
        }
    return true;
}

void cDTree::AddDummyIfSubFolders(const QString& key, bool holdsFolder)
{
    if (holdsFolder)
        AddDummyNode(key);
}

void cDTree::Collapse(QTreeWidgetItem* Node)
{
    const QString key = KeyOf(Node);
    if (!m_rootKeys.contains(key))
        return;
    // The host lists the root afresh: an earlier listing of it may be stale by now.
    m_listedKey.clear();
    m_listed.clear();
    m_path = key;
    if (m_rootCollapsed)
        m_rootCollapsed(key);
}

void cDTree::Expand(QTreeWidgetItem* Node)
{
    const QString key = KeyOf(Node);
    if (key.endsWith(u'/')) {
        for (;;) {
            // Fetched on each round, because the message box of the last one may have let the tree
            // change.
            QTreeWidgetItem* node = this->Node(key);
            if (!node)
                return;
            QString failure;
            // A placeholder means the folder has not been listed yet; without one a probe is
            // enough.
            if (HasPlaceholder(node) ? AddFolderNodes(key, &failure) : probe(key, &failure))
                return;
            if (!askRetry(key, failure)) {
                collapseQuietly(key);
                return;
            }
        }
    } else if (key.startsWith(NetworkKeyPrefix)) {
        QTreeWidgetItem* node = this->Node(key);
        if (!node)
            return;
        // The placeholder goes before the search, so a workgroup that yields no computers ends up
        // without a child. Later expansions skip computers whose keys exist.
        while (HasPlaceholder(node))
            removeNode(node->child(0));
        GetDomainName(key, true);
    }
}

std::optional<QVector<FolderProbe::FolderEntry>> cDTree::TakeListing(const QString& key)
{
    std::optional<QVector<FolderProbe::FolderEntry>> taken;
    if (!m_listedKey.isEmpty() && m_listedKey == key)
        taken = std::move(m_listed);
    // The store is emptied even when the key differs, so a listing is handed over at most once.
    m_listedKey.clear();
    m_listed.clear();
    return taken;
}

void cDTree::NodeClick(QTreeWidgetItem* Node)
{
    // Drops what an earlier expansion left, so it is not taken for this click's listing.
    m_listedKey.clear();
    m_listed.clear();
    const QString key = KeyOf(Node);
    if (key.isEmpty())
        return;
    for (;;) {
        QString failure;
        // The probe has to come before setPath, which cuts a path back to the deepest folder that
        // answers: with "/a/b/" gone it would quietly select "/a/" instead of asking. Network keys
        // need no probe.
        if ((!key.endsWith(u'/') || probe(key, &failure)) && setPath(key, &failure))
            return;
        if (!askRetry(key, failure)) {
            collapseQuietly(key);
            return;
        }
    }
}

QString cDTree::Path() const
{
    if (m_path.endsWith(u'/') && m_path.size() > 1)
        return m_path.chopped(1);
    return m_path;
}

QString cDTree::GetLongPath(const QString& path)
{
    if (!path.startsWith(u'/'))
        return path;
    QString result = QStringLiteral("/");
    // cleanPath resolves "." and ".." first, then the path grows part by part: "/a/b/note.txt"
    // gives "/a/b/" when a and b are folders, because the file ends the loop.
    for (const QString& part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
        const FolderProbe::Probe p = FolderProbe::ProbePath(result + part);
        if (!p.answered || !p.isFolder)
            break;
        result += part + u'/';
    }
    return result;
}

bool cDTree::setPath(const QString& strNewPath, QString* failure)
{
    const QString given = strNewPath.isEmpty() ? ProgramFolder::path() : strNewPath;
    const QString nodeKey = given.endsWith(u'/') ? given : given + u'/';
    // A folder without a text path is known only by its node: the folders above it are listed already.
    const QString longPath = !pathBytes(nodeKey).isEmpty() ? nodeKey : GetLongPath(given);
    if (!longPath.startsWith(u'/')) {
        m_path = given;
        return true;
    }
    for (qsizetype i = longPath.indexOf(u'/'); i >= 0; i = longPath.indexOf(u'/', i + 1)) {
        const QString prefix = longPath.left(i + 1);
        QTreeWidgetItem* node = Node(prefix);
        if (!node) {
            if (failure)
                *failure = NoNodeText;
            return false;
        }
        if (HasPlaceholder(node) && !AddFolderNodes(prefix, failure))
            return false;
    }
    QTreeWidgetItem* node = Node(longPath);
    if (!node) {
        if (failure)
            *failure = NoNodeText;
        return false;
    }
    {
        // The folders on the way are open already; their expansion needs no listing or probe.
        const QSignalBlocker quiet(m_tree);
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
    }
    m_tree->setCurrentItem(node);
    m_tree->scrollToItem(node);
    m_path = longPath;
    return true;
}

QString cDTree::OmitPathName(const QString& strLongPathName)
{
    if (!strLongPathName.startsWith(u'/'))
        return strLongPathName;
    const QString head = QStringLiteral("/");
    const QString rest = strLongPathName.mid(1);
    const QString name = rest.mid(rest.lastIndexOf(u'/') + 1);
    // For "/a/bb/ccc/file.txt" the rest is "a/bb/ccc/file.txt", the name starts at index 9 and p
    // is 10. A path ending in "/" has an empty name, found at index 0, so p is 1 and the path
    // stays whole.
    const qsizetype p = rest.indexOf(name) + 1; // 1-based; 0 when absent
    if (p <= 3)
        return strLongPathName;
    // Taking p - 2 characters also drops the "/" before the name, leaving "a/bb/ccc" and then
    // "ccc"; the candidate has 17 characters against 18 and wins.
    QString parent = rest.left(p - 2);
    parent = parent.mid(parent.lastIndexOf(u'/') + 1);
    const QString candidate = head + QStringLiteral(".../") + parent + u'/' + name;
    return candidate.size() < strLongPathName.size() ? candidate : strLongPathName;
}

// ---------------------------------------------------------------- the network tree

void cDTree::Initialize()
{
    setUpTree();
    AddEntireNetworkNode();
    GetDomainName(QString(), true);
    if (!m_tree)
        return;
    const QString workgroup = GetWorkGroup();
    GetDomainName(NetworkKeyPrefix + workgroup, false);
}

QString cDTree::GetWorkGroup() { return NetworkBrowser::OwnWorkgroup(stopRequested); }

void cDTree::AddEntireNetworkNode()
{
    addNode(nullptr, EntireNetwork, EntireNetwork, m_netWorkComputer, QString());
}

void cDTree::AddDomainNode(const QString& key)
{
    QTreeWidgetItem* parent = Node(EntireNetwork);
    if (!parent || Node(key))
        return;
    addNode(parent, key, ProperCase(key.mid(2)), m_netWorkDomain, QString());
    AddDummyNode(key);
}

void cDTree::AddComputerNode(const QString& parentKey, const QString& name, bool booMode)
{
    // The two key forms let one computer stand both at the root and under its workgroup.
    const QString key = booMode ? name : NetworkKeyPrefix + name;
    QTreeWidgetItem* parent = booMode ? Node(parentKey) : nullptr;
    // Without this check a lost workgroup node would pass as a null parent, and addNode would put
    // the computer at the root.
    if ((booMode && !parent) || Node(key))
        return;
    addNode(parent, key, ProperCase(name), m_netWork, QString());
}

void cDTree::GetDomainName(const QString& strCheckDomainName, bool booMode)
{
    const WaitCursor wait;
    m_remoteNames.clear();
    const NetworkBrowser::Names workgroups = NetworkBrowser::Workgroups(stopRequested);
    if (!workgroups)
        return;
    for (const QString& workgroup : *workgroups) {
        // Yield may have let the search be stopped or the view go away.
        if (SearchStop || !m_tree)
            return;
        // Both sides are compared in upper case, and this is also the key AddDomainNode gives the
        // workgroup's node, so EnumNetResources can find it as parent.
        const QString name = NetworkKeyPrefix + UCase(workgroup);
        if (strCheckDomainName.isEmpty()) {
            AddDomainNode(name);
        } else if (UCase(strCheckDomainName) == name) {
            EnumNetResources(workgroup, booMode ? name : QString(), booMode);
            return;
        }
        Yield();
    }
}

void cDTree::EnumNetResources(const QString& workgroup, const QString& parentKey, bool booMode)
{
    const NetworkBrowser::Names servers = NetworkBrowser::Servers(workgroup, stopRequested);
    if (!servers)
        return;
    for (const QString& server : *servers) {
        if (SearchStop || !m_tree)
            return;
        const NetworkBrowser::Names shares = NetworkBrowser::Shares(server, stopRequested);
        // Share names ending in "$" are hidden by Windows convention: a computer with just "C$"
        // and "IPC$" is left out, one that also has "docs" is kept. A failed look-up counts as no
        // shares.
        const bool shared = shares && std::any_of(shares->begin(), shares->end(),
                                                  [](const QString& s) { return !s.endsWith(u'$'); });
        if (shared && !m_remoteNames.contains(server)) {
            m_remoteNames.append(server);
            AddComputerNode(parentKey, server, booMode);
        }
        Yield();
    }
}
