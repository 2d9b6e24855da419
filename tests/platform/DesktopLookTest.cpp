/*
 * Checks what the program sets up for its look on the desktop: Japanese texts in Qt's own dialogs,
 * the icon theme to fall back on, the window icon and the launcher's entry. Translators, default
 * locale and icon theme belong to the whole process, so the first test undoes its translator and
 * locale and the second its theme settings. A missing translation, icon or validator package fails
 * the test and names what to install.
 */
#include "platform/DesktopLook.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {
// The destructor also runs when an ASSERT leaves the test early, so later tests do not inherit the
// Japanese texts.
struct InstalledTranslator {
    QTranslator* translator = DesktopLook::InstallJapaneseTranslations();
    ~InstalledTranslator()
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // Stands outside the condition, so the locale goes back even when no translator was
        // loaded.
        QLocale::setDefault(QLocale::system());
    }
};
} // namespace

TEST(DesktopLook, QtsOwnButtonsAndDialogsSpeakJapanese)
{
    const InstalledTranslator installed;
    ASSERT_NE(installed.translator, nullptr)
        << "qt_ja.qm missing in " << DesktopLook::TranslationsFolder().toStdString()
        << ": install qt6-translations-l10n (scripts/deps.sh)";
    // Built after the translator is installed, since a standard button gets its text when it is
    // created.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_NE(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("&Open"));
    // The file dialog's labels come from the same catalogue.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    EXPECT_EQ(QLocale().language(), QLocale::Japanese) << "dates and file types in the dialogs";
}

TEST(DesktopLook, FileTypeIconsWindowIconAndDesktopEntry)
{
    // Read before Install, which sets the fallback theme.
    const QString theme = QIcon::themeName();
    const QString fallback = QIcon::fallbackThemeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QPixmap drawn(16, 16);
    drawn.fill(Qt::blue);
    DesktopLook::Install(QIcon(drawn));
    // Set after Install; an icon found from here on does not come from the theme of the desktop
    // that runs the test.
    QIcon::setThemeName(QStringLiteral("hicolor")); // a desktop without an icon theme of its own
    EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("Adwaita"));
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("text-x-generic")).isNull())
        << "no file-type icons: install adwaita-icon-theme (scripts/deps.sh)";
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("application-x-executable")).isNull());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("talvesk"));
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    // Put back before the checks of the desktop entry, whose ASSERTs can end the test early.
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(fallback);
    QIcon::setThemeName(theme);
    QGuiApplication::setWindowIcon(QIcon());

    // The launcher's entry names the same desktop file, the window class and the icon.
    QFile entry(QStringLiteral(TALVESK_SOURCE_DIR "/data/talvesk.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The line breaks on both sides make the whole line count: a longer icon name would not match.
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=talvesk\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nStartupWMClass=Talvesk\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName[ja]=")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nComment[ja]=")));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validate.isEmpty()) << "install desktop-file-utils (scripts/deps.sh)";
    QProcess p;
    p.start(validate, {entry.fileName()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    // The output is still unread here, because the message of the check above is put together only
    // when that check fails.
    EXPECT_TRUE(p.readAllStandardOutput().trimmed().isEmpty()) << "no warning either";
}
