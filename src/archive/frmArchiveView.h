#pragma once
// The archive window: the members of one archive (ArchiveFileName), opened with their program, extracted
// through the extraction dialog, selected all or none, and deleted from LZH archives. One instance at a
// time, shown modally by ShowArchiveViews. Members opened for viewing land in a folder of the window's
// own in Temp; closing removes that folder and the list file the window wrote, nothing else there.
#include "archive/TwoPaneWindow.h"

#include <functional>

class ImageList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class frmArchiveView : public TwoPaneWindow {
    Q_OBJECT
public:
    static inline const QString DeleteQuestion = QStringLiteral("選択されたﾌｧｲﾙを削除します");
    static inline const QString OpenErrorText = QStringLiteral("書庫ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ Err:");

    frmArchiveView();
    ~frmArchiveView() override;

    // ---- Menus (mnuPopUpMenu is hidden in the menu bar) ----
    QMenu* mnuFileMenu;
    QAction *mnuOpen, *mnuUnPack, *mnuSep1, *mnuSelect, *mnuSep2, *mnuDelete, *mnuSep3, *mnuEnd;
    QMenu* mnuPopUpMenu;
    QAction *mnuPopUpOpen, *mnuPopUpUnPack, *mnuPopUpSep1, *mnuPopUpSelect, *mnuPopUpSep2, *mnuPopUpDelete,
        *mnuPopUpSep3, *mnuPopUpEnd;

    // ---- Controls ----
    QToolBar* Toolbar;
    QPushButton* CmdSelect;
    QTreeWidget* lstView;
    QStatusBar* StsBar;
    ImageList *ImgList, *ImgListDummy, *ImgListLargeDummy;
    QLabel *PicDummy, *picLargeDummy;

    // Whether the last mouse press on the list was one of the right button.
    bool RightButtonDown = false;

    // ---- Events and commands ----
    // Placement, caption, listing, column sizes, flat toolbar, first row selected.
    void Form_Load();
    // Lists ArchiveFileName anew (a warning when it cannot be opened).
    void ListArchive();
    // Opens the first selected member with its program.
    void mnuOpen_Click();
    // Extracts the selected members through the extraction dialog.
    void mnuUnPack_Click();
    // Selects every row, or none when all are selected.
    void mnuSelect_Click();
    // Deletes the selected members of an LZH archive (menu, popup, toolbar) after the question.
    void mnuDelete_Click();
    // The Delete key: the question first.
    void DeleteKey();
    // Closes the window.
    void mnuEnd_Click();
    void Toolbar_ButtonClick(const QString& key);

    // Shows the window modally; returns when it is closed.
    void ShowModal();

    // The full stored paths of the selected rows, in list order.
    QStringList SelectedMembers() const;
    // The folder in Temp that members opened for viewing land in ("" before the first).
    QString ViewFolder() const { return m_viewFolder; }

    // Tests: runs once the window is shown, inside its modal loop.
    static std::function<void(frmArchiveView*)>& shownHook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // With the toolbar and the status bar, 2000 twips of list at least.
    void fitMinimumSize() override;

private:
    void buildMenus();
    void buildToolbar();
    void buildControls();
    void selectFirstRow();
    void deleteMembers(bool askFirst);
    // The folder of the window's own in Temp, made when missing.
    bool makeViewFolder();

    // Closes the window when a close came while work was under way and the work has ended.
    void closeIfAsked();

    QString m_type;
    QString m_viewFolder;
    bool m_busy = false;          // listing, opening or deleting under way: commands wait
    bool m_closeWhenDone = false; // a close came while work was under way
    bool m_positionsKnown = false;
    bool m_wroteListFile = false;
};
