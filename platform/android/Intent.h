#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/android/Uri.h"

namespace android {

inline constexpr const char* kActionView = "android.intent.action.VIEW";
inline constexpr const char* kActionSend = "android.intent.action.SEND";
inline constexpr const char* kActionSendTo = "android.intent.action.SENDTO";
inline constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
inline constexpr const char* kExtraText = "android.intent.extra.TEXT";
inline constexpr const char* kExtraSubject = "android.intent.extra.SUBJECT";
inline constexpr const char* kExtraTitle = "android.intent.extra.TITLE";

// An Android intent as this program builds it: action, data URI, MIME type and text extras in
// the order they were put. A chooser carries the intent it offers in `target`.
struct Intent {
    std::string action;
    std::optional<Uri> data;
    std::string type;
    std::vector<std::pair<std::string, std::string>> extras;
    std::shared_ptr<const Intent> target;

    Intent() = default;
    explicit Intent(std::string actionName) : action(std::move(actionName)) {}
    Intent(std::string actionName, Uri uri) : action(std::move(actionName)), data(std::move(uri)) {}

    // Replaces the value of an extra already put, as Android's extras bundle does.
    Intent& PutExtra(const std::string& key, std::string value);
    const std::string* Extra(const std::string& key) const;
    bool HasExtra(const std::string& key) const { return Extra(key) != nullptr; }

    // Android's chooser: an absent title puts no title extra.
    static Intent CreateChooser(Intent offered, std::optional<std::string> title);

    // "Intent { act=... dat=... typ=... }", the form Android's messages use.
    std::string Describe() const;
};

}  // namespace android
