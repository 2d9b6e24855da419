#pragma once
// The program's one icon in the desktop's notification area. The icon is added, changed and removed with
// a picture (and the key it was found by) and a tip; mouse actions on it arrive as activated() with the
// mouse messages the program acts on. Tray::current() is the one the program uses; tests install a fake.
#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

class Tray : public QObject
{
    Q_OBJECT
public:
    // Mouse messages of the icon.
    enum Event {
        MouseMove = 512,
        LeftDoubleClick = 515,
        RightButtonDown = 516,
    };

    using QObject::QObject;

    // False when the desktop has no notification area: then a window must never hide into it.
    virtual bool isAvailable() const = 0;
    // Shows the icon; does nothing while it is shown already.
    virtual void add(const QString& key, const QIcon& icon, const QString& tip) = 0;
    // Changes the shown icon: an empty key keeps the picture. Does nothing while no icon is shown.
    virtual void modify(const QString& key, const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;

    // The tray the program uses: the one installed with setCurrent, else the desktop's.
    static Tray& current();
    // Installs a tray (not owned); nullptr goes back to the desktop's.
    static void setCurrent(Tray* tray);

signals:
    void activated(int event);
};

// The desktop's notification area. A single click restores like a double click, as desktops without
// double-click support on tray icons would otherwise leave the window unreachable.
class SystemTray : public Tray
{
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;

    bool isAvailable() const override;
    void add(const QString& key, const QIcon& icon, const QString& tip) override;
    void modify(const QString& key, const QIcon& icon, const QString& tip) override;
    void remove() override;
    bool isShown() const override { return m_shown; }

private:
    QSystemTrayIcon* m_icon;
    bool m_shown = false;
};
