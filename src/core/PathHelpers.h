#pragma once
// Path helpers. Paths are host paths; "/" and "\" both separate folders, and a network
// folder may be written //PC1/share or \\PC1\share. None of them keeps state or shows a message.
#include <QString>

namespace TalveskB {

// The path with a trailing separator: the first separator the path uses, "/" when it has none. A path
// that already ends in "/" or "\" comes back unchanged; an empty text gives "/".
QString AddBackslash(const QString& path);

// The folder part of a path in host form ("\" becomes "/"), without a trailing separator:
// /home/u/a.txt -> /home/u, dir/ -> dir, \\PC1\share\a.txt -> //PC1/share. A file in the root folder,
// and the root itself, give "/". A name without a separator, or an empty text, gives the current
// directory.
QString GetFolderName(const QString& path);

// The part after the last separator; the whole text when it has none, "" when it ends in one.
QString GetFileName(const QString& path);

// The computer name of a network path (//PC1/share -> PC1, \\PC1\share -> PC1; "" for //PC1 alone).
// A text that does not begin with "//" or "\\" comes back unchanged.
QString GetServerName(const QString& path);

// The extension of the last path element, dot included, letter case kept ("" when it has none).
QString GetExtension(const QString& path);

// The ANSI (CP932) text at the address up to its NUL, at most 254 bytes (cut on a character
// boundary). A null address gives "".
QString PointerToString(const char* text);

} // namespace TalveskB
