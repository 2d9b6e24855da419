#pragma once
// The attachment selection window: the folder tree on the left, the current folder's contents in the
// middle, the selection on the right with four move buttons, two splitter bars between the panes. OK
// appends the selection to the main window's attachment list and sets DialogOk; Cancel, Esc and a close
// from the window manager take nothing. Modal, one instance, a fresh one at every showing.
#include "attach/FileSelectLayout.h"

#include <QDialog>

#include <array>

class ImageList;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class frmFileSelect : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("添付ﾌｧｲﾙ/ﾌｫﾙﾀﾞ選択");

    // Creates the window over its owner and runs its load (placement, flat toolbar, bar colours).
    explicit frmFileSelect(QWidget* owner = nullptr);
    ~frmFileSelect() override;

    // ---- Menu ----
    QMenuBar* menuBar;
    QMenu* mnuFile;
    QAction *mnuPatternNewFile, *mnuFileSep, *mnuClose;

    // ---- Controls ----
    QToolBar* Toolbar;
    QTreeWidget *tvwDTree, *LstView, *lstSelect;
    QPushButton *cmdAllRight, *cmdRight, *cmdLeft, *cmdAllLeft, *Command4, *Command2;
    QStatusBar* StatusBar1;
    QLabel* anmWait;
    QWidget *picLine, *picRightLine, *picCover;
    std::array<QFrame*, 2> Line1;
    ImageList *ImgList, *imgToolBar, *imgListSelect, *imgDriveImage, *ImgListDummy, *ImgListLargeDummy;

    // ---- Fields ----
    bool Activated = false;
    bool Dragging = false;

    // ---- Events and commands ----
    void Form_Load();
    // The first activation builds the tree and lists DefaultFolder.
    void Form_Activate();
    // The layout; runs on every size change.
    void Form_Resize();
    // The tree opens at DefaultFolder.
    void SetValue();
    void cmdAllRight_Click();
    void cmdRight_Click();
    void cmdLeft_Click();
    void cmdAllLeft_Click();
    void mnuPatternNewFile_Click();
    void Command4_Click();
    void Command2_Click();
    void Toolbar_ButtonClick(const QString& key);
    void tvwDTree_NodeClick(QTreeWidgetItem* Node);
    // The bars: a press of any button starts a drag, a move drags (x on the screen, in pixels), the
    // release lets the panes follow.
    void Bar_MouseDown(QWidget* bar);
    void Bar_MouseMove(QWidget* bar, int screenX);
    void Bar_MouseUp(QWidget* bar);

    // Esc and a close from the window manager count as Cancel.
    void reject() override;

    // The layout as it stands (twips).
    const FileSelectLayout::State& Layout() const { return m_layout; }
    // The client area in twips (below the menu bar).
    int ClientWidthTwips() const;
    int ClientHeightTwips() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    void buildToolbar();
    void buildControls();
    // Adds the file-list row to the selection unless it is there; false when its name was refused.
    void addSelection(const QTreeWidgetItem* row);
    void applyLayout();
    void setBarColour(QWidget* bar, bool dragging);
    FileSelectLayout::Screen screen() const;
    int menuHeight() const;
    // Stores the placement unless minimized and releases the instance.
    void unload();

    FileSelectLayout::State m_layout;
    bool m_inResize = false;
    bool m_unloaded = false;
};
