#pragma once
// The browse dialog over the network: first the computers and shares that are mounted (GVfs mounts and
// the folders under the network root), then the workgroups the network browser finds, their servers and
// the servers' shares; the folders inside a share are those of its host path. Its choice is a
// network-folder text ("//COMPUTER/share/folder") or, when browsing for computers, a computer name.
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

class NetworkBrowseDialog : public QDialog {
    Q_OBJECT
public:
    // flags: FolderPickers::BIF_BROWSEFORCOMPUTER lets only computers be chosen, anything else only folders.
    NetworkBrowseDialog(QWidget* owner, const QString& title, int flags);

    // What OK returns for the current item: "" when that item cannot be chosen.
    QString choice() const;

    enum Kind { Computer = 0, Share = 1, Folder = 2, Workgroup = 3 };

private:
    void fillComputers();
    void fillWorkgroups();
    bool stopped() const;
    void fillChildren(QTreeWidgetItem* item);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, Kind kind, const QString& name,
                             const QString& networkText, const QString& hostPath);
    void updateButtons();

    QTreeWidget* m_tree = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    int m_flags = 0;
};
