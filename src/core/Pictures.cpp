#include "core/Pictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

namespace Pictures {

namespace {

using Draw = std::function<void(QPainter&)>;

// Every picture is drawn on a 16 x 16 grid at the sizes the program shows.
constexpr int Sizes[] = {16, 24, 32, 48};

// Returns the picture at size x size pixels. The scale maps grid units to pixels, so drawing code
// never sees the size: at 24 the factor is 1.5 and a line at x = 10 lands on pixel 15.
QPixmap renderAt(const Draw& draw, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    // The painter must let go of the pixmap before it is handed out.
    p.end();
    return pm;
}

// A picture that holds the four sizes but draws each only when it is first asked for. It answers as an
// icon holding all four pixmaps does: a request is served from the smallest size that covers it (the
// largest when none does), which is drawn then and kept; that size alone is an icon of its own, which
// scales it and makes the disabled and selected looks as Qt does.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Draw draw) : m_sizes(std::make_shared<Drawn>(std::move(draw))) {}

    // Chooses the drawing by device pixels but paints in the painter's own units: a 16 x 16
    // rectangle at ratio 2 takes the 32-pixel drawing. A painter without a device falls back to
    // the application's ratio.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr =
            painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        at(rect.size() * dpr).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return at(size).actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return at(size).pixmap(size, 1.0, mode, state);
    }
    // Here size counts device pixels, while QIcon::pixmap with a ratio wants the logical size. For
    // size 32 and scale 2, the 32-pixel drawing is asked for 16 at ratio 2, which comes to 32
    // pixels again.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return at(size).pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int s : Sizes)
            sizes.append(QSize(s, s));
        return sizes;
    }
    // Never null, even before a size is drawn: cached builds this engine only for a key that has a
    // drawing function.
    bool isNull() override { return false; }
    // The copy shares m_sizes, so a size drawn through one copy is there for the others.
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("DrawnIconEngine"); }

private:
    // A null icon in bySize marks a size not drawn yet; draw is kept because the other sizes may
    // still be needed.
    struct Drawn {
        explicit Drawn(Draw d) : draw(std::move(d)) {}
        Draw draw;
        QIcon bySize[std::size(Sizes)];
    };

    // Picks by area, so 20 x 20 and 40 x 10 both want 400, more than 16 x 16 = 256 and less than
    // 24 x 24 = 576, and get 24. The loop stops at the last index, so 64 x 64 gets 48; an empty
    // size gets 16. The products are 64-bit so that large sizes do not overflow. The reference
    // points into the shared Drawn and is valid while an engine holds it.
    const QIcon& at(const QSize& size)
    {
        const qint64 wanted = qint64(size.width()) * size.height();
        size_t i = 0;
        while (i + 1 < std::size(Sizes) && qint64(Sizes[i]) * Sizes[i] < wanted)
            ++i;
        QIcon& icon = m_sizes->bySize[i];
        if (icon.isNull())
            icon.addPixmap(renderAt(m_sizes->draw, Sizes[i]));
        return icon;
    }

    std::shared_ptr<Drawn> m_sizes; // shared by the copies Qt makes of the engine
};

QIcon render(const Draw& draw) { return QIcon(new DrawnIconEngine(draw)); }

// Width is in grid units and grows with the picture. The round cap also makes drawPoint leave a
// dot as wide as the pen.
QPen pen(const QColor& c, double w = 1.0) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void page(QPainter& p, const QColor& fill)
{
    QPainterPath path;
    path.moveTo(3, 1);
    path.lineTo(10, 1);
    path.lineTo(13, 4);
    path.lineTo(13, 15);
    path.lineTo(3, 15);
    path.closeSubpath();
    p.setPen(pen(QColor(90, 90, 90)));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(10, 1), QPointF(10, 4));
    p.drawLine(QPointF(10, 4), QPointF(13, 4));
}

void person(QPainter& p, const QColor& body, const QColor& head)
{
    p.setPen(pen(body.darker(160)));
    p.setBrush(head);
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.setBrush(body);
    QPainterPath torso;
    torso.moveTo(2, 15);
    torso.cubicTo(2, 9, 14, 9, 14, 15);
    torso.closeSubpath();
    p.drawPath(torso);
}

void balloon(QPainter& p, const QColor& fill)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1.5, 14, 10), 3, 3);
    QPainterPath tail;
    tail.moveTo(4, 10);
    tail.lineTo(3, 15);
    tail.lineTo(8, 11);
    tail.closeSubpath();
    p.setPen(pen(fill.darker(170)));
    p.setBrush(fill);
    // Uniting the shapes removes the edge between them; the tail starts at y = 10, inside the body
    // that ends at 11.5, so they form one outline.
    p.drawPath(path.united(tail));
}

void folder(QPainter& p)
{
    p.setPen(pen(QColor(150, 110, 20)));
    p.setBrush(QColor(250, 210, 90));
    QPainterPath path;
    path.moveTo(1, 4);
    path.lineTo(6, 4);
    path.lineTo(7.5, 5.5);
    path.lineTo(15, 5.5);
    path.lineTo(15, 14);
    path.lineTo(1, 14);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(1, 7), QPointF(15, 7));
}

void envelope(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(pen(QColor(70, 70, 70)));
    p.setBrush(fill);
    p.drawRect(r);
    p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + 1));
    p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + 1));
}

// Draws a shaft of width 2 and a head placed by the unit vector d and its perpendicular n. From
// (8, 8) to (13.5, 8), d is (1, 0) and n is (0, 1), giving a tip at (15, 8), 1.5 past the end
// point, and back corners at (11, 10.5) and (11, 5.5).
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(pen(c, 2));
    p.drawLine(from, to);
    // The lower bound of 1 avoids dividing by zero when both points are equal; the head then
    // shrinks to a point.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << to + d * 1.5 << to - d * 2.5 + n * 2.5 << to - d * 2.5 - n * 2.5;
    p.setPen(pen(c));
    p.setBrush(c);
    p.drawPolygon(head);
}

// The size is set in grid units, its fraction dropped, and the painter's scale enlarges it: 12
// comes to 24 on the 32-pixel drawing.
void letter(QPainter& p, const QString& text, const QColor& c, double pointSize = 11)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(pointSize));
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// Maps a key to its drawing function, matching letter case exactly. An unknown key gives an empty
// function, which must be tested before it is called.
Draw imageDraw(const QString& key)
{
    if (key == QLatin1String("Leaf"))
        return [](QPainter& p) {
            page(p, Qt::white);
            p.setPen(pen(QColor(120, 140, 200)));
            for (double y : {7.0, 9.5, 12.0})
                p.drawLine(QPointF(5, y), QPointF(11, y));
        };
    if (key == QLatin1String("User"))
        return [](QPainter& p) { person(p, QColor(40, 160, 70), QColor(250, 215, 170)); };
    if (key == QLatin1String("NoUser"))
        return [](QPainter& p) { person(p, QColor(160, 160, 160), QColor(215, 215, 215)); };
    if (key == QLatin1String("NormalIcon"))
        return [](QPainter& p) {
            balloon(p, QColor(90, 150, 230));
            p.setPen(pen(Qt::white, 1.4));
            for (double x : {5.0, 8.0, 11.0})
                p.drawPoint(QPointF(x, 6.5));
        };
    if (key == QLatin1String("RecvIcon"))
        return [](QPainter& p) {
            balloon(p, QColor(240, 80, 60));
            envelope(p, QRectF(4, 3.5, 8, 6), QColor(255, 240, 150));
        };
    if (key == QLatin1String("Fuzai"))
        return [](QPainter& p) {
            balloon(p, QColor(150, 150, 150));
            p.setPen(pen(QColor(60, 60, 60), 1.4));
            p.drawLine(QPointF(5, 4), QPointF(11, 9));
            p.drawLine(QPointF(11, 4), QPointF(5, 9));
        };
    if (key == QLatin1String("Archive"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(110, 70, 30)));
            p.setBrush(QColor(200, 150, 90));
            p.drawRect(QRectF(2, 5, 12, 9.5));
            p.setBrush(QColor(225, 180, 120));
            p.drawRect(QRectF(1, 2.5, 14, 3));
            p.setPen(pen(QColor(90, 90, 90), 1.5));
            p.drawLine(QPointF(8, 3), QPointF(8, 14));
        };
    if (key == QLatin1String("Closed"))
        return [](QPainter& p) { folder(p); };
    if (key == QLatin1String("Tel"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(40, 40, 40)));
            p.setBrush(QColor(60, 60, 60));
            QPainterPath handset;
            handset.addRoundedRect(QRectF(1, 2, 14, 4), 2, 2);
            p.drawPath(handset);
            p.setBrush(QColor(230, 60, 60));
            QPainterPath base;
            base.moveTo(3, 7);
            base.lineTo(13, 7);
            base.lineTo(15, 15);
            base.lineTo(1, 15);
            base.closeSubpath();
            p.drawPath(base);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(5.5, 9, 5, 5));
        };
    return {};
}

Draw toolbarDraw(const QString& key)
{
    if (key == QLatin1String("Exit"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(90, 60, 30)));
            p.setBrush(QColor(180, 130, 80));
            p.drawRect(QRectF(2, 1, 8, 14));
            arrow(p, QPointF(8, 8), QPointF(13.5, 8), QColor(200, 40, 40));
        };
    if (key == QLatin1String("Send"))
        return [](QPainter& p) {
            envelope(p, QRectF(1, 4, 10, 8), Qt::white);
            arrow(p, QPointF(9, 12), QPointF(14, 7), QColor(30, 120, 220));
        };
    if (key == QLatin1String("Reverce"))
        return [](QPainter& p) {
            envelope(p, QRectF(5, 6, 10, 8), Qt::white);
            p.setPen(pen(QColor(30, 150, 60), 2));
            // No brush, because drawPath would fill the open curve with the white left by the
            // envelope.
            p.setBrush(Qt::NoBrush);
            QPainterPath curve;
            curve.moveTo(8, 5);
            curve.cubicTo(8, 1, 3, 1, 3, 5);
            p.drawPath(curve);
            p.setBrush(QColor(30, 150, 60));
            p.drawPolygon(QPolygonF() << QPointF(0.5, 4.5) << QPointF(5.5, 4.5) << QPointF(3, 8));
        };
    if (key == QLatin1String("AllRecv"))
        return [](QPainter& p) {
            folder(p);
            // The fill has alpha 0, so only the sheet's outline is added and the folder shows
            // through.
            page(p, QColor(255, 255, 255, 0));
        };
    if (key == QLatin1String("Copy"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(90, 90, 90)));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 8, 10));
            p.setBrush(QColor(220, 235, 255));
            p.drawRect(QRectF(6.5, 4.5, 8, 10));
        };
    if (key == QLatin1String("Clear"))
        return [](QPainter& p) {
            page(p, Qt::white);
            p.setPen(pen(QColor(220, 40, 40), 2));
            p.drawLine(QPointF(4, 5), QPointF(12, 13));
            p.drawLine(QPointF(12, 5), QPointF(4, 13));
        };
    if (key == QLatin1String("UserAdd"))
        return [](QPainter& p) {
            person(p, QColor(40, 160, 70), QColor(250, 215, 170));
            p.setPen(pen(QColor(20, 90, 200), 2));
            p.drawLine(QPointF(12.5, 0.5), QPointF(12.5, 6.5));
            p.drawLine(QPointF(9.5, 3.5), QPointF(15.5, 3.5));
        };
    if (key == QLatin1String("Open"))
        return [](QPainter& p) {
            folder(p);
            arrow(p, QPointF(6, 11), QPointF(13, 4), QColor(30, 120, 220));
        };
    if (key == QLatin1String("Move") || key == QLatin1String("Recv"))
        return [](QPainter& p) {
            // The scale is for the sheet alone; restore brings back the full grid before the arrow
            // is drawn.
            p.save();
            p.scale(0.75, 0.75);
            page(p, Qt::white);
            p.restore();
            arrow(p, QPointF(7, 11), QPointF(13.5, 11), QColor(30, 120, 220));
        };
    if (key == QLatin1String("AllMove"))
        return [](QPainter& p) {
            p.save();
            p.scale(0.7, 0.7);
            // Offsets here are multiplied by 0.7. The second translate adds to this one, so its -4
            // cancels the shift right and its 3 moves down, which puts the second sheet lower
            // left, over the first.
            p.translate(4, 0);
            page(p, Qt::white);
            p.translate(-4, 3);
            page(p, Qt::white);
            p.restore();
            arrow(p, QPointF(7, 12), QPointF(13.5, 12), QColor(30, 120, 220));
        };
    if (key == QLatin1String("UnPack") || key == QLatin1String("LhaDown") || key == QLatin1String("DeComp"))
        return [](QPainter& p) {
            // Reuses the other table's drawing, so "Archive" must stay a key there: calling an
            // empty function throws.
            imageDraw(QStringLiteral("Archive"))(p);
            arrow(p, QPointF(12, 1), QPointF(12, 9), QColor(30, 150, 60));
        };
    if (key == QLatin1String("Trush") || key == QLatin1String("Trash"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(70, 70, 70)));
            p.setBrush(QColor(170, 170, 180));
            p.drawRect(QRectF(3.5, 4, 9, 11));
            p.drawRect(QRectF(2, 2, 12, 2));
            p.drawRect(QRectF(6, 0.5, 4, 1.5));
            for (double x : {6.0, 8.0, 10.0})
                p.drawLine(QPointF(x, 6), QPointF(x, 13));
        };
    if (key == QLatin1String("Reflesh"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(30, 140, 60), 2));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. The arc runs from 30 to 300 degrees, leaving a gap at the right; the arrow
            // head sits on its start.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 270 * 16);
            p.setBrush(QColor(30, 140, 60));
            p.setPen(pen(QColor(30, 140, 60)));
            p.drawPolygon(QPolygonF() << QPointF(10, 1) << QPointF(15, 4) << QPointF(10, 7));
        };
    if (key == QLatin1String("Font"))
        return [](QPainter& p) { letter(p, QStringLiteral("A"), QColor(30, 30, 120), 14); };
    if (key == QLatin1String("Option"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(60, 60, 60)));
            p.setBrush(QColor(150, 160, 180));
            for (int i = 0; i < 8; ++i) {
                // Each tooth starts from the unturned grid; without save and restore the turns
                // would add up. Moving the origin to (8, 8) first makes the rotation run about the
                // centre.
                p.save();
                p.translate(8, 8);
                p.rotate(i * 45);
                p.drawRect(QRectF(-1.5, -7.5, 3, 4));
                p.restore();
            }
            // Drawn after the teeth to cover their inner ends: the disc reaches 5.5 from the
            // centre, the teeth start at 3.5.
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(6, 6, 4, 4));
        };
    if (key == QLatin1String("Password"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(140, 100, 10)));
            p.setBrush(QColor(240, 200, 60));
            p.drawEllipse(QRectF(1, 4, 7, 7));
            p.drawRect(QRectF(7, 6.5, 8, 2));
            p.drawRect(QRectF(12, 8.5, 2, 3));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(3, 6.5, 2.5, 2.5));
        };
    if (key == QLatin1String("Print"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(70, 70, 70)));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 1, 8, 6));
            p.setBrush(QColor(160, 160, 170));
            p.drawRoundedRect(QRectF(1, 6, 14, 6), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 10, 8, 5));
        };
    if (key == QLatin1String("Help"))
        return [](QPainter& p) {
            p.setPen(pen(QColor(20, 80, 180)));
            p.setBrush(QColor(60, 130, 230));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            letter(p, QStringLiteral("?"), Qt::white, 12);
        };
    return {};
}

} // namespace

// Must be kept in step with imageDraw by hand: a key listed here without a branch there would give
// a null icon.
QStringList ImageKeys()
{
    return {QStringLiteral("Leaf"),     QStringLiteral("User"),    QStringLiteral("NormalIcon"),
            QStringLiteral("RecvIcon"), QStringLiteral("Archive"), QStringLiteral("Closed"),
            QStringLiteral("Tel"),      QStringLiteral("NoUser"),  QStringLiteral("Fuzai")};
}

std::span<const TalveskB::ToolButtonSpec> MainToolbarButtons()
{
    static constexpr TalveskB::ToolButtonSpec buttons[] = {
        {"Exit", "終了"},          {"Send", "ﾒｯｾｰｼﾞ送信"},       {"Reverce", "返信編集"},
        {"AllRecv", "受信ﾌｧｲﾙ一覧"}, {"Copy", "ｺﾋﾟｰ"},             {"Clear", "送受信ﾒｯｾｰｼﾞｸﾘｱ"},
        {"UserAdd", "ﾕｰｻﾞ追加"},     {"Trush", "ﾕｰｻﾞ削除"},         {"Reflesh", "ﾘﾌﾚｯｼｭ"},
        {"Font", "ﾌｫﾝﾄ"},          {"Option", "ｵﾌﾟｼｮﾝ"},          {"Password", "ﾊﾟｽﾜｰﾄﾞ"},
        {"Print", "印刷"},         {"Help", "ﾍﾙﾌﾟ"}};
    return buttons;
}

QStringList ToolbarKeys()
{
    QStringList keys;
    for (const TalveskB::ToolButtonSpec& b : MainToolbarButtons())
        keys << QLatin1String(b.key);
    return keys;
}

namespace {
// Every picture is drawn once per process; windows share the result (QIcon is implicitly shared).
QIcon cached(QHash<QString, QIcon>& cache, const QString& key, Draw (*find)(const QString&))
{
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // The table is searched once for each key, unknown ones too: their null icon is stored like
    // any other. render paints nothing yet.
    const Draw d = find(key);
    const QIcon icon = d ? render(d) : QIcon();
    cache.insert(key, icon);
    return icon;
}
} // namespace

namespace {

// An icon made by a function the first time it is asked for anything; copies and clones share what it
// made. The function must give a picture: the icon never counts as null.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_made(std::make_shared<Made>(std::move(make)))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // QIcon detaches (clones) before adding: the pictures added go to this engine's own copy alone.
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        own().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& file, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        own().addFile(file, size, mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

private:
    struct Made {
        explicit Made(std::function<QIcon()> m) : make(std::move(m)) {}
        std::function<QIcon()> make;
        QIcon icon;
    };
    const QIcon& icon()
    {
        if (m_made->make) {
            m_made->icon = m_made->make();
            m_made->make = nullptr;
        }
        return m_made->icon;
    }
    QIcon& own()
    {
        const QIcon made = icon();
        m_made = std::make_shared<Made>(nullptr);
        m_made->icon = made;
        return m_made->icon;
    }
    std::shared_ptr<Made> m_made;
};

} // namespace

QIcon Deferred(std::function<QIcon()> make) { return QIcon(new DeferredIconEngine(std::move(make))); }

QIcon Image(const QString& key)
{
    // Separate from the toolbar's cache, so a toolbar key such as "Copy" asked for here stays null
    // even after ToolbarImage has drawn it.
    static QHash<QString, QIcon> cache;
    return cached(cache, key, imageDraw);
}

QIcon ToolbarImage(const QString& key)
{
    static QHash<QString, QIcon> cache;
    return cached(cache, key, toolbarDraw);
}

} // namespace Pictures
