#pragma once
// The pictures of the selection window and the computer picker: the tree's folder and network
// pictures, and the search animation shown while a tree is built.
#include <QString>

class ImageList;
class QLabel;

namespace TalveskB {

// Adds "ClosedFolder", "OpenFolder", "NetWork", "NetWorkComputer", "NetWorkDomain" (and "NetWorkGroup",
// the same picture) to an image list.
void AddTreePictures(ImageList* list);

// The animation played while a tree is built; tests may point it at another file.
inline QString SearchAnimationFile = QStringLiteral(":/attach/search.gif");
// Shows the animation on the label and starts it; false, the label hidden, when the file cannot be read.
bool StartSearchAnimation(QLabel* label);
// Stops and hides it.
void StopSearchAnimation(QLabel* label);

} // namespace TalveskB
