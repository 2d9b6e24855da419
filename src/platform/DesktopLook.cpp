#include "platform/DesktopLook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace DesktopLook {

QString TranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator* InstallJapaneseTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qt_ja names the catalogues of the modules (qtbase_ja, ...) and loads them with it.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                          TranslationsFolder())) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

void Install(const QIcon& programIcon)
{
    // The icon folders of the data dirs, where a platform names none (offscreen, some minimal sessions).
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths.append(dir);
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QLatin1String(FallbackIconTheme));
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileName));
    if (!programIcon.isNull())
        QGuiApplication::setWindowIcon(programIcon);
}

} // namespace DesktopLook
