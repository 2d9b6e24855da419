#pragma once
// Runs a call that may block in the kernel (a folder on a network mount that no longer answers) on a
// thread of its own, and waits for it at most a given time without running the event loop. A call that
// does not finish in time is left to finish on its own; its result is dropped.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace BoundedCall {

// A call under way: wait() gives its result, waiting at most until the time limit counted from the start,
// so the caller may do other work in between.
template <class T>
class Pending {
public:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        std::optional<T> result;
    };
    Pending(std::shared_ptr<State> state, std::chrono::steady_clock::time_point deadline)
        : m_state(std::move(state)), m_deadline(deadline)
    {}

    // The result, once; nullopt when the call did not finish in time.
    std::optional<T> wait()
    {
        std::unique_lock lock(m_state->m);
        m_state->cv.wait_until(lock, m_deadline, [&] { return m_state->result.has_value(); });
        return std::move(m_state->result);
    }

private:
    std::shared_ptr<State> m_state;
    std::chrono::steady_clock::time_point m_deadline;
};

template <class T>
Pending<T> Start(std::function<T()> work, int timeoutMs)
{
    auto state = std::make_shared<typename Pending<T>::State>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::thread([state, work = std::move(work)]() mutable {
        T value = work();
        std::lock_guard lock(state->m);
        state->result = std::move(value);
        state->cv.notify_all();
    }).detach();
    return Pending<T>(std::move(state), deadline);
}

template <class T>
std::optional<T> Run(std::function<T()> work, int timeoutMs)
{
    return Start<T>(std::move(work), timeoutMs).wait();
}

} // namespace BoundedCall
