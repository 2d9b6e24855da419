#include "platform/SmbCopy.h"

#include "platform/AnsiCodec.h"
#include "platform/BoundedCall.h"
#include "platform/FileOperations.h"
#include "platform/FolderProbe.h"
#include "platform/HostResolver.h"
#include "platform/NetworkPath.h"
#include "platform/SmbLibrary.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace SmbCopy {

namespace {

using namespace FileOperations;

// Characters a name on a share cannot hold ("\" would even be taken as a separator there).
bool shareableName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    return true;
}

QString loginName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

bool isIPv6Literal(const QString& server)
{
    QString text = server;
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2);
    text = text.section(u'%', 0, 0); // a zone (fe80::1%eth0)
    in6_addr address{};
    return !text.isEmpty() && !text.contains(QChar(0)) &&
           ::inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// Whether a Kerberos attempt can succeed: the user has a credential cache (KRB5CCNAME, the default file
// cache, or one the system's krb5.conf names) and the server is named, not given by its address.
bool kerberosTicketLikely(const QString& server)
{
    if (HostResolver::IsDottedIPv4(server) || isIPv6Literal(server))
        return false;
    if (!qEnvironmentVariableIsEmpty("KRB5CCNAME"))
        return true;
    struct stat st;
    if (::stat(("/tmp/krb5cc_" + std::to_string(::getuid())).c_str(), &st) == 0)
        return true;
    QFile conf(QStringLiteral("/etc/krb5.conf"));
    return conf.open(QIODevice::ReadOnly) && conf.read(65536).contains("default_ccache_name");
}

// ---------------------------------------------------------------- one operation's connection

struct Login {
    QByteArray user, password, domain;
};

void authData(SMBCCTX* context, const char*, const char*, char* workgroup, int workgroupLength, char* user,
              int userLength, char* password, int passwordLength)
{
    const auto* login = static_cast<const Login*>(SmbLibrary::Load()->getOptionUserData(context));
    const auto put = [](char* out, int length, const QByteArray& value) {
        if (length <= 0)
            return;
        const int n = std::min<int>(length - 1, int(value.size()));
        std::memcpy(out, value.constData(), size_t(n));
        out[n] = '\0';
    };
    put(user, userLength, login ? login->user : QByteArray());
    put(password, passwordLength, login ? login->password : QByteArray());
    if (login && !login->domain.isEmpty())
        put(workgroup, workgroupLength, login->domain);
}

class Session {
public:
    explicit Session(Folder folder) : m_lock(SmbLibrary::Lock(), std::defer_lock), m_folder(std::move(folder))
    {}
    // Waits for the library, reporting while it waits (another operation's last call may still be under
    // way); false when the report says to stop.
    bool takeLibrary(const std::function<bool()>& goOn)
    {
        while (!m_lock.try_lock_for(std::chrono::milliseconds(100)))
            if (goOn && !goOn())
                return false;
        return true;
    }
    ~Session()
    {
        if (m_context)
            m_smb->free_context(m_context, 1);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects and looks at the folder: first with the user's own credentials, then as guest when the
    // share refuses them. 0 when the folder is there.
    int open(QString& failure)
    {
        m_smb = SmbLibrary::Load(&failure);
        if (!m_smb)
            return ErrIo;
        m_context = m_smb->new_context();
        if (!m_context) {
            failure = QStringLiteral("libsmbclient could not be started");
            return ErrIo;
        }
        // TALVESK_SMB_DEBUG=n: the library's own log level, on standard output.
        m_smb->setDebug(m_context, qEnvironmentVariableIntValue("TALVESK_SMB_DEBUG"));
        m_smb->setTimeout(m_context, CallTimeoutMs);
        m_smb->setFunctionAuthDataWithContext(m_context, authData);
        m_smb->setOptionUserData(m_context, &m_login);
        m_smb->setOptionProtocols(m_context, "SMB2_02", "SMB3");
        if (!m_smb->init_context(m_context)) {
            m_smb->free_context(m_context, 0);
            m_context = nullptr;
            failure = QStringLiteral("libsmbclient could not be started");
            return ErrIo;
        }
        // A Kerberos ticket of the user, the credentials file, guest: each tried when the one before it
        // was refused.
        enum class Way { Kerberos, Password, Guest };
        struct Attempt {
            Login login;
            Way way;
            QString who;
        };
        std::vector<Attempt> attempts;
        if (kerberosTicketLikely(m_folder.server))
            attempts.push_back(
                {{loginName().toUtf8(), {}, {}}, Way::Kerberos, QStringLiteral("Kerberos ticket")});
        if (const std::optional<Credentials> own = ReadCredentials(m_folder.server))
            attempts.push_back({{own->user.toUtf8(), own->password.toUtf8(), own->domain.toUtf8()},
                                Way::Password,
                                QStringLiteral("user %1 of ~/.smb").arg(own->user)});
        attempts.push_back({{"guest", {}, {}}, Way::Guest, QStringLiteral("guest")});
        QStringList refused;
        bool denied = false;
        int lastError = 0;
        for (const Attempt& a : attempts) {
            m_login = a.login;
            m_smb->setOptionUseKerberos(m_context, a.way == Way::Kerberos);
            m_smb->setOptionFallbackAfterKerberos(m_context, a.way != Way::Kerberos);
            m_smb->setOptionUseCCache(m_context, false);
            // The guest attempt may end as an anonymous session, as a Windows share open to everyone takes
            // it.
            m_smb->setOptionNoAutoAnonymousLogin(m_context, a.way != Way::Guest);
            struct stat st;
            if (stat(Url(m_folder), st) == 0) {
                if (!S_ISDIR(st.st_mode)) {
                    failure = ShareText(m_folder) + QStringLiteral(": the drop folder is no folder");
                    return ErrDestination;
                }
                return NoError;
            }
            const int error = errno;
            // What no other credentials change: no answer, no server, no such folder.
            if (error == ETIMEDOUT || error == ECONNREFUSED || error == EHOSTUNREACH ||
                error == ENETUNREACH || error == ENOENT || error == ENOTDIR) {
                failure = ShareText(m_folder) + QStringLiteral(": ") + describe(error);
                return error == ETIMEDOUT ? ErrTimeout : ErrDestination;
            }
            refused << a.who + QStringLiteral(": ") + describe(error);
            denied = denied || error == EACCES || error == EPERM;
            lastError = error;
        }
        // Refused: the server answered and would let none of them in. Otherwise it could not be reached.
        failure = denied ? ShareText(m_folder) + QStringLiteral(" refused access (") +
                               refused.join(QStringLiteral(", ")) + u')'
                         : ShareText(m_folder) + QStringLiteral(" cannot be reached: ") + describe(lastError);
        return ErrDestination;
    }

    static QString describe(int error)
    {
        if (error == ETIMEDOUT)
            return QStringLiteral("no answer within %1 s").arg(CallTimeoutMs / 1000);
        return QString::fromLocal8Bit(std::strerror(error));
    }

    const Folder& folder() const { return m_folder; }

    int stat(const QByteArray& url, struct stat& st)
    {
        return m_smb->getFunctionStat(m_context)(m_context, url.constData(), &st);
    }
    int mkdir(const QByteArray& url)
    {
        return m_smb->getFunctionMkdir(m_context)(m_context, url.constData(), 0755);
    }
    SMBCFILE* create(const QByteArray& url)
    {
        return m_smb->getFunctionOpen(m_context)(m_context, url.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    }
    ssize_t write(SMBCFILE* file, const char* data, size_t size)
    {
        return m_smb->getFunctionWrite(m_context)(m_context, file, data, size);
    }
    int close(SMBCFILE* file) { return m_smb->getFunctionClose(m_context)(m_context, file); }
    int rename(const QByteArray& from, const QByteArray& to)
    {
        return m_smb->getFunctionRename(m_context)(m_context, from.constData(), m_context, to.constData());
    }
    int unlink(const QByteArray& url)
    {
        return m_smb->getFunctionUnlink(m_context)(m_context, url.constData());
    }
    bool list(const QByteArray& url)
    {
        SMBCFILE* dir = m_smb->getFunctionOpendir(m_context)(m_context, url.constData());
        if (!dir)
            return false;
        m_smb->getFunctionClosedir(m_context)(m_context, dir);
        return true;
    }

private:
    std::unique_lock<std::timed_mutex> m_lock;
    Folder m_folder;
    const SmbLibrary::Calls* m_smb = nullptr;
    SMBCCTX* m_context = nullptr;
    Login m_login;
};

// ---------------------------------------------------------------- the copy

// Local sources are walked by descriptor; no link inside a folder is followed.
class Copier {
public:
    Copier(Session& session, int flags, const Callbacks& callbacks)
        : m_session(session), m_flags(flags), m_callbacks(callbacks), m_random(std::random_device{}())
    {}

    Outcome run(const std::vector<std::string>& sources)
    {
        Outcome outcome;
        for (const std::string& source : sources)
            count(source);
        m_counts.filesDone = 0;
        m_counts.bytesDone = 0;
        if (!report())
            return {ErrTimeout, 0, QStringLiteral("given up")};
        for (const std::string& source : sources) {
            outcome.code = copySource(source);
            if (outcome.code != NoError) {
                outcome.failure = m_failure;
                return outcome;
            }
            ++outcome.finished;
        }
        return outcome;
    }

private:
    static std::string baseName(std::string path)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    static QString nameText(const std::string& name)
    {
        return AnsiCodec::decodeFileName(QByteArray::fromStdString(name));
    }

    bool report() { return !m_callbacks.report || m_callbacks.report(m_counts); }

    // Totals for the progress: what the copy will read, looked at the same way.
    void count(const std::string& source)
    {
        m_counts.filesTotal = std::max<qint64>(m_counts.filesTotal, 0);
        m_counts.bytesTotal = std::max<qint64>(m_counts.bytesTotal, 0);
        struct stat st;
        if (::stat(source.c_str(), &st) != 0)
            return;
        if (S_ISREG(st.st_mode)) {
            ++m_counts.filesTotal;
            m_counts.bytesTotal += st.st_size;
        } else if (S_ISDIR(st.st_mode)) {
            const int fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0)
                countFolder(fd, 0);
        }
    }

    void countFolder(int fd, int depth)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        while (const dirent* e = ::readdir(dir)) {
            const std::string name(e->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat st;
            if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(st.st_mode)) {
                ++m_counts.filesTotal;
                m_counts.bytesTotal += st.st_size;
            } else if (S_ISDIR(st.st_mode) && depth < 256) {
                const int sub =
                    ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0)
                    countFolder(sub, depth + 1);
            }
        }
        ::closedir(dir);
    }

    int fail(int code, const QString& what)
    {
        m_failure = what;
        return code;
    }

    // //SERVER/share/path/relative, the form whose last part a question names.
    QString slashed(const QString& relative) const { return QString(shown(relative)).replace(u'\\', u'/'); }

    QString shown(const QString& relative) const
    {
        const Folder& f = m_session.folder();
        QString text = ShareText(f);
        if (!f.path.isEmpty())
            text += u'\\' + QString(f.path).replace(u'/', u'\\');
        return text + u'\\' + QString(relative).replace(u'/', u'\\');
    }

    QByteArray url(const QString& relative) const { return Url(m_session.folder(), relative); }

    // A source as the copy takes it: what it leads to.
    int copySource(const std::string& source)
    {
        const QString name = nameText(baseName(source));
        if (!shareableName(name))
            return fail(ErrIo, QStringLiteral("\"%1\" cannot be written to a share").arg(name));
        struct stat st;
        if (::stat(source.c_str(), &st) != 0)
            return fail(ErrSourceMissing, QStringLiteral("\"%1\" is gone").arg(name));
        if (S_ISDIR(st.st_mode)) {
            const int fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                return fail(ErrIo, QStringLiteral("\"%1\" cannot be read").arg(name));
            return copyFolder(fd, name, 0);
        }
        if (S_ISREG(st.st_mode)) {
            const int fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                return fail(ErrIo, QStringLiteral("\"%1\" cannot be read").arg(name));
            return copyFile(fd, name);
        }
        return fail(ErrIo, QStringLiteral("\"%1\" is no file or folder").arg(name));
    }

    // Takes fd.
    int copyFolder(int fd, const QString& relative, int depth)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return fail(ErrIo, QStringLiteral("\"%1\" cannot be read").arg(relative));
        }
        const int code = copyFolderEntries(dir, relative, depth);
        ::closedir(dir);
        return code;
    }

    int copyFolderEntries(DIR* dir, const QString& relative, int depth)
    {
        if (!report())
            return fail(ErrTimeout, QStringLiteral("given up"));
        const QByteArray target = url(relative);
        if (m_session.mkdir(target) != 0) {
            const int error = errno;
            struct stat ts;
            if (error != EEXIST || m_session.stat(target, ts) != 0 || !S_ISDIR(ts.st_mode))
                return fail(
                    error == ETIMEDOUT ? ErrTimeout : ErrIo,
                    QStringLiteral("%1 cannot be made: %2").arg(shown(relative), Session::describe(error)));
        }
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name(e->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        for (const std::string& name : names) {
            const QString text = nameText(name);
            const QString child = relative + u'/' + text;
            if (!shareableName(text))
                return fail(ErrIo, QStringLiteral("\"%1\" cannot be written to a share").arg(child));
            struct stat st;
            if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return fail(ErrIo, QStringLiteral("\"%1\" is gone").arg(child));
            if (S_ISDIR(st.st_mode)) {
                if (depth >= 256)
                    return fail(ErrIo, QStringLiteral("\"%1\" lies too deep").arg(child));
                const int sub =
                    ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    return fail(ErrIo, QStringLiteral("\"%1\" cannot be read").arg(child));
                if (int code = copyFolder(sub, child, depth + 1))
                    return code;
            } else if (S_ISREG(st.st_mode)) {
                const int in = ::openat(::dirfd(dir), name.c_str(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                if (in < 0)
                    return fail(ErrIo, QStringLiteral("\"%1\" cannot be read").arg(child));
                if (int code = copyFile(in, child))
                    return code;
            } else if (S_ISLNK(st.st_mode)) {
                // A share holds no links, and what a link leads to may lie anywhere: not sent.
                return fail(ErrIo, QStringLiteral("\"%1\" is a link, which a share cannot hold").arg(child));
            } else {
                return fail(ErrIo, QStringLiteral("\"%1\" is no file or folder").arg(child));
            }
        }
        return NoError;
    }

    QString tempName()
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString name = QStringLiteral(".tlv-");
        std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[pick(m_random)]);
        return name;
    }

    // Takes fd. Written to a temporary name beside the target and renamed over it once whole.
    int copyFile(int fd, const QString& relative)
    {
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return fail(ErrIo, QStringLiteral("\"%1\" is no file").arg(relative));
        m_counts.current = relative.mid(relative.lastIndexOf(u'/') + 1);
        if (!report())
            return fail(ErrTimeout, QStringLiteral("given up"));
        const QByteArray target = url(relative);
        if (!(m_flags & FOF_NOCONFIRMATION)) {
            struct stat ts;
            if (m_session.stat(target, ts) == 0) {
                if (S_ISDIR(ts.st_mode))
                    return fail(ErrIo, QStringLiteral("%1 is a folder").arg(shown(relative)));
                if (m_callbacks.mayOverwrite && !m_callbacks.mayOverwrite(slashed(relative)))
                    return fail(ErrCancelled, QStringLiteral("cancelled"));
            }
        }
        const qsizetype slash = relative.lastIndexOf(u'/');
        const QString folder = slash < 0 ? QString() : relative.left(slash + 1);
        QByteArray temp;
        SMBCFILE* out = nullptr;
        int error = 0;
        for (int attempt = 0; attempt < 100 && !out; ++attempt) {
            temp = url(folder + tempName());
            out = m_session.create(temp);
            error = errno;
            if (!out && error != EEXIST)
                break;
        }
        if (!out)
            return fail(
                error == ETIMEDOUT ? ErrTimeout : ErrIo,
                QStringLiteral("%1 cannot be written: %2").arg(shown(relative), Session::describe(error)));
        int code = NoError;
        std::vector<char> buffer(1024 * 1024);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                code = fail(ErrIo, QStringLiteral("\"%1\" cannot be read").arg(relative));
                break;
            }
            if (n == 0)
                break;
            if (m_session.write(out, buffer.data(), size_t(n)) != n) {
                error = errno;
                code = fail(error == ETIMEDOUT ? ErrTimeout : ErrIo,
                            QStringLiteral("%1 cannot be written: %2")
                                .arg(shown(relative), Session::describe(error)));
                break;
            }
            m_counts.bytesDone += n;
            if (!report()) {
                code = fail(ErrTimeout, QStringLiteral("given up"));
                break;
            }
        }
        if (m_session.close(out) != 0 && code == NoError) {
            error = errno;
            code = fail(
                ErrIo,
                QStringLiteral("%1 cannot be written: %2").arg(shown(relative), Session::describe(error)));
        }
        if (code == NoError && m_session.rename(temp, target) != 0) {
            error = errno;
            code = fail(
                error == ETIMEDOUT ? ErrTimeout : ErrIo,
                QStringLiteral("%1 cannot be replaced: %2").arg(shown(relative), Session::describe(error)));
        }
        if (code != NoError) {
            m_session.unlink(temp);
            return code;
        }
        ++m_counts.filesDone;
        return report() ? NoError : fail(ErrTimeout, QStringLiteral("given up"));
    }

    Session& m_session;
    int m_flags;
    const Callbacks& m_callbacks;
    std::mt19937 m_random;
    Progress::Counts m_counts;
    QString m_failure;
};

class SmbClient : public Backend {
public:
    Outcome Copy(const std::vector<std::string>& sources, const QString& folder, int flags,
                 const Callbacks& callbacks) override
    {
        const std::optional<Folder> parsed = ParseFolder(folder);
        if (!parsed)
            return {ErrDestination, 0, QStringLiteral("no network folder")};
        Session session(*parsed);
        if (!session.takeLibrary([&] { return !callbacks.report || callbacks.report(Progress::Counts()); }))
            return {ErrTimeout, 0, QStringLiteral("given up")};
        QString failure;
        if (const int code = session.open(failure))
            return {code, 0, failure};
        return Copier(session, flags, callbacks).run(sources);
    }

    bool List(const QString& folder, QString* failure) override
    {
        const std::optional<Folder> parsed = ParseFolder(folder);
        if (!parsed)
            return false;
        Session session(*parsed);
        session.takeLibrary({});
        QString why;
        if (session.open(why) != NoError || !session.list(Url(*parsed))) {
            if (failure)
                *failure = why.isEmpty()
                               ? ShareText(*parsed) + QStringLiteral(": the folder cannot be listed")
                               : why;
            return false;
        }
        return true;
    }
};

std::mutex backendMutex;

std::shared_ptr<Backend>& backendSlot()
{
    static std::shared_ptr<Backend> backend;
    return backend;
}

std::shared_ptr<Backend> currentBackend()
{
    const std::lock_guard lock(backendMutex);
    const std::shared_ptr<Backend>& b = backendSlot();
    return b ? b : SmbBackend();
}

} // namespace

std::optional<Folder> ParseFolder(const QString& networkFolder)
{
    if (!NetworkPath::IsNetworkFolder(networkFolder))
        return std::nullopt;
    QString body = networkFolder.mid(2);
    body.replace(u'\\', u'/');
    QStringList parts = body.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    Folder f;
    f.server = parts.takeFirst();
    f.share = parts.takeFirst();
    f.path = parts.join(u'/');
    return f;
}

QByteArray Url(const Folder& folder, const QString& name)
{
    QByteArray url =
        "smb://" + QUrl::toPercentEncoding(folder.server) + '/' + QUrl::toPercentEncoding(folder.share);
    QStringList parts = folder.path.split(u'/', Qt::SkipEmptyParts);
    parts += name.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        url += '/' + QUrl::toPercentEncoding(part);
    return url;
}

QString ShareText(const Folder& folder)
{
    return QStringLiteral("\\\\") + folder.server + u'\\' + folder.share;
}

Credentials ParseCredentials(const QByteArray& text)
{
    Credentials c;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || line.trimmed().startsWith('#') || line.trimmed().startsWith(';'))
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "username")
            c.user = value;
        else if (key == "password")
            c.password = value;
        else if (key == "domain" || key == "workgroup")
            c.domain = value;
    }
    if (const qsizetype backslash = c.user.indexOf(u'\\'); backslash > 0) {
        if (c.domain.isEmpty())
            c.domain = c.user.left(backslash);
        c.user = c.user.mid(backslash + 1);
    }
    return c;
}

std::optional<Credentials> ReadCredentials(const QString& server)
{
    const QString folder = QDir::homePath() + QStringLiteral("/.smb");
    QStringList candidates;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.compare(QStringLiteral("credentials.") + server, Qt::CaseInsensitive) == 0)
            candidates << name;
    candidates << QStringLiteral("credentials");
    for (const QString& name : candidates) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP)
                std::fprintf(stderr, "talvesk: %s is a link; not read\n", path.constData());
            continue;
        }
        struct stat st;
        QByteArray text;
        bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (usable && (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)))) {
            std::fprintf(stderr, "talvesk: %s may be read by others or is not yours; not read\n",
                         path.constData());
            usable = false;
        }
        if (usable) {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0 || text.size() > 65536)
                    break;
                text.append(buffer, n);
            }
        }
        ::close(fd);
        if (!usable)
            continue;
        Credentials c = ParseCredentials(text);
        if (!c.user.isEmpty())
            return c;
    }
    return std::nullopt;
}

std::shared_ptr<Backend> SmbBackend()
{
    static const std::shared_ptr<Backend> backend = std::make_shared<SmbClient>();
    return backend;
}

void SetBackend(std::shared_ptr<Backend> backend)
{
    const std::lock_guard lock(backendMutex);
    backendSlot() = std::move(backend);
}

Outcome Copy(const std::vector<std::string>& sources, const QString& folder, int flags,
             const Callbacks& callbacks)
{
    Outcome outcome = currentBackend()->Copy(sources, folder, flags, callbacks);
    if (outcome.code != FileOperations::NoError && outcome.code != FileOperations::ErrCancelled)
        std::fprintf(stderr, "talvesk: copy into %s failed: %s\n", qPrintable(folder),
                     qPrintable(outcome.failure));
    return outcome;
}

bool FolderAnswers(const QString& folder)
{
    if (!NetworkPath::IsNetworkFolder(folder) || NetworkPath::MappedHostPath(folder))
        return FolderProbe::ReadFolder(folder).has_value();
    const std::shared_ptr<Backend> backend = currentBackend();
    const std::optional<bool> listed = BoundedCall::Run<bool>(
        [backend, folder] {
            QString failure;
            const bool ok = backend->List(folder, &failure);
            if (!ok)
                std::fprintf(stderr, "talvesk: %s cannot be listed: %s\n", qPrintable(folder),
                             qPrintable(failure));
            return ok;
        },
        CallTimeoutMs + 1000);
    return listed.value_or(false);
}

} // namespace SmbCopy
