#pragma once
// Scope guard for a test hook: the hook is removed in the destructor, so a failing assertion cannot leak
// it into the next test.
//   const ScopedHook yields(SetYieldHook, [&] { ++count; });      // installs now, set({}) at the end
//   const ScopedHook hooks([] { frmServer::hooks() = {}; });       // runs the restore at the end
#include <functional>
#include <type_traits>
#include <utility>

class ScopedHook {
public:
    explicit ScopedHook(std::function<void()> restore) : m_restore(std::move(restore)) {}

    // Installs value through set; at the end set gets the empty value, which restores the default.
    template <class Result, class Arg>
    ScopedHook(Result (*set)(Arg), std::type_identity_t<std::decay_t<Arg>> value)
        : m_restore([set] { set(std::decay_t<Arg>{}); })
    {
        set(std::move(value));
    }

    ~ScopedHook()
    {
        if (m_restore)
            m_restore();
    }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    std::function<void()> m_restore;
};
