/*
 * Passes hourglass requests to one installed function and keeps no count itself, so nesting is
 * left to that function; an empty function makes requests do nothing.
 */
#include "platform/BusyPointer.h"

namespace BusyPointer {

namespace {
std::function<void(bool)>& pointerSlot()
{
    static std::function<void(bool)> pointer;
    return pointer;
}
} // namespace

void Push()
{
    if (const auto& pointer = pointerSlot())
        pointer(true);
}

void Pop()
{
    if (const auto& pointer = pointerSlot())
        pointer(false);
}

void SetPointer(std::function<void(bool on)> pointer) { pointerSlot() = std::move(pointer); }

} // namespace BusyPointer
