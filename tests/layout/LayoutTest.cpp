// Every window and dialog: each visible control lies inside its parent and overlaps no sibling, unless
// the window layers them on purpose (the table below), at the default settings, after a resize to the
// window's least size, and at 144 DPI (the same test in a child process with QT_FONT_DPI=144).
#include "layout/WindowCatalogue.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QGroupBox>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Controls that lie on one another by design.
const struct {
    const char* a;
    const char* b;
} AllowedOverlaps[] = {
    // The three pages of a tab strip take one rectangle, on the strip below its tabs.
    {"fraFrame*", "fraFrame*"}, {"fraFrame*", "tabStrip"},  {"Frame3*", "Frame3*"},
    {"Frame3*", "TabStrip1"},
    // A splitter lies beneath the two panes it divides and shows only in the gap between them.
    {"picLine", "txtSendData"}, {"picLine", "lvwAddFile"},  {"PicLine", "txtReceive"},
    {"PicLine", "lvwAddFile"},
    // The selection window covers its list while it is filled.
    {"picCover", "LstView"},
    // A check box on a frame's top edge is the frame's caption.
    {"chkPassword", "Frame4"}, {"chkModemCheck", "Frame5"},
    // The splash window's titles are drawn twice, a light copy beside the dark one.
    {"lblProductLight", "lblProduct"}, {"lblEditionLight", "lblEdition"},
};

bool matches(const char* pattern, const QString& name)
{
    const QString p = QString::fromLatin1(pattern);
    return p.endsWith(u'*') ? name.startsWith(p.chopped(1)) : name == p;
}

bool allowed(const QString& a, const QString& b)
{
    for (const auto& o : AllowedOverlaps)
        if ((matches(o.a, a) && matches(o.b, b)) || (matches(o.a, b) && matches(o.b, a)))
            return true;
    return false;
}

QString named(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool ownControl(const QWidget* w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// Qt's composite widgets place their own parts: only the program's containers are looked into.
bool container(const QWidget* w)
{
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QToolBar*>(w) ||
        qobject_cast<const QStatusBar*>(w))
        return false;
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return cls == QLatin1String("QWidget") || cls == QLatin1String("QFrame") || cls == QLatin1String("QGroupBox") ||
           cls == QLatin1String("QDialog") || cls == QLatin1String("QMainWindow") || !cls.startsWith(u'Q');
}

// The text of a button, check box or option button that is wider than the control shows.
QString cutText(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || b->text().isEmpty() || !ownControl(w))
        return QString();
    int needed = 0;
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        needed = b->sizeHint().width();
    else if (qobject_cast<const QPushButton*>(w))
        needed = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&')) + 6;
    return b->width() < needed ? b->text() : QString();
}

void check(const QWidget* parent, const QString& path, QStringList& problems)
{
    QList<const QWidget*> controls;
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        if (ownControl(w)) {
            controls << w;
            if (!parent->rect().contains(w->geometry()))
                problems << QStringLiteral("%1/%2 (%3,%4 %5x%6) leaves its parent (%7x%8)")
                                .arg(path, named(w))
                                .arg(w->x())
                                .arg(w->y())
                                .arg(w->width())
                                .arg(w->height())
                                .arg(parent->width())
                                .arg(parent->height());
        }
        if (const QString cut = cutText(w); !cut.isEmpty())
            problems << QStringLiteral("%1/%2 cuts its text \"%3\" (%4 wide)").arg(path, named(w), cut).arg(w->width());
        if (container(w))
            check(w, path + u'/' + named(w), problems);
    }
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            const QRect overlap = controls[i]->geometry().intersected(controls[j]->geometry());
            if (!overlap.isEmpty() && !allowed(controls[i]->objectName(), controls[j]->objectName()))
                problems << QStringLiteral("%1: %2 and %3 overlap by %4x%5")
                                .arg(path, named(controls[i]), named(controls[j]))
                                .arg(overlap.width())
                                .arg(overlap.height());
        }
}

std::string problemsOf(const QWidget* window, const char* name)
{
    QStringList problems;
    check(window, QString::fromLatin1(name), problems);
    return problems.join(QLatin1Char('\n')).toStdString();
}

class Layout : public WindowCatalogueTest {};

void checkWindows(const std::vector<CatalogueWindow>& list, QWidget* keep)
{
    for (const CatalogueWindow& c : list) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> w = c.open();
        ASSERT_TRUE(w) << c.name << " did not open";
        Yield();
        EXPECT_EQ(problemsOf(w, c.name), "") << "as it opens";
        if (c.resizable && w) {
            w->resize(1, 1); // the window keeps its least size
            Yield();
            Yield();
            EXPECT_EQ(problemsOf(w, c.name), "") << "at its least size " << w->width() << "x"
                                                            << w->height();
        }
        if (w && w != keep)
            delete w.data();
        Yield();
    }
}

} // namespace

TEST_F(Layout, EveryWindowKeepsItsControlsApart)
{
    const QByteArray dpi = qgetenv("QT_FONT_DPI");
    if (!dpi.isEmpty()) {
        ASSERT_EQ(int(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), dpi.toInt());
    }
    checkWindows(windows(), main);
    checkWindows(QtDialogs(main), main);
}

TEST(LayoutAt144Dpi, EveryWindowKeepsItsControlsApart)
{
    if (!qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        GTEST_SKIP() << "this is the child";
    // The offscreen platform takes its screen's DPI from a configuration file; without scaling of its
    // own, Qt then lays out with 144 DPI fonts and twips, as a desktop set to 144 DPI gives them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen144.json"));
    ASSERT_TRUE(writeFileBytes(config, "{\"screens\": [{\"name\": \"screen144\", \"x\": 0, \"y\": 0, "
                                       "\"width\": 1920, \"height\": 1350, \"logicalDpi\": 144}]}"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Layout.*")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
