// Stored places of the main window and each placed window: the frame lies on the available screen, and
// what is stored back when the window closes is the frame's place, as on Windows.
#include "layout/WindowCatalogue.h"

#include "archive/PackFileView.h"
#include "archive/frmPackFileView.h"
#include "attach/frmFileSelect.h"
#include "platform/Twips.h"
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using namespace TalveskB;

// Binds a window to the four global strings that hold its place. They are pointers because the
// test writes the strings before open and reads them again after close, so each row must refer to
// the live settings, not to copies.
struct PlacedWindow {
    const char* name;
    QString* left;
    QString* top;
    QString* width;
    QString* height;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> close;
};

class Placement : public WindowCatalogueTest {
protected:
    // Built inside the fixture because some of the open functions need its members through this.
    // They run only when the test calls them, so each call opens a window from the strings as they
    // stand then.
    std::vector<PlacedWindow> placed()
    {
        return {
            {"main window", &MainLeft, &MainTop, &MainWidth, &MainHeight,
             [this]() -> QWidget* {
                 // As start-up places it, from the stored values.
                 frmServer* w = new frmServer;
                 // The rectangle is set while the window is minimized and still hidden, so it has
                 // to survive the change to Normal before the first show.
                 WindowPlacement::SetState(w, WindowPlacement::State::Minimized);
                 WindowPlacement::SetOuterRectTwips(
                     w, QRect(MainLeft.toInt(), MainTop.toInt(), MainWidth.toInt(), MainHeight.toInt()));
                 WindowPlacement::SetState(w, WindowPlacement::State::Normal);
                 w->show();
                 Yield();
                 return w;
             },
             [](QWidget* w) { delete w; }}, // the layout stores the place on every run
            {"received-message window", &DialogLeft, &DialogTop, &DialogWidth, &DialogHeight,
             [this]() -> QWidget* { return arrive(display()); }, [](QWidget* w) { w->close(); }},
            {"received-files window", &PackFileViewLeft, &PackFileViewTop, &PackFileViewWidth,
             &PackFileViewHeight,
             []() -> QWidget* {
                 ShowReceivedFiles();
                 return Existing<frmPackFileView>();
             },
             [](QWidget* w) { w->close(); }},
            {"selection window", &CommonDialogLeft, &CommonDialogTop, &CommonDialogWidth, &CommonDialogHeight,
             [this]() -> QWidget* {
                 auto* w = new frmFileSelect(main);
                 w->show();
                 Yield();
                 return w;
             },
             [](QWidget* w) { static_cast<frmFileSelect*>(w)->Command2->click(); }},
        };
    }
};

} // namespace

TEST_F(Placement, StoredPlacesPutTheFrameOnTheScreenAndTheFramesPlaceIsStoredBack)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left + width - 1, so a 1920 pixel wide screen at 0 gives 1919, which at 96
    // DPI (15 twips a pixel) is 28785 twips.
    const int right = Twips::fromPixelsX(available.right());
    const int bottom = Twips::fromPixelsY(available.bottom());
    const struct {
        const char* name;
        QRect twips;
    } places[] = {
        {"the corner", {0, 0, 9000, 6000}},
        {"negative", {-1500, -900, 9000, 6000}},
        {"beyond the screen", {right + 3000, bottom + 3000, 9000, 6000}},
        {"larger than the screen", {300, 300, right * 2, bottom * 2}},
    };
    // Each window goes through all four places in turn, and each round overwrites the strings that
    // the round before stored back.
    for (const PlacedWindow& p : placed()) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(p.name) + ", " + place.name);
            *p.left = QString::number(place.twips.left());
            *p.top = QString::number(place.twips.top());
            *p.width = QString::number(place.twips.width());
            *p.height = QString::number(place.twips.height());
            // Closing may already destroy the window. The QPointer then turns null, which makes
            // the delete at the end of the round harmless.
            QPointer<QWidget> w = p.open();
            ASSERT_TRUE(w);
            Yield();
            const QRect frame = w->frameGeometry();
            EXPECT_TRUE(available.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            EXPECT_GT(w->geometry().top(), frame.top()) << "the title bar lies inside the frame";
            // Taken before the close, since the window may not exist afterwards. The stored
            // strings are compared with this rectangle and not with place.twips, because a place
            // off the screen or too large cannot be kept as given.
            const QRect frameTwips = WindowPlacement::OuterRectTwips(w);
            p.close(w);
            Yield();
            EXPECT_EQ(QRect(p.left->toInt(), p.top->toInt(), p.width->toInt(), p.height->toInt()), frameTwips)
                << "stored back: the frame's place";
            delete w.data();
            flushDeletes();
        }
    }
}
