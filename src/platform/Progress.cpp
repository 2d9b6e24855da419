/*
 * Opens progress windows through one replaceable maker shared by the whole program, with a window
 * that only stores its counts as the fallback.
 */
#include "platform/Progress.h"

#include <utility>

namespace Progress {

namespace {

class SilentWindow final : public Window {
public:
    void update(const Counts& counts) override { m_counts = counts; }
    bool cancelled() const override { return false; }
    Counts counts() const override { return m_counts; }

private:
    Counts m_counts;
};

Maker& maker()
{
    static Maker m;
    return m;
}

} // namespace

void SetMaker(Maker m)
{
    maker() = std::move(m);
}

std::unique_ptr<Window> Open(QObject* owner, const QString& title)
{
    // A maker that returns null also ends in the silent window, so callers need no null check.
    if (maker())
        if (auto w = maker()(owner, title))
            return w;
    return std::make_unique<SilentWindow>();
}

} // namespace Progress
