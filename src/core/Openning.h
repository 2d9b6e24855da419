#pragma once
// Openning, the splash window shown during start-up: a fixed dialog without caption, two embossed lines
// of text in one frame. Its load centres it on the screen.
#include <QDialog>

class QFrame;
class QLabel;

class Openning : public QDialog {
    Q_OBJECT
public:
    explicit Openning(QWidget* parent = nullptr);

    // Window size in twips.
    static constexpr int WidthTwips = 4335;
    static constexpr int HeightTwips = 1185;

    // Stays above other windows or not, without moving or resizing.
    void SetTopmost(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    QLabel* addLine(const QString& name, const QString& text, const QFont& font, int leftTwips, int topTwips);

    QFrame* m_frame = nullptr;
};
