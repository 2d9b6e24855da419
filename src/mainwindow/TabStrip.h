#pragma once
// A tab strip: a row of tabs over a framed page area. The pages are not its children: they are frames of
// the window stacked over its page area, and the window brings the selected one to the front.
#include <QStringList>
#include <QWidget>

class QTabBar;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(const QStringList& captions, QWidget* parent = nullptr);

    int tabCount() const;
    QString tabCaption(int index) const; // index from 1
    // The selected tab, from 1; 0 without tabs.
    int SelectedIndex() const;
    // Selects a tab (from 1); raises Click when the selection changes.
    void Select(int index);
    QTabBar* tabBar() const { return m_bar; }

signals:
    // The selection changed, by a click or by Select().
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* m_bar;
};
