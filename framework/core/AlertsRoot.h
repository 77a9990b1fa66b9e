#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

// A screen area under which the framework shows something (alerts, clans screens). Headless runs
// use a root without a view; it only has to be present.
struct ScreenRoot {
    bool present = false;
    std::string name;
    // The on-screen parent of the views; absent headless (views then only log).
    engine::Ref<engine::GameObject> object;
    explicit operator bool() const { return present; }
};

using AlertsRoot = ScreenRoot;
