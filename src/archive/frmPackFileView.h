#pragma once
// The received-files window "受信ﾌｧｲﾙ一覧": the entries of the folder it keeps (the own drop folder when it
// was opened), opened, moved into a chosen folder, moved all at once, deleted into the trash or for good,
// and handed to the archive window. One instance, modeless; closing it stores its placement
// (PackFileViewLeft/Top/Width/Height, twips) unless it is minimized and releases it.
#include "archive/TwoPaneWindow.h"

#include <QList>
#include <QStringList>
#include <QVector>

namespace FolderProbe {
struct FolderEntry;
}

class ImageList;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class frmPackFileView : public TwoPaneWindow {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("受信ﾌｧｲﾙ一覧");
    // The least inner width and height, in twips.
    static constexpr int MinimumInnerTwips = 4000;
    // Item data of the list's rows: whether the row is a folder, and its icon's key in the caches.
    static constexpr int FolderRole = 0x0103;
    static constexpr int IconKeyRole = 0x0104;

    frmPackFileView();
    ~frmPackFileView() override;

    // ---- Menus (mnuPopUpMenu is hidden in the menu bar) ----
    QMenu* MenuEndMnu;
    QAction *MenuOpen, *MenuAllRecv, *MenuRecv, *MenuTrash, *MenuSep1, *MenuSelect, *MenuSep2, *MenuDeComp,
        *MenuSep3, *MenuEnd;
    QMenu* mnuPopUpMenu;
    QAction *mnuPopUpOpen, *mnuPopUpAllRecv, *mnuPopUpRecv, *mnuPopUpSep1, *mnuPopUpDeComp, *mnuPopUpTrash,
        *mnuPopUpSep2, *mnuPopUpEnd;

    // ---- Controls ----
    QToolBar* Toolbar1;
    QPushButton* CmdSelect;
    QTreeWidget* LstView;
    QStatusBar* StsBar;
    ImageList *ImageList2, *ImgList, *ImgListDummy, *ImgListLargeDummy;
    QLabel *PicDummy, *picLargeDummy;

    // The folder the rows lie in (the window's "ListedFolder" property); the own drop folder until the
    // opening sequence sets it. Every listing and command of the window uses it.
    QString ListedFolder() const;
    void SetListedFolder(const QString& folder);

    // ---- Events and commands ----
    // Placement from the settings, flat toolbar.
    void Form_Load();
    // RefreshReceivedFiles: the list made anew from one listing of the folder.
    void RefreshList();
    // Opens the first selected row: a folder in the file manager, an archive in the archive window,
    // anything else with its program.
    void MenuOpen_Click();
    // Moves the selected rows; the list is read again when anything moved.
    void MenuRecv_Click();
    // Moves every row.
    void MenuAllRecv_Click();
    // Deletes the selected rows into the trash; the list is read again whatever came of it.
    void MenuTrash_Click();
    // The Delete key: into the trash, or for good with forGood (Shift); the list is not read again.
    void DeleteKey(bool forGood);
    // The selected archives in the archive window.
    void MenuDeComp_Click();
    // Selects every row, or none when all are selected.
    void MenuSelect_Click();
    void MenuEnd_Click();
    void Toolbar1_ButtonClick(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The least inner size, MinimumInnerTwips both ways.
    void fitMinimumSize() override;

private:
    void buildMenus();
    void buildToolbar();
    void buildControls();
    // Blank folder: the warning, and true.
    bool refuseBlankFolder();
    void moveSelected();
    // The list read again, pending events, the columns sized when there are rows, pending events.
    void refreshAndSize();
    // The icons of the list items of a listing in their order (GetIconKey for names in prefix), each
    // extension of extensions looked up once when its key is shared. With entries, each item's cells are
    // filled first from its entry, found through positions (MatchEntries).
    void giveIcons(const QList<QTreeWidgetItem*>& items, const QStringList& extensions, const QString& prefix,
                   const QVector<FolderProbe::FolderEntry>* entries, const QVector<qsizetype>* positions);
};
