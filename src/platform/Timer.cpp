/*
 * Both setters store their value and leave it to restart() to decide whether the QTimer runs.
 */
#include "platform/Timer.h"

Timer::Timer(const QString& name, QObject* parent, int interval, bool enabled) : QObject(parent)
{
    setObjectName(name);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
    // A refused interval leaves the initial 0, so the timer stays silent even when enabled.
    setInterval(interval);
    setEnabled(enabled);
}

void Timer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

bool Timer::setInterval(qint64 ms)
{
    if (ms < 0 || ms > MaxInterval)
        return false;
    m_interval = int(ms);
    restart();
    return true;
}

void Timer::restart()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}
