#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/JsonReader.h"

// Typed reads of one JSON value with a default. The default is returned when the value is
// missing (null pointer, or the key is absent / the parent is not an object) or JSON null.
// A value that is there but cannot be read gives the type's zero, not the default.
namespace JSONNodeExtension {

using Json = nlohmann::ordered_json;

// The member's value, or null when the parent is not an object or has no such key.
const Json* Member(const Json& parent, std::string_view key);

// Its text: a string as is, a number in the invariant form, a boolean "true"/"false";
// arrays and objects give "".
std::string GetStringOrDefault(const Json* value, std::string_view defaultValue);
std::optional<std::string> GetStringOrDefault(const Json* value, std::nullopt_t);
int GetIntOrDefault(const Json* value, int defaultValue);
int64_t GetLongOrDefault(const Json* value, int64_t defaultValue);
uint64_t GetULongOrDefault(const Json* value, uint64_t defaultValue);
double GetDoubleOrDefault(const Json* value, double defaultValue);
float GetFloatOrDefault(const Json* value, float defaultValue);
bool GetBoolOrDefault(const Json* value, bool defaultValue);

// The same on a value that is present (JSON null still gives the default).
inline std::string GetStringOrDefault(const Json& v, std::string_view d) { return GetStringOrDefault(&v, d); }
inline std::optional<std::string> GetStringOrDefault(const Json& v, std::nullopt_t n) { return GetStringOrDefault(&v, n); }
inline int GetIntOrDefault(const Json& v, int d) { return GetIntOrDefault(&v, d); }
inline int64_t GetLongOrDefault(const Json& v, int64_t d) { return GetLongOrDefault(&v, d); }
inline uint64_t GetULongOrDefault(const Json& v, uint64_t d) { return GetULongOrDefault(&v, d); }
inline double GetDoubleOrDefault(const Json& v, double d) { return GetDoubleOrDefault(&v, d); }
inline float GetFloatOrDefault(const Json& v, float d) { return GetFloatOrDefault(&v, d); }
inline bool GetBoolOrDefault(const Json& v, bool d) { return GetBoolOrDefault(&v, d); }

// The same on a member of an object.
inline std::string GetStringOrDefault(const Json& o, std::string_view k, std::string_view d) { return GetStringOrDefault(Member(o, k), d); }
inline std::optional<std::string> GetStringOrDefault(const Json& o, std::string_view k, std::nullopt_t n) { return GetStringOrDefault(Member(o, k), n); }
inline int GetIntOrDefault(const Json& o, std::string_view k, int d) { return GetIntOrDefault(Member(o, k), d); }
inline int64_t GetLongOrDefault(const Json& o, std::string_view k, int64_t d) { return GetLongOrDefault(Member(o, k), d); }
inline uint64_t GetULongOrDefault(const Json& o, std::string_view k, uint64_t d) { return GetULongOrDefault(Member(o, k), d); }
inline double GetDoubleOrDefault(const Json& o, std::string_view k, double d) { return GetDoubleOrDefault(Member(o, k), d); }
inline float GetFloatOrDefault(const Json& o, std::string_view k, float d) { return GetFloatOrDefault(Member(o, k), d); }
inline bool GetBoolOrDefault(const Json& o, std::string_view k, bool d) { return GetBoolOrDefault(Member(o, k), d); }

// Outside text through the bounded reader; a refused text gives a discarded value (is_discarded()).
inline Json Parse(std::string_view text) {
    auto read = engine::ReadJson(text);
    return read ? std::move(*read.value) : Json(Json::value_t::discarded);
}

}  // namespace JSONNodeExtension
