#pragma once
// The attachment list `lvwAddFile` on the main window's send page: opening an attachment, removing
// attachments, the Delete key and the popup menu `mnuPopUpTempMenu` on the right button.
#include <QList>
#include <QObject>
#include <Qt>

#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QSize;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace TalveskB {

class PageHost;

// The list as a view of the messenger's attachments, its popup menu and the events it hands on.
class AttachPane : public QObject {
public:
    // Makes the list on the send text's frame and the popup menu at the end of menus.
    AttachPane(PageHost* host, QWidget* frame, QMenuBar* menus, const QSize& iconSize);

    QTreeWidget* const lvwAddFile;
    QMenu* mnuPopUpTempMenu;
    QAction* mnuPopUpTempOpen;
    QAction* mnuPopUpTempDelete;

    // True when the last press on the list was of the right button alone.
    bool AddFileRightClick = false;

    // The positions of the selected rows, top to bottom; the popup menu at the pointer.
    QList<int> Selected() const;
    void ShowMenu();
    // Adds an attachment at the end of the list, shown with its icon key (small and large icon);
    // "Closed" is a folder's.
    QTreeWidgetItem* AddRow(const QString& path, const QString& iconKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAttachments();

    PageHost* m_host;
    std::optional<QString> m_nextKey;
    bool m_pressed = false;
};

// Key code of the Delete key.
constexpr int vbKeyDelete = 46;

// The open command: the first selected row is opened, a folder in the file manager, a file with the
// program the desktop associates with it. A path that cannot be looked at opens nothing, silently.
void mnuPopUpTempOpen_Click(PageHost* form);

// The remove command: every selected row goes; an emptied list is reset and its pane collapsed,
// otherwise row 1 is selected and the list gets the focus.
void mnuPopUpTempDelete_Click(PageHost* form);

// Events of the list.
void lvwAddFile_MouseDown(PageHost* form, Qt::MouseButtons buttons);
// After a press and release: the popup menu at the pointer when the press was of the right button alone.
void lvwAddFile_Click(PageHost* form);
void lvwAddFile_DblClick(PageHost* form);
// Delete (vbKeyDelete) runs the remove command; other keys do nothing here.
void lvwAddFile_KeyDown(PageHost* form, int KeyCode);

} // namespace TalveskB
