/*
 * Wraps a QTabBar whose indexes start at 0 behind indexes from 1, and paints the page frame
 * beneath it. The bar is placed on resize, while the frame is drawn from the same size hint.
 */
#include "mainwindow/TabStrip.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

TabStrip::TabStrip(const QStringList& captions, QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    for (const QString& c : captions)
        m_bar->addTab(c);
    // Connected after the tabs are added, since adding the first one changes the current index and
    // would raise Click during construction.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int) { emit Click(); });
}

int TabStrip::tabCount() const { return m_bar->count(); }

QString TabStrip::tabCaption(int index) const { return m_bar->tabText(index - 1); }

// Without tabs currentIndex is -1, which gives 0.
int TabStrip::SelectedIndex() const { return m_bar->currentIndex() + 1; }

void TabStrip::Select(int index)
{
    if (index >= 1 && index <= m_bar->count())
        m_bar->setCurrentIndex(index - 1);
}

void TabStrip::resizeEvent(QResizeEvent*)
{
    const QSize hint = m_bar->sizeHint();
    m_bar->setGeometry(0, 0, std::min(width(), hint.width()), hint.height());
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    const int barHeight = m_bar->sizeHint().height();
    // The frame overlaps the bar by one pixel: a bar 24 high in a strip 200 high gives top 23 and
    // height 177.
    opt.rect = QRect(0, barHeight - 1, width(), height() - barHeight + 1);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = m_bar->sizeHint();
    opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    p.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
}
