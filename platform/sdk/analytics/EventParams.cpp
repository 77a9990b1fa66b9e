/*
 * Implements an insertion-ordered parameter dictionary whose values may be dictionaries
 * themselves, and its conversion to JSON. Lookups scan the entries in order, and Add and the list
 * constructor rely on them to keep keys unique. The two ToJson overloads call each other to walk
 * nested levels.
 */
#include "platform/sdk/analytics/EventParams.h"

namespace sdk::analytics {

// Held as shared and const, so copies of the value share one dictionary that cannot change under
// them.
ParamValue::ParamValue(EventParams dictionary)
    : value_(std::make_shared<const EventParams>(std::move(dictionary))) {}

const EventParams* ParamValue::Dictionary() const {
    const auto* held = std::get_if<std::shared_ptr<const EventParams>>(&value_);
    return held != nullptr ? held->get() : nullptr;
}

bool ParamValue::operator==(const ParamValue& other) const {
    if (GetKind() != other.GetKind()) return false;
    // Comparing the variants would compare shared_ptr addresses, making equal dictionaries built
    // separately differ.
    if (GetKind() == Kind::Dictionary) return *Dictionary() == *other.Dictionary();
    return value_ == other.value_;
}

EventParams::EventParams(std::initializer_list<Entry> entries) {
    // The first of two equal keys wins: {"a", 1}, {"a", 2} keeps 1.
    for (const auto& entry : entries) Add(entry.first, entry.second);
}

bool EventParams::Add(std::string key, ParamValue value) {
    if (Contains(key)) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
}

void EventParams::Set(std::string key, ParamValue value) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            // Replacing in place keeps the key's original position.
            entry.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

const ParamValue* EventParams::Find(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

nlohmann::ordered_json ToJson(const ParamValue& value) {
    switch (value.GetKind()) {
        case ParamValue::Kind::Null: return nullptr;
        case ParamValue::Kind::Text: return *value.Text();
        case ParamValue::Kind::Int32: return *value.Int32();
        case ParamValue::Kind::Int64: return *value.Int64();
        case ParamValue::Kind::Double: return *value.Double();
        case ParamValue::Kind::Bool: return *value.Bool();
        case ParamValue::Kind::Dictionary: return ToJson(*value.Dictionary());
    }
    return nullptr;
}

nlohmann::ordered_json ToJson(const EventParams& params) {
    // Starts as an explicit object so that empty params give {} and not null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) object[key] = ToJson(value);
    return object;
}

}  // namespace sdk::analytics
