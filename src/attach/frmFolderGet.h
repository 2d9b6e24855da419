#pragma once
// The computer picker: the network tree (workgroups, their computers, the own workgroup's computers at
// the root) with OK, Cancel and a stop button for the search. OK leaves the clicked node's name in
// SelectedComputerName and sets DialogOk. No command of the program opens it yet.
#include <QDialog>

class ImageList;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmFolderGet : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("ｺﾝﾋﾟｭｰﾀ名指定");

    explicit frmFolderGet(QWidget* owner = nullptr);
    ~frmFolderGet() override;

    QLabel* Label1;
    QTreeWidget* tvwDTree;
    QLabel* anmWait;
    QPushButton *cmdStop, *Command2, *Command1;
    ImageList* imlDriveFolder;

    bool Activated = false;
    // True while the first activation builds the tree.
    bool Building() const { return m_building; }

    // The first activation builds the tree; a stop ends that build only.
    void Form_Activate();
    void SetValue() {}
    void Command1_Click();
    void Command2_Click();
    void cmdStop_Click();
    // Esc and a close from the window manager count as Cancel; during the build they stop it first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void unload();

    bool m_building = false;
    bool m_cancelAfterBuild = false;
};

namespace TalveskB {
// Shows the picker modally over the owner.
void ShowFolderGet(QWidget* owner);
} // namespace TalveskB
