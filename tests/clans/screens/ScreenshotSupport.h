#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/assets/Atlas.h"

// What the offscreen pictures of the clans screens share: the packed "core" clans sheet and the
// settings that name where to write.
namespace clansscreenstest {

// The clans sheet as the bundler packs it ("clans.png" at scale 2 in artDir), as the "core" atlas.
inline std::shared_ptr<Korvel::Dodevirur::EditableAtlas> PackedCoreAtlas(const std::string& artDir) {
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    std::ifstream png(artDir + "/clans.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << png.rdbuf();
    const nlohmann::ordered_json sheet = nlohmann::ordered_json::parse(std::ifstream(std::string(DELVMAR_SOURCE_DIR) + "/assets/atlases/core/clans.sprites.json"));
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

// A set, non-empty environment value, or null.
inline const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace clansscreenstest
