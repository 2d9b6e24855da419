#pragma once
// File icons for the windows' file lists, and wave playback.
//
// A form that lists files carries these children, found by objectName:
//  - "lvwAddFile"        QTreeWidget, its attachment list, or "lstView", the archive window's member list,
//                        or "LstView", the received-files window's list (only InitAttachList uses them);
//  - "ImgList"           ImageList with the base pictures "Closed", "Leaf" and "Archive" (BasePicture);
//  - "ImgListDummy"      ImageList, the small icon cache (16 x 16);
//  - "ImgListLargeDummy" ImageList, the large icon cache (32 x 32).
// The caches hold the same keys at the same positions. InitAttachList attaches them to lvwAddFile as
// the dynamic properties "smallIcons" and "largeIcons" (an ImageList* held as QObject*); a window
// shows a row's icon with SmallIconList(list)->icon(key).
#include <QIcon>
#include <QString>

class ImageList;
class QWidget;

namespace TalveskB {

// The base picture of a key: "Closed" (a closed folder), "Leaf" (a plain document) or "Archive";
// a null icon for any other key. Windows fill their ImgList with these.
QIcon BasePicture(const QString& key);

// Empties the form's lvwAddFile (else its lstView, else its LstView) and resets both caches to exactly
// "Closed", "Leaf" and "Archive" from ImgList. Each step stands alone: a missing child only skips its own
// steps.
void InitAttachList(QWidget* form);

// The key of a file's icon in the form's caches. attributes: only the folder bit (16) counts. path: the
// file's full path (a network folder text is looked at through its host path), or an archive member's
// name alone; extension: GetExtension of the name.
// A folder gives "Closed"; a file gives "k" and its extension in upper case, shared by all files of
// that extension; program, icon and cursor files (.EXE, .ICO, .CUR, .ANI) get an image pair of their
// own, keyed "k", the extension and its position ("k.EXE4"). "Archive" or "Leaf" when no icon can be had
// (an empty path, a file that does not exist, a form without its caches). The desktop is asked at most
// once per extension in each form's caches.
QString GetIconKey(QWidget* form, int attributes, const QString& path, const QString& extension);

// The caches attached to a list by InitAttachList, or nullptr.
ImageList* SmallIconList(const QWidget* list);
ImageList* LargeIconList(const QWidget* list);

} // namespace TalveskB
