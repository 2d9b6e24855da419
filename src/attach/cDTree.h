#pragma once
// The folder and network tree behind a host window's tree view. The host hands it the view and an image
// list, sets the picture keys, calls one set-up (FileListInitialize for the folder tree, Initialize for
// the network tree) and forwards the view's Collapse, Expand and NodeClick events; the class answers
// with the current folder (Path). Folders are listed lazily: a node that may hold folders has the
// placeholder child "\\DUMMY\\" until it is first expanded or lies on a path given to setPath.
//
// Keys: a folder node's key is its host path ending in "/"; network nodes have keys that begin with
// "\\" (a workgroup, a computer at the root), a computer under a workgroup has its name as key, and the
// entire-network node "ﾈｯﾄﾜｰｸ全体". A folder whose key is a root of the tree is not listed under its
// parent again.
#include "attach/DriveRoots.h"
#include "core/ImageList.h"
#include "platform/FolderProbe.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

class cDTree {
public:
    static inline const QString DummyText = QStringLiteral("\\\\DUMMY\\\\");
    static inline const QString EntireNetwork = QStringLiteral("ﾈｯﾄﾜｰｸ全体");
    // Item data of every node.
    static constexpr int KeyRole = 0x0100;             // Qt::UserRole
    static constexpr int PictureRole = 0x0101;         // the picture's key
    static constexpr int SelectedPictureRole = 0x0102; // the picture's key when selected ("" none)
    static constexpr int PlaceholderRole = 0x0103;     // true for the placeholder
    // A folder whose path is no UTF-8 text (its own name or one above it): the host path's bytes with the
    // final "/"; the key then holds the shown name, which names no path.
    static constexpr int PathBytesRole = 0x0104;

    cDTree() = default;
    ~cDTree();
    cDTree(const cDTree&) = delete;
    cDTree& operator=(const cDTree&) = delete;

    QTreeWidget* TreeView() const { return m_tree.data(); }
    // Wires the tree to a view; nodes of an earlier view are forgotten.
    void setTreeView(QTreeWidget* ctlNewTreeView);
    ::ImageList* ImageList() const { return m_images.data(); }
    void setImageList(::ImageList* ctlNewImageList);

    QString ImageKeyClosedFolder() const { return m_closedFolder; }
    void setImageKeyClosedFolder(const QString& mstrNewImageKeyClosedFolder);
    QString ImageKeyOpenFolder() const { return m_openFolder; }
    void setImageKeyOpenFolder(const QString& mstrNewImageKeyOpenFolder);
    QString ImageKeyNetWork() const { return m_netWork; }
    void setImageKeyNetWork(const QString& mstrNewImageKeyNetWork) { m_netWork = mstrNewImageKeyNetWork; }
    QString ImageKeyNetWorkDomain() const { return m_netWorkDomain; }
    void setImageKeyNetWorkDomain(const QString& mstrNewImageKeyNetWorkDomain)
    {
        m_netWorkDomain = mstrNewImageKeyNetWorkDomain;
    }
    QString ImageKeyNetWorkComputer() const { return m_netWorkComputer; }
    void setImageKeyNetWorkComputer(const QString& mstrNewImageKeyNetWorkComputer)
    {
        m_netWorkComputer = mstrNewImageKeyNetWorkComputer;
    }

    // What the host does when a root of the folder tree is collapsed: it lists that folder, which has
    // become the current path.
    void setRootCollapsed(std::function<void(const QString& folder)> handler)
    {
        m_rootCollapsed = std::move(handler);
    }

    // ---- The folder tree ----
    // Set-up with one node per root (DriveRoots), each with the placeholder; the roots are not searched.
    void FileListInitialize();
    // ---- The network tree ----
    // Set-up with "ﾈｯﾄﾜｰｸ全体", a node per workgroup under it, and the computers of the own workgroup at the
    // root. The look-ups end early while SearchStop is on.
    void Initialize();
    // The own workgroup ("" when it cannot be had).
    QString GetWorkGroup();
    // With an empty name a node per workgroup; otherwise the computers of the workgroup whose key
    // ("\\" and its name in upper case) equals the name, case-blind: under its node with booMode, at the
    // root without it.
    void GetDomainName(const QString& strCheckDomainName, bool booMode);

    // ---- Events of the view ----
    // A root of the folder tree becomes the current path and the host lists it; nothing else changes.
    void Collapse(QTreeWidgetItem* Node);
    // Lists a folder's folders the first time (after that only checks that it still answers), a
    // workgroup's computers every time. A folder that cannot be read asks Retry or Cancel; Cancel
    // collapses the node again.
    void Expand(QTreeWidgetItem* Node);
    // The clicked node becomes the current path; a folder that cannot be read asks Retry or Cancel.
    void NodeClick(QTreeWidgetItem* Node);

    // The current path: a folder without its final "/" ("/" itself keeps it), or a network key as given.
    QString Path() const;
    // Makes a folder current: "" is the program folder; the folders along its path are listed and its
    // node selected. Missing last parts are dropped (the deepest folder that exists is taken); a text that
    // is no host path (a network key) becomes current as it is, selecting nothing. False, with the
    // reason, when a folder on the way cannot be listed or has no node; the current path then stays.
    bool setPath(const QString& strNewPath, QString* failure = nullptr);

    // The entries of a folder (key with its final "/") that the last click listed for the tree, once:
    // the file list then shows them without reading the folder again.
    std::optional<QVector<FolderProbe::FolderEntry>> TakeListing(const QString& key);
    // Reads the folder of a key (with or without its final "/"), through its bytes where it has them.
    std::optional<QVector<FolderProbe::FolderEntry>> ReadFolder(const QString& key, QString* failure = nullptr) const;
    // False for a folder node whose path has no text (PathBytesRole): its entries have no path either.
    bool IsAddressable(const QString& key) const;

    // A long path shortened for display: /a/bb/ccc/file.txt gives /.../ccc/file.txt; unchanged when that
    // is not shorter.
    static QString OmitPathName(const QString& strLongPathName);

    // The node with a key, or nullptr.
    QTreeWidgetItem* Node(const QString& key) const;
    static QString KeyOf(const QTreeWidgetItem* node);
    static bool IsPlaceholder(const QTreeWidgetItem* node);
    // True when the node's first child is the placeholder.
    static bool HasPlaceholder(const QTreeWidgetItem* node);

private:
    struct SubFolder {
        QString name;
        bool addressable = true;
        bool holdsFolder = false;
        QByteArray nameBytes;
    };

    void setUpTree();
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                             const QString& picture, const QString& selectedPicture);
    void removeNode(QTreeWidgetItem* node);
    QIcon nodeIcon(const QString& picture, const QString& selectedPicture);
    void collapseQuietly(const QString& key);
    bool askRetry(const QString& key, const QString& failure) const;
    bool probe(const QString& key, QString* failure) const;
    QByteArray pathBytes(const QString& key) const;
    std::optional<QVector<FolderProbe::FolderEntry>> readKey(const QString& key, bool markFolders,
                                                             QString* failure) const;

    void AddDriveNode(const TalveskB::DriveRoot& root);
    void AddDummyNode(const QString& key);
    bool AddFolderNodes(const QString& key, QString* failure);
    std::optional<QVector<SubFolder>> ListSubFolders(const QString& path, QString* failure);
    void AddDummyIfSubFolders(const QString& key, bool holdsFolder);
    static QString GetLongPath(const QString& path);

    void AddEntireNetworkNode();
    void AddDomainNode(const QString& key);
    void AddComputerNode(const QString& parentKey, const QString& name, bool booMode);
    void EnumNetResources(const QString& workgroup, const QString& parentKey, bool booMode);

    QPointer<QTreeWidget> m_tree;
    QMetaObject::Connection m_treeGone;
    QPointer<::ImageList> m_images;
    QString m_path;
    QString m_closedFolder, m_openFolder, m_netWork, m_netWorkDomain, m_netWorkComputer;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    QHash<QString, QIcon> m_icons;
    QSet<QString> m_rootKeys;
    QStringList m_remoteNames; // computers added during the current enumeration
    std::function<void(const QString&)> m_rootCollapsed;
    QString m_listedKey;
    QVector<FolderProbe::FolderEntry> m_listed;
};

namespace TalveskB {
// The tree of the attachment selection window and that of the computer picker; they live as long as
// the program.
cDTree& FileSelectTree();
cDTree& FolderGetTree();
} // namespace TalveskB
