/*
 * Maps between network-folder texts and host paths by working on the strings and by looking at
 * what is mounted right now. Both forward mappings cut the text down to a body, try the GVfs
 * shares first and fall back to the network root; FromHostPath searches in the same order the
 * other way. No share list is cached, so a mount or unmount shows at the next call. The shared
 * state is the network root, guarded by a mutex, while the directory listing and the stat run
 * under a time limit.
 */
#include "platform/NetworkPath.h"

#include "platform/BoundedCall.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace NetworkPath {

namespace {

// Longest wait for the list of GVfs mounts, and for a share's folder under the network root.
constexpr int GvfsListTimeoutMs = 3000;

const QString DefaultNetworkRoot = QStringLiteral("/smb");

// Set on the UI thread; copy workers map paths too.
std::mutex rootMutex;
// Holds no trailing "/" unless it is "/" itself, and is never empty: SetNetworkRoot keeps it so.
QString networkRoot = DefaultNetworkRoot;
const QString GvfsSharePrefix = QStringLiteral("smb-share:");

// A folder that cannot be opened, a listing that runs out of time and an empty folder all give an
// empty list; callers cannot tell them apart.
QStringList folderNames(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // The path is captured by value as encoded bytes, so the call does not lean on this function's
    // locals.
    std::optional<QStringList> names = BoundedCall::Run<QStringList>(
        [path] {
            QStringList result;
            DIR* dir = ::opendir(path.constData());
            if (!dir)
                return result;
            while (const dirent* e = ::readdir(dir)) {
                const QByteArray name(e->d_name);
                if (name != "." && name != "..")
                    result.append(QFile::decodeName(name));
            }
            ::closedir(dir);
            return result;
        },
        GvfsListTimeoutMs);
    return names.value_or(QStringList());
}

// "smb-share:server=pc1,share=drop,user=u" -> pc1, drop.
bool parseGvfsName(const QString& name, QString& server, QString& share)
{
    if (!name.startsWith(GvfsSharePrefix))
        return false;
    // Cleared so that a name lacking one of the two keys fails the final test whatever the caller
    // passed in.
    server.clear();
    share.clear();
    const QStringList items = name.mid(GvfsSharePrefix.size()).split(u',');
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = item.left(eq);
        // Decoded only after the split at commas, so an encoded comma stays in its value:
        // "share=a%2Cb" gives "a,b".
        const QString value = QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
        if (key == QLatin1String("server"))
            server = value;
        else if (key == QLatin1String("share"))
            share = value;
    }
    return !server.isEmpty() && !share.isEmpty();
}

// On success rest is empty or begins with "/"; on failure it is left as it was. With folder
// "/smb", "/smb/pc1" gives "/pc1", while "/smbx" fails because the match must end at a separator.
bool isUnder(const QString& path, const QString& folder, QString& rest)
{
    if (folder.isEmpty() || !path.startsWith(folder))
        return false;
    if (path.size() == folder.size()) {
        rest.clear();
        return true;
    }
    // Here the folder's own "/" was matched too, so it is put back: folder "/" and path "/pc1"
    // give "/pc1".
    if (folder.endsWith(u'/')) {
        rest = u'/' + path.mid(folder.size());
        return true;
    }
    if (path[folder.size()] != u'/')
        return false;
    rest = path.mid(folder.size());
    return true;
}

// What follows the leading "//" or "\\" of a network-folder text, with "/" for every "\".
QString bodyOf(const QString& text)
{
    // Callers have checked IsNetworkPath, so the first two characters are the separators.
    QString body = text.mid(2);
    body.replace(u'\\', u'/');
    return body;
}

} // namespace

bool IsNetworkPath(const QString& text)
{
    return text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("\\\\"));
}

bool IsNetworkFolder(const QString& text)
{
    if (!IsNetworkPath(text))
        return false;
    const QStringList parts = bodyOf(text).split(u'/');
    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    // A ".." would let the joined host path climb out of the share's folder.
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

void SetNetworkRoot(const QString& root)
{
    QString r = root;
    // "/smb//" becomes "/smb"; the size test keeps a lone "/" from becoming empty and so turning
    // into the default.
    while (r.size() > 1 && r.endsWith(u'/'))
        r.chop(1);
    const std::lock_guard lock(rootMutex);
    networkRoot = r.isEmpty() ? DefaultNetworkRoot : r;
}

QString NetworkRoot()
{
    const std::lock_guard lock(rootMutex);
    return networkRoot;
}

QString GvfsFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return QFile::decodeName(runtime) + QStringLiteral("/gvfs");
    return QStringLiteral("/run/user/%1/gvfs").arg(::getuid());
}

QVector<Share> GvfsShares()
{
    QVector<Share> shares;
    const QString folder = GvfsFolder();
    for (const QString& name : folderNames(folder)) {
        Share s;
        if (parseGvfsName(name, s.computer, s.share)) {
            // Uses the folder name as listed, still percent-encoded, since that is its name on
            // disk.
            s.hostPath = folder + u'/' + name;
            shares.append(s);
        }
    }
    return shares;
}

namespace {

// The GVfs host path of a network body ("COMPUTER/share/rest"), or "" when its share is not mounted;
// shareEnd gets where the share's name ends in the body (-1 without a share).
QString gvfsHostPath(const QString& body, qsizetype& shareEnd)
{
    // For "pc1/drop/a", computerEnd is 3 and shareEnd 8, leaving "/a" to append. It stays set when
    // no mount matches, as MappedHostPath needs it then.
    shareEnd = -1;
    const qsizetype computerEnd = body.indexOf(u'/');
    if (computerEnd <= 0)
        return {};
    const QString computer = body.left(computerEnd);
    shareEnd = body.indexOf(u'/', computerEnd + 1);
    if (shareEnd < 0)
        shareEnd = body.size();
    const QString share = body.mid(computerEnd + 1, shareEnd - computerEnd - 1);
    if (share.isEmpty()) {
        shareEnd = -1;
        return {};
    }
    for (const Share& s : GvfsShares())
        if (s.computer.compare(computer, Qt::CaseInsensitive) == 0 &&
            s.share.compare(share, Qt::CaseInsensitive) == 0)
            return s.hostPath + body.mid(shareEnd);
    return {};
}

QString underRoot(const QString& body)
{
    const QString root = NetworkRoot();
    return (root.endsWith(u'/') ? root : root + u'/') + body;
}

} // namespace

QString ToHostPath(const QString& text)
{
    if (!IsNetworkPath(text))
        return text;
    const QString body = bodyOf(text);
    qsizetype shareEnd = -1;
    if (const QString mounted = gvfsHostPath(body, shareEnd); !mounted.isEmpty())
        return mounted;
    return underRoot(body);
}

std::optional<QString> MappedHostPath(const QString& text)
{
    if (!IsNetworkFolder(text))
        return ToHostPath(text);
    const QString body = bodyOf(text);
    // IsNetworkFolder has ensured a computer and a share, so this ends up as a real position. Only
    // the share's folder is tested below, so a path to a file that does not exist yet still maps.
    qsizetype shareEnd = -1;
    if (const QString mounted = gvfsHostPath(body, shareEnd); !mounted.isEmpty())
        return mounted;
    // stat() of the share's folder: an automounter mounts it here.
    const QByteArray share = QFile::encodeName(underRoot(body.left(shareEnd)));
    const std::optional<bool> isFolder = BoundedCall::Run<bool>(
        [share] {
            struct stat st;
            return ::stat(share.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        },
        GvfsListTimeoutMs);
    if (isFolder.value_or(false))
        return underRoot(body);
    return std::nullopt;
}

QString FromHostPath(const QString& hostPath)
{
    if (hostPath.isEmpty())
        return {};
    // Drops doubled and trailing separators and resolves "..", so that isUnder can compare plain
    // prefixes.
    const QString path = QDir::cleanPath(hostPath);
    QString rest;
    for (const Share& s : GvfsShares())
        if (isUnder(path, s.hostPath, rest))
            return QStringLiteral("//") + s.computer + u'/' + s.share + rest;
    // The root itself names no computer and is turned away; "/smb/pc1/drop" leaves "/pc1/drop",
    // which one more "/" makes a network text.
    if (isUnder(path, NetworkRoot(), rest) && rest.size() > 1)
        return u'/' + rest;
    return {};
}

} // namespace NetworkPath
