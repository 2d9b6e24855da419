/*
 * Copies the user entries from memory into the loaded settings profile, one key per field, and
 * commits them together at the end.
 */
#include "messaging/UserSections.h"

#include "core/Settings.h"
#include "core/TalveskB.h"
#include "core/TextHelpers.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"

#include <optional>

namespace TalveskB {

bool WriteUserSections()
{
    const QString path = IniPath();
    std::optional<Profile> profile = Profile::load(path);
    if (!profile) // never replace a file that could not be read
        return false;
    auto put = [&profile](const QString& section, const QString& key, const QString& value) {
        // A blank value has to remove its key, or the value loaded from the file would survive the
        // commit.
        if (IsBlank(value))
            profile->remove(section, key);
        else
            profile->write(section, key, value);
    };
    for (int i = 0; i <= UserUBound(); ++i) {
        const UserEntry& e = UserEntries[i];
        // Padded to three digits: 7 gives "007", while 1000 stays "1000".
        const QString key = QString::number(i).rightJustified(3, u'0');
        put(QStringLiteral("ComputerName"), key, e.ComputerName);
        put(QStringLiteral("UserName"), key, e.UserName);
        put(QStringLiteral("IPAddress"), key, e.IPAddress);
        put(QStringLiteral("LocalPort"), key, e.LocalPort);
        put(QStringLiteral("AddFolderName"), key, e.AddFolderName);
    }
    ProgramFolder::ensure();
    // The edits reach the file only here.
    return profile->commit(path);
}

} // namespace TalveskB
