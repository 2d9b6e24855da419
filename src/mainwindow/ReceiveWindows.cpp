/*
 * Holds one maker in a function-local static, created on first use; registering again replaces the
 * previous one.
 */
#include "mainwindow/ReceiveWindows.h"

namespace TalveskB {

namespace {

ReceiveWindowMaker& registered()
{
    static ReceiveWindowMaker maker;
    return maker;
}

} // namespace

void SetReceiveWindowMaker(ReceiveWindowMaker maker) { registered() = std::move(maker); }

const ReceiveWindowMaker& TheReceiveWindowMaker() { return registered(); }

} // namespace TalveskB
