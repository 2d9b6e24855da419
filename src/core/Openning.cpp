// The splash window shown during start-up (Openning).
#include "core/Openning.h"

#include "platform/Fonts.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <qdrawutil.h>

namespace {

// Width of the dialog frame drawn around the window, in pixels.
constexpr int BorderPixels = 3;

// The frame inside the window's client area, in twips.
constexpr int FrameLeft = 60;
constexpr int FrameTop = 30;

QFont lineFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

} // namespace

Openning::Openning(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Openning"));
    setModal(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setFixedSize(Twips::toPixelsX(WidthTwips), Twips::toPixelsY(HeightTwips));

    const int clientWidth = Twips::fromPixelsX(width() - 2 * BorderPixels);
    const int clientHeight = Twips::fromPixelsY(height() - 2 * BorderPixels);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("fraLogo"));
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setFrameShadow(QFrame::Sunken); // etched
    m_frame->setGeometry(
        Twips::toPixels(FrameLeft, FrameTop, clientWidth - 2 * FrameLeft, clientHeight - FrameTop - FrameLeft)
            .translated(BorderPixels, BorderPixels));

    const QFont product = lineFont(SerifFontName, 14.25);
    const QFont edition = lineFont(LatinSerifFontName, 12);
    const QString productText = QStringLiteral("たるべすく 【くるりんぱ】");
    const QString editionText = QStringLiteral("for Windows98/NT4.0    Ver1.3.4");

    // Each line twice: a light copy, then the same text a little lower right on top of it.
    QLabel* productLight = addLine(QStringLiteral("lblProductLight"), productText, product, 120, 195);
    QLabel* productTop = addLine(QStringLiteral("lblProduct"), productText, product, 135, 210);
    QLabel* editionLight = addLine(QStringLiteral("lblEditionLight"), editionText, edition, 600, 525);
    addLine(QStringLiteral("lblEdition"), editionText, edition, 615, 555);

    // No label fills its background: the lines' boxes overlap, and the frame's grey shows through.
    for (QLabel* light : {productLight, editionLight}) {
        QPalette p = light->palette();
        p.setColor(QPalette::WindowText, QColor(224, 224, 224));
        light->setPalette(p);
    }
    QPalette blue = productTop->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    productTop->setPalette(blue);

    Form_Load();
}

QLabel* Openning::addLine(const QString& name, const QString& text, const QFont& font, int leftTwips,
                          int topTwips)
{
    auto* label = new QLabel(m_frame);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    label->setText(text);
    label->adjustSize();
    label->move(Twips::toPixelsX(leftTwips), Twips::toPixelsY(topTwips));
    return label;
}

void Openning::Form_Load()
{
    // Centred on the screen, in whole twips with the remainder of the halving dropped.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    const int screenWidth = Twips::fromPixelsX(area.width());
    const int screenHeight = Twips::fromPixelsY(area.height());
    const int left = (screenWidth - WidthTwips) / 2;
    const int top = (screenHeight - HeightTwips) / 2;
    move(area.x() + Twips::toPixelsX(left), area.y() + Twips::toPixelsY(top));
}

void Openning::SetTopmost(bool on)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool wasVisible = isVisible();
    const QPoint place = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, on); // hides the window
    move(place);
    if (wasVisible)
        show();
}

void Openning::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The raised dialog frame around the window.
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}
