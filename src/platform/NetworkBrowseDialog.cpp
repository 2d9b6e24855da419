#include "platform/NetworkBrowseDialog.h"

#include "platform/FolderPickers.h"
#include "platform/FolderProbe.h"
#include "platform/NetworkBrowser.h"
#include "platform/NetworkPath.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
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
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!choice().isEmpty())
            accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &NetworkBrowseDialog::fillChildren);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &NetworkBrowseDialog::updateButtons);

    resize(360, 420);
    fillComputers();
    updateButtons();
    // The network is searched once the dialog shows the mounted computers.
    QTimer::singleShot(0, this, &NetworkBrowseDialog::fillWorkgroups);
}

bool NetworkBrowseDialog::stopped() const { return !isVisible(); }

void NetworkBrowseDialog::fillWorkgroups()
{
    QPointer<NetworkBrowseDialog> self(this);
    const NetworkBrowser::Names workgroups = NetworkBrowser::Workgroups([self] { return !self || self->stopped(); });
    if (!self || !workgroups)
        return;
    QStringList names = *workgroups;
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names)
        if (!name.isEmpty())
            addItem(nullptr, Workgroup, name, QString(), QString());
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
    if (!item || item->data(0, FilledRole).toBool())
        return;
    item->setData(0, FilledRole, true);
    QPointer<NetworkBrowseDialog> self(this);
    const auto stop = [self] { return !self || self->stopped(); };
    const QString networkText = item->data(0, NetworkTextRole).toString();
    const int kind = item->data(0, KindRole).toInt();
    if (kind == Workgroup) {
        const NetworkBrowser::Names servers = NetworkBrowser::Servers(item->text(0), stop);
        if (!self)
            return;
        QStringList names = servers.value_or(QStringList());
        names.sort(Qt::CaseInsensitive);
        for (const QString& name : names)
            if (!name.isEmpty())
                addItem(item, Computer, name, QStringLiteral("//") + name, QString());
    } else if (kind == Computer) {
        const QString computer = item->text(0);
        // Mounted shares first, each with its mount's host path; then the shares the server offers that
        // are not mounted, reached through the mapping of their network text.
        QMap<QString, QPair<QString, QString>> mounted; // key -> name, host path
        for (const NetworkPath::Share& s : NetworkPath::GvfsShares())
            if (s.computer.compare(computer, Qt::CaseInsensitive) == 0)
                mounted.insert(s.share.toLower(), {s.share, s.hostPath});
        const QString rootFolder = NetworkPath::NetworkRoot() + u'/' + computer;
        for (const QString& name : folderNames(rootFolder))
            if (!mounted.contains(name.toLower()))
                mounted.insert(name.toLower(), {name, rootFolder + u'/' + name});
        const NetworkBrowser::Names offered = NetworkBrowser::Shares(computer, stop);
        if (!self)
            return;
        QMap<QString, QString> others; // key -> name
        for (const QString& name : offered.value_or(QStringList()))
            if (!name.isEmpty() && !name.endsWith(u'$') && !name.contains(u'/') && !name.contains(u'\\') &&
                !mounted.contains(name.toLower()))
                others.insert(name.toLower(), name);
        for (const auto& s : mounted)
            addItem(item, Share, s.first, networkText + u'/' + s.first, s.second);
        for (const QString& name : others) {
            const QString text = networkText + u'/' + name;
            addItem(item, Share, name, text, NetworkPath::ToHostPath(text));
        }
    } else {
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
    if (m_flags & FolderPickers::BIF_BROWSEFORCOMPUTER)
        return kind == Computer ? item->text(0) : QString();
    return kind == Share || kind == Folder ? item->data(0, NetworkTextRole).toString() : QString();
}

void NetworkBrowseDialog::updateButtons()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!choice().isEmpty());
}
