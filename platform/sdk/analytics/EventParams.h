#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk::analytics {

class EventParams;

// One event parameter value: null, text, 32- or 64-bit integer, double, boolean or a nested
// dictionary. The integer widths stay apart because some SDKs accept only one of them.
class ParamValue {
public:
    enum class Kind { Null, Text, Int32, Int64, Double, Bool, Dictionary };

    ParamValue() = default;
    ParamValue(std::nullptr_t) {}
    ParamValue(std::string text) : value_(std::move(text)) {}
    ParamValue(const char* text) : value_(std::string(text)) {}
    ParamValue(int32_t number) : value_(number) {}
    ParamValue(int64_t number) : value_(number) {}
    ParamValue(double number) : value_(number) {}
    ParamValue(bool flag) : value_(flag) {}
    ParamValue(EventParams dictionary);

    Kind GetKind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    // Each accessor returns null for a value of another kind.
    const std::string* Text() const { return std::get_if<std::string>(&value_); }
    const int32_t* Int32() const { return std::get_if<int32_t>(&value_); }
    const int64_t* Int64() const { return std::get_if<int64_t>(&value_); }
    const double* Double() const { return std::get_if<double>(&value_); }
    const bool* Bool() const { return std::get_if<bool>(&value_); }
    const EventParams* Dictionary() const;

    bool operator==(const ParamValue& other) const;

private:
    std::variant<std::monostate, std::string, int32_t, int64_t, double, bool, std::shared_ptr<const EventParams>> value_;
};

// An ordered dictionary of event parameters: keys keep the order they were added in.
class EventParams {
public:
    using Entry = std::pair<std::string, ParamValue>;

    EventParams() = default;
    EventParams(std::initializer_list<Entry> entries);

    // False, and nothing changes, when the key is already there.
    bool Add(std::string key, ParamValue value);
    // Adds or replaces.
    void Set(std::string key, ParamValue value);
    const ParamValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    bool operator==(const EventParams& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
};

nlohmann::ordered_json ToJson(const ParamValue& value);
nlohmann::ordered_json ToJson(const EventParams& params);

}  // namespace sdk::analytics
