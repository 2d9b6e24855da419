#pragma once
// A tray that records what the program shows in it. Installs itself as Tray::current() while it lives.
#include "platform/Tray.h"

#include <QString>
#include <QVector>

#include <functional>

class FakeTray : public Tray
{
public:
    struct Call {
        QString op; // "add", "modify", "remove"
        QString key;
        QString tip;
    };

    FakeTray();
    ~FakeTray() override;

    bool isAvailable() const override { return available; }
    void add(const QString& key, const QIcon& icon, const QString& tip) override;
    void modify(const QString& key, const QIcon& icon, const QString& tip) override;
    void remove() override;
    bool isShown() const override { return m_shown; }

    // Delivers a mouse message of the icon (Tray::Event).
    void send(int event) { emit activated(event); }
    int count(const QString& op) const;

    bool available = true;
    QVector<Call> calls;
    QString shownKey; // picture shown now
    QString shownTip;
    std::function<void(const Call&)> onCall;

private:
    void record(const Call& c);
    bool m_shown = false;
};
