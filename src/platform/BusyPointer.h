#pragma once
// The hourglass over the whole program: shown once more for every Push, taken back by every Pop. The
// desktop's pointer is installed at start-up (DesktopServices); without it nothing is shown.
#include <functional>

namespace BusyPointer {

void Push();
void Pop();

// Shows (true) or takes back (false) one hourglass.
void SetPointer(std::function<void(bool on)> pointer);

// Push for the lifetime of the object.
class Scope {
public:
    Scope() { Push(); }
    ~Scope() { Pop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace BusyPointer
