#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/assets/Atlas.h"
#include "platform/ui/Graphics.h"

// Offscreen pictures of the clans screens: the "core" atlas from the bundler's packed clans sheet.
namespace clansshots {

using Json = nlohmann::ordered_json;

// The sheet's sprites at scale 2 on the packed "clans.png" of artDir.
inline std::shared_ptr<Korvel::Dodevirur::EditableAtlas> PackedCoreAtlas(const std::string& artDir) {
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    std::ifstream png(artDir + "/clans.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << png.rdbuf();
    const Json sheet = Json::parse(std::ifstream(std::string(DELVMAR_SOURCE_DIR) + "/assets/atlases/core/clans.sprites.json"));
    auto picture = std::make_shared<ui::SpritePicture>();
    picture->name = "clans";
    picture->width = sheet["width"].get<int>() * 2;
    picture->height = sheet["height"].get<int>() * 2;
    picture->encoded = std::make_shared<const std::string>(bytes.str());
    for (const auto& entry : sheet["sprites"]) {
        if (!entry.is_object()) continue;
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->name = entry["name"].get<std::string>();
        const auto& r = entry["rect"];
        sprite->rect = {r[0].get<float>() * 2, r[1].get<float>() * 2, r[2].get<float>() * 2, r[3].get<float>() * 2};
        if (entry.contains("border")) {
            const auto& b = entry["border"];
            sprite->border = {b[0].get<float>() * 2, b[1].get<float>() * 2, b[2].get<float>() * 2, b[3].get<float>() * 2};
        }
        sprite->pixelsPerUnit = 100;
        sprite->picture = picture;
        atlas->AddSprite(sprite);
    }
    return atlas;
}

// The variable's value; null when unset or empty.
inline const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace clansshots
