/*
 * Builds sprite packs from JSON by looking names up in an atlas, and shows one sprite of a pack on
 * an image. A missing or non-string name, or a null atlas, gives a null sprite instead of an
 * error, and the view then switches its image off.
 */
#include "framework/spritepacks/SpritePack.h"

namespace {
ui::SpritePtr Named(const nlohmann::ordered_json& json, const char* key, const Korvel::Dodevirur::Atlas* atlas) {
    // The contains() test must come before the indexing: reading an absent key of a const JSON
    // object is undefined behaviour.
    if (atlas == nullptr || !json.contains(key) || !json[key].is_string()) return nullptr;
    return (*atlas)[json[key].get<std::string>()];
}
}  // namespace

std::optional<SpritePack> SpritePack::FromJson(const nlohmann::ordered_json& json,
                                               const Korvel::Dodevirur::Atlas* atlas) {
    if (!json.is_object()) return std::nullopt;
    return SpritePack{Named(json, "bigIcon", atlas), Named(json, "smallIcon", atlas)};
}

// The pointer refers into the sprites vector, so it is valid only until that vector changes.
const SubscriptionSpritePack* SubscriptionSpritesContainer::operator[](const std::string& subscriptionId) const {
    if (!sprites) return nullptr;
    for (const auto& pack : *sprites)
        if (pack && pack->subscriptionId == subscriptionId) return &*pack;
    return nullptr;
}

SubscriptionSpritesContainer SubscriptionSpritesContainer::FromJson(const nlohmann::ordered_json& json,
                                                                    const Korvel::Dodevirur::Atlas* atlas) {
    SubscriptionSpritesContainer out;
    if (!json.is_object() || !json.contains("sprites") || !json["sprites"].is_array()) return out;
    // Creating the list here keeps an empty "sprites" array (a list of no packs) distinct from a
    // missing one (no list).
    out.sprites.emplace();
    for (const auto& entry : json["sprites"]) {
        if (!entry.is_object()) {
            // The gap keeps positions aligned with the JSON: an array of object, number, object
            // gives three elements with the second absent.
            out.sprites->push_back(std::nullopt);
            continue;
        }
        SubscriptionSpritePack pack;
        // An entry without a string id is kept with an empty id.
        if (entry.contains("subscriptionId") && entry["subscriptionId"].is_string())
            pack.subscriptionId = entry["subscriptionId"].get<std::string>();
        pack.simpleSprite = Named(entry, "simpleSprite", atlas);
        pack.outlinedSprite = Named(entry, "outlinedSprite", atlas);
        out.sprites->push_back(std::move(pack));
    }
    return out;
}

void SpritePackView::SetSpritePack(const SpritePack* pack) {
    if (!image) image = GetComponent<ui::Image>();
    if (!image) return;
    auto sprite = pack == nullptr ? nullptr : (bigImage ? pack->bigIcon : pack->smallIcon);
    // An image without a sprite draws a plain white box: a missing icon is left out instead.
    image->SetEnabled(sprite != nullptr);
    // The sprite is moved away here, so the null test for SetEnabled has to come first.
    image->SetSprite(std::move(sprite));
}
