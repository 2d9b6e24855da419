/*
 * A signal becomes an event through a socket pair: the signal handler writes one byte to one end,
 * and a notifier on the other end runs the stored handler from the event loop. The application
 * object should exist before the first call, as it becomes the notifier's parent.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

std::function<void()>& handlerSlot()
{
    static std::function<void()> handler;
    return handler;
}

extern "C" void onSignal(int)
{
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

bool install()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        // Emptying the socket merges signals that piled up into one handler call.
        while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
        }
        if (const auto& handler = handlerSlot())
            handler();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return true;
}

} // namespace

void OnTerminationSignal(std::function<void()> handler)
{
    static const bool installed = install();
    (void)installed;
    handlerSlot() = std::move(handler);
}
