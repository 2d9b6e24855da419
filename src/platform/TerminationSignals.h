#pragma once
// SIGTERM, SIGINT and SIGHUP (the terminal or the session went away) are delivered to the event loop: the handler runs on the UI thread, from the loop,
// never inside the signal.
#include <functional>

// Installs the signal handlers (once) and sets what runs when one of the signals arrives.
void OnTerminationSignal(std::function<void()> handler);
