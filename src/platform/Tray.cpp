/*
 * Keeps one desktop tray icon and turns clicks on it into the program's mouse events. Callers get
 * a tray from current(), which prefers an installed one over a desktop one made on demand. A shown
 * flag gates changes: add() acts only while it is clear, modify() only while it is set, and
 * remove() clears it.
 */
#include "platform/Tray.h"

#include <QPointer>
#include <QSystemTrayIcon>

namespace
{
QPointer<Tray>& installed()
{
    // Becomes null by itself when the installed tray is destroyed, so current() then falls back to
    // the desktop's.
    static QPointer<Tray> tray;
    return tray;
}
} // namespace

Tray& Tray::current()
{
    if (Tray* t = installed().data()) return *t;
    // Never deleted, so no destructor runs during static teardown.
    static SystemTray* system = new SystemTray;
    return *system;
}

void Tray::setCurrent(Tray* tray)
{
    installed() = tray;
}

SystemTray::SystemTray(QObject* parent) : Tray(parent), m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            emit activated(LeftDoubleClick);
            break;
        case QSystemTrayIcon::Context:
            emit activated(RightButtonDown);
            break;
        default:
            break;
        }
    });
}

SystemTray::~SystemTray() = default;

bool SystemTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::add(const QString& key, const QIcon& icon, const QString& tip)
{
    if (m_shown) return;
    m_icon->setIcon(icon);
    m_icon->setToolTip(tip);
    m_icon->show();
    m_shown = true;
}

void SystemTray::modify(const QString& key, const QIcon& icon, const QString& tip)
{
    if (!m_shown) return;
    // The same picture or tip again is not handed to the desktop again (each is a message to its tray).
    if (!key.isEmpty() && icon.cacheKey() != m_icon->icon().cacheKey()) m_icon->setIcon(icon);
    if (tip != m_icon->toolTip()) m_icon->setToolTip(tip);
}

void SystemTray::remove()
{
    m_icon->hide();
    m_shown = false;
}
