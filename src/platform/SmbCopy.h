#pragma once
// Copies into a network folder that has no host path (NetworkPath::MappedHostPath gives none) over SMB
// with libsmbclient: a context of its own for each operation, every call bounded by CallTimeoutMs, nothing
// mounted. The file operations call it on their copy worker.
//
// Credentials, for each operation: first the user's own (a Kerberos ticket when libsmbclient finds one,
// else the password of ~/.smb/credentials.<SERVER> or ~/.smb/credentials, files in the format of
// smbclient --authentication-file that only the user may read), then guest. libsmbclient reads the user's
// ~/.smb/smb.conf itself. No password is ever asked for, stored by the program or written anywhere.
#include "platform/Progress.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SmbCopy {

// How long one call may wait for the server, as the network tree's look-ups.
constexpr int CallTimeoutMs = 5000;

// A network folder (//SERVER/share/rest or \\SERVER\share\rest) in its parts: path is the rest inside the
// share, "/" separated, without leading or trailing "/" ("" for the share itself).
struct Folder {
    QString server;
    QString share;
    QString path;
};
// Only a network folder as NetworkPath::IsNetworkFolder takes it.
std::optional<Folder> ParseFolder(const QString& networkFolder);
// "smb://server/share/path[/name]" with every part percent-encoded.
QByteArray Url(const Folder& folder, const QString& name = QString());
// \\SERVER\share, as a message names it.
QString ShareText(const Folder& folder);

// A user's credentials for a server.
struct Credentials {
    QString user;
    QString password;
    QString domain;
};
// ~/.smb/credentials.<server> (the name matched without regard to case), else ~/.smb/credentials; a
// file that is a link, not the user's own, or readable by others is passed over (named on standard error).
std::optional<Credentials> ReadCredentials(const QString& server);
// The lines "username = ...", "password = ...", "domain = ..." of such a file; a user name may be given
// as DOMAIN\user or user@REALM.
Credentials ParseCredentials(const QByteArray& text);

// What one copy came to.
struct Outcome {
    int code = 0;     // a FileOperations::Error
    int finished = 0; // sources copied whole, in their order
    QString failure;  // what went wrong, naming the share; "" on success
};

struct Callbacks {
    // New counts, after each piece of work; false stops the copy at once (the operation was given up).
    std::function<bool(const Progress::Counts& counts)> report;
    // Asked before an existing file is replaced, unless the flags answer yes; false cancels.
    std::function<bool(const QString& target)> mayOverwrite;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Copies each source (an absolute host path: a file, or a folder with its contents) into the network
    // folder under its own name, as FileOperations copies: folders merge into folders of their name,
    // files are written to a temporary name in their folder and renamed over an old one only when whole.
    // Stops at the first failure. Runs on the calling thread.
    virtual Outcome Copy(const std::vector<std::string>& sources, const QString& folder, int flags,
                         const Callbacks& callbacks) = 0;
    // Whether the folder can be listed now; failure gets what went wrong.
    virtual bool List(const QString& folder, QString* failure) = 0;
};

// The libsmbclient backend.
std::shared_ptr<Backend> SmbBackend();
// Replaces the backend (tests); nullptr restores SmbBackend().
void SetBackend(std::shared_ptr<Backend> backend);

// Copy through the current backend; a failure is also named on standard error.
Outcome Copy(const std::vector<std::string>& sources, const QString& folder, int flags,
             const Callbacks& callbacks);

// Whether a folder answers a listing, by the road a copy into it takes: its host path when
// NetworkPath maps it to one (FolderProbe::ReadFolder), else over SMB on a thread of its own, waited for
// at most CallTimeoutMs and a little more.
bool FolderAnswers(const QString& folder);

} // namespace SmbCopy
