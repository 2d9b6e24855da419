#pragma once
// What the desktop shows of the program beyond its own windows: Qt's own dialogs and buttons in
// Japanese, file-type icons on any desktop, the window icon and the launcher that shells match windows to.
#include <QString>

class QIcon;
class QTranslator;

namespace DesktopLook {

// Name of the desktop entry (without ".desktop"), the program's window class as well.
inline constexpr const char* DesktopFileName = "talvesk";
// The icon theme asked when the desktop's theme has no icon of a name (installed by adwaita-icon-theme).
inline constexpr const char* FallbackIconTheme = "Adwaita";

// Loads Qt's Japanese translations (qt_ja from Qt's translations folder) into the application and makes
// Japanese the default locale (dates, file types and sizes in Qt's dialogs), whatever the session's
// language: the program's own texts are Japanese. The translator belongs to the application; nothing
// when the translations are not installed.
QTranslator* InstallJapaneseTranslations();
// The folder where Qt's translations are looked for.
QString TranslationsFolder();

// The fallback icon theme, the desktop file name and the icon every window shows.
void Install(const QIcon& programIcon);

} // namespace DesktopLook
