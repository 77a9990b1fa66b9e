/*
 * Holds the process's one bridge in a function-local static, created on first use, and builds the
 * failures shared by its callers.
 */
#include "platform/android/AndroidBridge.h"

namespace android {

namespace {
std::shared_ptr<IAndroidBridge>& Slot() {
    static std::shared_ptr<IAndroidBridge> bridge;
    return bridge;
}
}  // namespace

const char* ToString(BridgeFailure failure) {
    switch (failure) {
        case BridgeFailure::None: return "None";
        case BridgeFailure::NoCurrentActivity: return "NoCurrentActivity";
        case BridgeFailure::ActivityNotFound: return "android.content.ActivityNotFoundException";
        case BridgeFailure::Other: return "Other";
    }
    return "Other";
}

void SetActive(std::shared_ptr<IAndroidBridge> bridge) { Slot() = std::move(bridge); }
// The slot keeps ownership: the pointer is good only while that bridge stays installed or is owned
// elsewhere.
IAndroidBridge* Active() { return Slot().get(); }

// The old bridge is moved out before the body overwrites the slot. Nested scopes must end in
// reverse order to restore the right one.
ScopedBridge::ScopedBridge(std::shared_ptr<IAndroidBridge> bridge) : previous_(std::move(Slot())) {
    Slot() = std::move(bridge);
}
ScopedBridge::~ScopedBridge() { Slot() = std::move(previous_); }

Outcome NoBridge() { return Outcome::Failed(BridgeFailure::NoCurrentActivity, "No Android bridge is set"); }

Outcome NoActivityFound(const Intent& intent) {
    return Outcome::Failed(BridgeFailure::ActivityNotFound, "No Activity found to handle " + intent.Describe());
}

}  // namespace android
