/*
 * Shows a tree that is filled lazily: the constructor lists the computers, and the first expansion
 * of an item lists what lies directly below it. Items carry their kind, network text and host path
 * as data, so filling and choosing work from the item alone. choice() decides what may be chosen;
 * both the state of the OK button and the closing of the dialog through OK depend on it.
 */
#include "platform/NetworkBrowseDialog.h"

#include "platform/NetworkPath.h"
#include "platform/FolderPickers.h"
#include "platform/FolderProbe.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Data roles of an item, all on column 0. The host path is empty for a computer, because its
// shares can come from different places.
constexpr int KindRole = Qt::UserRole;
constexpr int NetworkTextRole = Qt::UserRole + 1;
constexpr int HostPathRole = Qt::UserRole + 2;
constexpr int FilledRole = Qt::UserRole + 3;

// Folder names of a listing, sorted case-blind; hidden folders left out.
QStringList folderNames(const QString& hostPath)
{
    // When the folder cannot be listed the result is empty, so the tree shows nothing below it and
    // reports no error.
    QStringList names;
    if (const auto entries = FolderProbe::ReadFolder(hostPath))
        for (const FolderProbe::FolderEntry& e : *entries)
            if (e.isFolder && !e.name.startsWith(u'.'))
                names.append(e.name);
    names.sort(Qt::CaseInsensitive);
    return names;
}
} // namespace

NetworkBrowseDialog::NetworkBrowseDialog(QWidget* owner, const QString& title, int flags)
    : QDialog(owner), m_flags(flags)
{
    setObjectName(QStringLiteral("NetworkBrowseDialog"));
    setWindowTitle(QStringLiteral("フォルダの参照"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("lblTitle"));
    // As plain text, a title holding "<" or "&" is not taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvwNetwork"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    layout->addWidget(m_tree, 1);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(m_buttons);
    // The choice is tested again here, so OK closes the dialog only with a non-empty choice().
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!choice().isEmpty())
            accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &NetworkBrowseDialog::fillChildren);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &NetworkBrowseDialog::updateButtons);

    resize(360, 420);
    // The explicit updateButtons() sets the first state of OK, since filling the tree need not
    // change the current item. Without a current item OK starts disabled.
    fillComputers();
    updateButtons();
}

QTreeWidgetItem* NetworkBrowseDialog::addItem(QTreeWidgetItem* parent, Kind kind, const QString& name,
                                              const QString& networkText, const QString& hostPath)
{
    auto* item = parent ? new QTreeWidgetItem(parent, QStringList{name})
                        : new QTreeWidgetItem(m_tree, QStringList{name});
    item->setData(0, KindRole, int(kind));
    item->setData(0, NetworkTextRole, networkText);
    item->setData(0, HostPathRole, hostPath);
    // The expander is shown before the children are known; without it the user could not open the
    // item, and itemExpanded would not come to fill it.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void NetworkBrowseDialog::fillComputers()
{
    // Keyed case-blind. The spelling of the folder under the network root wins, since the mapping back to
    // a host path matches only GVfs mounts case-blind.
    QMap<QString, QString> computers;
    for (const QString& name : folderNames(NetworkPath::NetworkRoot()))
        computers.insert(name.toLower(), name);
    // A mount adds a computer only when no folder had that name: a folder "PC1" and a mount on
    // "pc1" give one item, "PC1".
    for (const NetworkPath::Share& s : NetworkPath::GvfsShares())
        if (!computers.contains(s.computer.toLower()))
            computers.insert(s.computer.toLower(), s.computer);
    // The map runs in key order, so the computers appear sorted case-blind.
    for (const QString& name : computers)
        addItem(nullptr, Computer, name, QStringLiteral("//") + name, QString());
}

void NetworkBrowseDialog::fillChildren(QTreeWidgetItem* item)
{
    // The flag is set before listing and stays set, so closing and reopening an item does not add
    // its children twice. An empty result is remembered too.
    if (!item || item->data(0, FilledRole).toBool())
        return;
    item->setData(0, FilledRole, true);
    const QString networkText = item->data(0, NetworkTextRole).toString();
    if (item->data(0, KindRole).toInt() == Computer) {
        const QString computer = item->text(0);
        QMap<QString, QPair<QString, QString>> shares; // key -> name, host path
        // Mounted shares go in first and win over a folder of the same name, the precedence
        // ToHostPath() has as well. With "drop" mounted and a folder /smb/PC1/Drop there is one
        // item, "drop", with the host path of the mount.
        for (const NetworkPath::Share& s : NetworkPath::GvfsShares())
            if (s.computer.compare(computer, Qt::CaseInsensitive) == 0)
                shares.insert(s.share.toLower(), {s.share, s.hostPath});
        const QString rootFolder = NetworkPath::NetworkRoot() + u'/' + computer;
        for (const QString& name : folderNames(rootFolder))
            if (!shares.contains(name.toLower()))
                shares.insert(name.toLower(), {name, rootFolder + u'/' + name});
        for (const auto& s : shares)
            addItem(item, Share, s.first, networkText + u'/' + s.first, s.second);
    } else {
        // The name is added to both paths in step, so they keep naming the same folder:
        // "//PC1/drop" and its host path both get "/a".
        const QString hostPath = item->data(0, HostPathRole).toString();
        for (const QString& name : folderNames(hostPath))
            addItem(item, Folder, name, networkText + u'/' + name, hostPath + u'/' + name);
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

QString NetworkBrowseDialog::choice() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return {};
    const int kind = item->data(0, KindRole).toInt();
    // Tested as a bit, so other flags may be set beside it. A computer is returned as its bare
    // name, "PC1", without slashes.
    if (m_flags & FolderPickers::BIF_BROWSEFORCOMPUTER)
        return kind == Computer ? item->text(0) : QString();
    // A computer alone is no folder and gives ""; a share gives "//PC1/drop".
    return kind == Computer ? QString() : item->data(0, NetworkTextRole).toString();
}

void NetworkBrowseDialog::updateButtons()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!choice().isEmpty());
}
