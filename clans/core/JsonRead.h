#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/core/JSONNodeExtension.h"

// Reads of the clans server's answer records. A node pointer may be null (an absent node); a
// JSON null or a text that did not parse counts as absent too.
namespace Clans::JsonRead {

using Json = nlohmann::ordered_json;

inline bool Present(const Json* node) { return node != nullptr && !node->is_null() && !node->is_discarded(); }

// The member of an object node; null for an absent node, a node that is no object or a missing key.
inline const Json* At(const Json* node, std::string_view key) {
    return node == nullptr ? nullptr : JSONNodeExtension::Member(*node, key);
}

// Plain reads: a missing member reads as empty text, 0 or false.
inline std::string Text(const Json* node, std::string_view key) {
    return JSONNodeExtension::GetStringOrDefault(At(node, key), "");
}
inline int Int(const Json* node, std::string_view key) { return JSONNodeExtension::GetIntOrDefault(At(node, key), 0); }
inline int64_t Long(const Json* node, std::string_view key) {
    return JSONNodeExtension::GetLongOrDefault(At(node, key), 0);
}
inline double Double(const Json* node, std::string_view key) {
    return JSONNodeExtension::GetDoubleOrDefault(At(node, key), 0.0);
}
inline bool Bool(const Json* node, std::string_view key) {
    return JSONNodeExtension::GetBoolOrDefault(At(node, key), false);
}

// Each entry of a container: the elements of an array or the member values of an object (in
// document order). Other nodes have none.
template <class F>
void ForEachEntry(const Json* node, F&& each) {
    if (node == nullptr || !(node->is_array() || node->is_object())) return;
    for (const auto& entry : *node) each(entry);
}

// Each element of an array node; other nodes have none.
template <class F>
void ForEachElement(const Json* node, F&& each) {
    if (node == nullptr || !node->is_array()) return;
    for (const auto& element : *node) each(element);
}

}  // namespace Clans::JsonRead
