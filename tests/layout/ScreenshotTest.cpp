// Screenshots of every window and dialog as a window manager frames them, with Qt's dialogs in
// Japanese, into build/artifacts/screens. Runs on a real display only: scripts/screenshots.sh starts
// Xvfb and openbox and runs it; elsewhere it is skipped.
#include "core/Pictures.h"
#include "layout/WindowCatalogue.h"
#include "platform/DesktopLook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QMargins>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

class Screenshots : public WindowCatalogueTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            qEnvironmentVariableIsEmpty("TALVESK_SCREENSHOTS"))
            GTEST_SKIP() << "screenshots are taken by scripts/screenshots.sh on a display";
        translator = DesktopLook::InstallJapaneseTranslations();
        DesktopLook::Install(Pictures::Image(QStringLiteral("NormalIcon")));
        WindowCatalogueTest::SetUp();
        folder = QString::fromLocal8Bit(qgetenv("TALVESK_SCREENSHOTS"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::system());
        if (!folder.isEmpty())
            WindowCatalogueTest::TearDown();
    }

    // Waits until the window manager has framed the window and its frame has kept its size for 400 ms,
    // then saves the frame and what lies in it.
    void shoot(QWidget* w, const QString& name)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << name.toStdString();
        QWidget* top = w->window();
        QElapsedTimer t;
        t.start();
        QSize last;
        for (int still = 0; still < 8 && t.elapsed() < 5000;) {
            QTest::qWait(50);
            const QSize size = top->frameGeometry().size();
            still = size == last && size.width() > 20 && size.height() > 20 ? still + 1 : 0;
            last = size;
        }
        // The platform now and then keeps a frame of 1 x 1 for a framed window: then its client area with
        // the frame margins of the last window shot.
        QRect framed = top->frameGeometry();
        if (framed.width() < top->width() || framed.height() < top->height())
            framed = top->geometry().marginsAdded(frameMargins);
        else
            frameMargins = QMargins(top->geometry().left() - framed.left(), top->geometry().top() - framed.top(),
                                    framed.right() - top->geometry().right(),
                                    framed.bottom() - top->geometry().bottom());
        const QRect frame = framed.adjusted(-2, -2, 2, 2);
        const QPixmap shot = top->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png")));
        const QRect available = top->screen()->availableGeometry();
        EXPECT_TRUE(available.contains(framed))
            << name.toStdString() << ": the frame lies off the screen";
    }

    static QString fileName(const char* name)
    {
        return QString::fromLatin1(name).replace(QLatin1String(", "), QLatin1String("-")).replace(u' ', u'-');
    }

    QTranslator* translator = nullptr;
    QString folder;
    QMargins frameMargins;
};

} // namespace

TEST_F(Screenshots, EveryWindowAndDialog)
{
    int n = 0;
    for (const CatalogueWindow& c : windows()) {
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w) << c.name;
        shoot(w, QStringLiteral("%1-%2").arg(++n, 2, 10, QLatin1Char('0')).arg(fileName(c.name)));
        if (w && w != main)
            delete w.data();
        Yield();
    }
    main->raise();
    for (const CatalogueWindow& c : QtDialogs(main)) {
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w) << c.name;
        shoot(w, QStringLiteral("%1-qt-%2").arg(++n, 2, 10, QLatin1Char('0')).arg(fileName(c.name)));
        delete w.data();
        Yield();
    }
}
