#pragma once
// What the archive window and the received-files window share: a main window whose client area holds a
// select button along its left edge and a list filling the rest. It lays the two out on every size and
// state change (after the window's own minimum size), and its first close stores its placement.
#include <QMainWindow>

class QString;

class TwoPaneWindow : public QMainWindow {
public:
    using QMainWindow::QMainWindow;

    // The layout; not while minimized, nor inside itself.
    void Form_Resize();

protected:
    // The button and the list the layout places.
    void setPanes(QWidget* button, QWidget* list);
    // Gives a window that is too small for its contents its least size.
    virtual void fitMinimumSize() = 0;
    // True on the first close only; the placement goes into the four settings then (twips).
    bool firstClose(QString& left, QString& top, QString& width, QString& height);
    bool closed() const { return m_closed; }

    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_button = nullptr;
    QWidget* m_list = nullptr;
    bool m_inResize = false;
    bool m_closed = false;
};
