/*
 * Turns termination signals into event-loop work: the signal handler writes a byte to a pipe, and
 * a notifier drains it, then calls the stored handler or quits.
 */
#include "platform/Signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

int g_pipe[2] = {-1, -1};

std::function<void()>& handlerSlot()
{
    static std::function<void()> handler;
    return handler;
}

extern "C" void onShutdownSignal(int signo)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = char(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void InstallShutdownSignals()
{
    if (g_pipe[0] >= 0 || !QCoreApplication::instance()) return;
    // Non-blocking, so a full pipe cannot hang the signal handler and the drain loop ends once the
    // pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        // Bytes drained together cause one call; the copy stays valid if the handler replaces
        // itself.
        if (const std::function<void()> handler = handlerSlot())
            handler();
        else
            QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signo, &action, nullptr);
}

void SetShutdownSignalHandler(std::function<void()> handler)
{
    handlerSlot() = std::move(handler);
}
