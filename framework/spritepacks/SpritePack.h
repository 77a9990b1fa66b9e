#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/assets/Atlas.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

// An icon in the two sizes the screens need.
struct SpritePack {
    ui::SpritePtr bigIcon;
    ui::SpritePtr smallIcon;
    const ui::SpritePtr& BigIcon() const { return bigIcon; }
    const ui::SpritePtr& SmallIcon() const { return smallIcon; }

    // {"bigIcon": name, "smallIcon": name} looked up in the atlas; absent when json is no object.
    static std::optional<SpritePack> FromJson(const nlohmann::ordered_json& json, const Korvel::Dodevirur::Atlas* atlas);
};

struct SubscriptionSpritePack {
    std::string subscriptionId;
    ui::SpritePtr simpleSprite;
    ui::SpritePtr outlinedSprite;
    const std::string& SubscriptionId() const { return subscriptionId; }
    const ui::SpritePtr& SimpleSprite() const { return simpleSprite; }
    const ui::SpritePtr& OutlinedSprite() const { return outlinedSprite; }
};

class SubscriptionSpritesContainer {
public:
    // Absent entries stand for missing array elements.
    std::optional<std::vector<std::optional<SubscriptionSpritePack>>> sprites;

    // The first pack with exactly this id, or null.
    const SubscriptionSpritePack* operator[](const std::string& subscriptionId) const;

    // {"sprites": [{"subscriptionId", "simpleSprite", "outlinedSprite"}, ...]}.
    static SubscriptionSpritesContainer FromJson(const nlohmann::ordered_json& json,
                                                 const Korvel::Dodevirur::Atlas* atlas);
};

// Puts one size of a pack on the image beside it.
class SpritePackView : public engine::Component {
public:
    bool bigImage = false;
    engine::Ref<ui::Image> image;

    // Null (or a pack without that size) clears the sprite and turns the image off.
    void SetSpritePack(const SpritePack* pack);
};
