/*
 * Small inline helpers for clan tests: parsing JSON text, reading a file under the source root as
 * raw bytes, and building an atlas from sprite names.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/assets/Atlas.h"

namespace clanstest {

using Json = nlohmann::ordered_json;

// Malformed text throws a parse error.
inline Json J(const std::string& text) { return Json::parse(text); }
// For a reader that takes a node pointer, within one expression.
inline const Json* Ptr(const Json& json) { return &json; }

// A file that can't be opened gives an empty string, not an error.
inline std::string ReadSource(const std::filesystem::path& relative) {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / relative, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline std::shared_ptr<Korvel::Dodevirur::EditableAtlas> AtlasOf(std::initializer_list<std::string> names) {
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    for (const auto& name : names) atlas->AddSprite(std::make_shared<ui::Sprite>(ui::Sprite{name}));
    return atlas;
}

}  // namespace clanstest
