/*
 * Creates the send folder, derives two yes or no answers from settings texts and fills the shared
 * version texts, working on whatever the shared state holds at the call.
 */
#include "core/StartUpSteps.h"

#include "core/NumberText.h"
#include "core/PathHelpers.h"
#include "core/TalveskB.h"
#include "platform/ArchiverVersions.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace TalveskB {

void MakeSendFolder()
{
    const QString send = AddBackslash(ProgramFolder::path()) + QStringLiteral("Send");
    if (!QFileInfo::exists(send))
        QDir().mkdir(send);
}

bool SplashWanted() { return LeadingNumber(SplashLogo) == 0; }

QString VersionText(int version)
{
    if (version == 0)
        return QString();
    const int whole = std::abs(version);
    // The sign is written apart because dividing a small negative number by 100 would lose it: -5
    // gives "-0.05". The remainder is padded to two digits, so 105 gives "1.05" and not "1.5".
    return QStringLiteral("%1%2.%3")
        .arg(version < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

void ReadArchiverVersions()
{
    // All six texts are emptied before the first query, so none from an earlier read stands beside
    // new ones.
    UnlhaVersion.clear();
    UnZipVersion.clear();
    UnarjVersion.clear();
    CabVersion.clear();
    TarVersion.clear();
    UnrarVersion.clear();
    UnlhaVersion = VersionText(ArchiverVersions::UnlhaGetVersion());
    UnZipVersion = VersionText(ArchiverVersions::UnZipGetVersion());
    UnarjVersion = VersionText(ArchiverVersions::UnarjGetVersion());
    CabVersion = VersionText(ArchiverVersions::CabGetVersion());
    TarVersion = VersionText(ArchiverVersions::TarGetVersion());
    UnrarVersion = VersionText(ArchiverVersions::UnrarGetVersion());
}

bool RefreshWanted() { return !WholeNumberIsZero(Reflesh); }

} // namespace TalveskB
