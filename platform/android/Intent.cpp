/*
 * Builds and reads intents: extras are a list searched from the front, where each key put through
 * PutExtra appears once.
 */
#include "platform/android/Intent.h"

namespace android {

Intent& Intent::PutExtra(const std::string& key, std::string value) {
    for (auto& [name, current] : extras) {
        if (name == key) {
            current = std::move(value);
            return *this;
        }
    }
    extras.emplace_back(key, std::move(value));
    return *this;
}

// The pointer refers into the list, so adding another extra may invalidate it.
const std::string* Intent::Extra(const std::string& key) const {
    for (const auto& [name, value] : extras) {
        if (name == key) return &value;
    }
    return nullptr;
}

Intent Intent::CreateChooser(Intent offered, std::optional<std::string> title) {
    Intent chooser(kActionChooser);
    chooser.target = std::make_shared<const Intent>(std::move(offered));
    if (title) chooser.PutExtra(kExtraTitle, std::move(*title));
    return chooser;
}

std::string Intent::Describe() const {
    std::string text = "Intent { act=" + action;
    if (data) text += " dat=" + data->ToString();
    if (!type.empty()) text += " typ=" + type;
    // A chooser's target counts as an extra, so even an untitled chooser is described as "Intent {
    // act=android.intent.action.CHOOSER (has extras) }".
    if (!extras.empty() || target) text += " (has extras)";
    return text + " }";
}

}  // namespace android
