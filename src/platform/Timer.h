#pragma once
// A window timer with the program's rules: Enabled and Interval (milliseconds) are independent
// properties; an enabled timer with interval 0 never ticks; an interval outside 0..65535 is refused and
// the old one kept. Setting either property while the timer runs starts a new full interval.
#include <QObject>
#include <QString>
#include <QTimer>

class Timer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxInterval = 65535;

    explicit Timer(const QString& name, QObject* parent = nullptr, int interval = 0, bool enabled = false);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int Interval() const { return m_interval; }
    // False, with the interval unchanged, when ms lies outside 0..MaxInterval.
    bool setInterval(qint64 ms);
    // True while ticks are due: enabled with a non-zero interval.
    bool isTicking() const { return m_timer.isActive(); }

signals:
    void tick();

private:
    void restart();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 0;
};
