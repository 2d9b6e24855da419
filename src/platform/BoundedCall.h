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

template <class T>
std::optional<T> Run(std::function<T()> work, int timeoutMs)
{
    struct State {
        std::mutex m;
        std::condition_variable cv;
        std::optional<T> result;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)]() mutable {
        T value = work();
        std::lock_guard lock(state->m);
        state->result = std::move(value);
        state->cv.notify_all();
    }).detach();
    std::unique_lock lock(state->m);
    state->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state->result.has_value(); });
    return state->result;
}

} // namespace BoundedCall
