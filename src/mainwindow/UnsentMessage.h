#pragma once
// The message left unsent at shut-down: "~temp001.txt" in the folder Temp of the program folder, CP932
// with CR LF line ends: the send text, CR LF, then "~file:" and the path of each attachment, CR LF each.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace UnsentMessage {

inline constexpr char FileName[] = "~temp001.txt";
inline constexpr char AttachmentPrefix[] = "~file:";

QString Path();

// The file's bytes for a send text (CR LF line ends) and the attachment rows.
QByteArray Compose(const QString& sendText, const QStringList& rows);

struct Restored {
    QString sendText;        // the text lines joined by CR LF, as the write was given them
    QStringList attachments; // the attachment lines that name an existing file, in file order
};
// Splits the file's bytes; an attachment line is kept only when isFile(path) is true.
Restored Parse(const QByteArray& bytes, bool (*isFile)(const QString& path));

// Writes the file unless the send text is blank (blanks only); false when nothing was written.
bool Write(const QString& sendText, const QStringList& rows);
// Reads and deletes the file; nothing when there is none.
std::optional<Restored> Take();

} // namespace UnsentMessage
