#include "mainwindow/UnsentMessage.h"

#include "core/PathHelpers.h"
#include "core/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/NetworkPath.h"
#include "platform/ProgramFolder.h"
#include "platform/FolderProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace UnsentMessage {

namespace {
QString tempFolder() { return TalveskB::AddBackslash(ProgramFolder::path()) + QStringLiteral("Temp"); }

// A network folder is looked at through its host path, and a share that does not answer in time counts as
// missing rather than holding up the start.
bool existingFile(const QString& path)
{
    const FolderProbe::Probe probe = FolderProbe::ProbePath(NetworkPath::ToHostPath(path));
    return probe.answered && probe.exists && !probe.isFolder;
}
} // namespace

QString Path() { return TalveskB::AddBackslash(tempFolder()) + QLatin1String(FileName); }

QByteArray Compose(const QString& sendText, const QStringList& rows)
{
    QString text = sendText + QStringLiteral("\r\n");
    for (const QString& row : rows)
        text += QLatin1String(AttachmentPrefix) + row + QStringLiteral("\r\n");
    return AnsiCodec::encode(text);
}

Restored Parse(const QByteArray& bytes, bool (*isFile)(const QString& path))
{
    Restored r;
    const QString text = AnsiCodec::decode(bytes);
    const QLatin1String prefix(AttachmentPrefix);
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        // A line ends with CR LF, or with a lone CR or LF.
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos);
        pos = end;
        if (pos < n && text[pos++] == u'\r' && pos < n && text[pos] == u'\n')
            ++pos;
        if (line.startsWith(prefix)) {
            const QString path = line.mid(prefix.size());
            if (isFile(path))
                r.attachments.append(path);
        } else {
            r.sendText += line + QStringLiteral("\r\n");
        }
    }
    // The line end that the write puts after the text is not part of it.
    if (r.sendText.endsWith(QLatin1String("\r\n")))
        r.sendText.chop(2);
    return r;
}

bool Write(const QString& sendText, const QStringList& rows)
{
    if (TalveskB::IsBlank(sendText))
        return false;
    QDir().mkpath(tempFolder());
    QSaveFile file(Path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Compose(sendText, rows));
    return file.commit();
}

std::optional<Restored> Take()
{
    const QString path = Path();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Restored r;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        r = Parse(file.readAll(), existingFile);
    file.close();
    QFile::remove(path);
    return r;
}

} // namespace UnsentMessage
