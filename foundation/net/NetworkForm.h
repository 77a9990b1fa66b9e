#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// Form encoding of a request's fields and the texts of failure reports.
namespace NetworkForm {

// One flattened field; an absent key or value has no text (a JSON null).
struct Pair {
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// A field value as text: a text unchanged, an integer exactly, another number in the
// 15-digit invariant form, a boolean "True"/"False", null nothing, an object or array its
// compact JSON.
std::optional<std::string> ValueText(const nlohmann::ordered_json& value);

// The fields of `data` in member order: arrays as key[i] per element, objects as their compact
// JSON with every backslash-quote turned into a bare quote (the servers read that form).
// A repeated key replaces the earlier value at its place.
std::vector<Pair> Flatten(const nlohmann::ordered_json& data);

// Whether a field's key names a secret or a signature; its value is never written to a report.
bool IsSecretKey(std::string_view key);

inline constexpr const char* kMask = "***";
inline constexpr const char* kNothing = "*nothing*";

// Compact JSON of `data` with the values of secret members (at any depth) replaced by the mask.
std::string MaskedDump(const nlohmann::ordered_json& data);

// The url with the values of secret query fields replaced by the mask.
std::string MaskedUrl(std::string_view url);

// The value as it may appear in a report: the mask for a secret key, "*nothing*" when absent.
std::string ReportedValue(const std::optional<std::string>& key, const std::optional<std::string>& value);

}  // namespace NetworkForm
