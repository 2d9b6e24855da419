#include "core/Main.h"

#include "core/NumberText.h"
#include "core/Openning.h"
#include "core/PathHelpers.h"
#include "core/Settings.h"
#include "core/TalveskB.h"
#include "platform/ArchiverVersions.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/Yield.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace TalveskB {

namespace {
bool g_waitCursor = false;
} // namespace

void MakeSendFolder()
{
    const QString send = AddBackslash(ProgramFolder::path()) + QStringLiteral("Send");
    if (!QFileInfo::exists(send))
        QDir().mkdir(send);
}

bool SplashWanted() { return LeadingNumber(SplashLogo) == 0; }

void ShowSplash()
{
    if (!g_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_waitCursor = true;
    }
    Instance<Openning>(); // its load centres it
    Yield();
    Openning* splash = Instance<Openning>();
    splash->SetTopmost(true);
    splash->show();
    Yield();
}

void CloseSplash()
{
    if (Openning* splash = Existing<Openning>()) {
        splash->SetTopmost(false);
        splash->close();
        delete splash;
        Release<Openning>();
    }
    Yield();
    if (g_waitCursor) {
        QApplication::restoreOverrideCursor();
        g_waitCursor = false;
    }
}

QString VersionText(int version)
{
    if (version == 0)
        return QString();
    const int whole = std::abs(version);
    return QStringLiteral("%1%2.%3")
        .arg(version < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

void ReadArchiverVersions()
{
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

bool StartUp(SingleInstance& instance)
{
    // One copy per program folder; a second one ends before it touches anything. When the lock cannot
    // be taken at all, nobody can be told apart, and the program runs.
    if (instance.acquire(ProgramFolder::path()) == SingleInstance::Result::Busy)
        return false;

    MakeSendFolder();
    ResetSharedState();
    LoadSettings();

    if (SplashWanted())
        ShowSplash();

    AddFileWidth = 120;
    RecvAddFileWidth = 120;

    // TODO main window: created minimized, placed at MainLeft/MainTop/MainWidth/MainHeight, MainPlaced on.
    // TODO main window: normal when StartMode is "0", shown, Yield(), toolbar button "Password" disabled.
    // TODO socket: closed when open, then the own identity settled into entries 0 and 1.
    // TODO own-identity labels lblMyComputer, lblMyIPAddress, lblLocalPort.
    // TODO socket bound to entry 0's port and address; a failed bind closes the splash and ends.
    // TODO user list LstView: full-row select, hot-track and grid lines; FillUserList, first row selected.

    ReadArchiverVersions();

    if (SplashWanted())
        CloseSplash();

    // TODO start notice: BroadcastLogin(True) unless Login is "0".
    // TODO own row marked present with UpdateUser.
    // TODO refresh timer timReflesh on unless Reflesh is 0.
    return true;
}

} // namespace TalveskB

int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvesk"));
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();

    SingleInstance instance; // held until the process ends
    if (!TalveskB::StartUp(instance))
        return 0;

    OnTerminationSignal([] { QCoreApplication::quit(); });
    return app.exec();
}
