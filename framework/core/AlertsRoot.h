#pragma once

#include <string>

// A screen area under which the framework shows something (alerts, clans screens). Headless runs
// use a root without a view; it only has to be present.
struct ScreenRoot {
    bool present = false;
    std::string name;
    explicit operator bool() const { return present; }
};

using AlertsRoot = ScreenRoot;
