/*
 * Builds the loot of a scene: a switched-off parent object holding the templates, and a separate
 * Spawner object that is pointed at them. BuildLoot takes sizes, clip lengths and confines from
 * the settings and the resource and booster rows from the configuration. MakeDrop produces the
 * part common to every drop, then BuildLoot adds the components particular to that kind. Pictures
 * pass through LootSprite, which sets the scale on a copy of the atlas sprite so that the atlas
 * resolution does not change the size in the world. The links to the rest of the scene are stored
 * at the end.
 */
#include "game/scene/Loot.h"

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/assets/UICache.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/Booster.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/Loot.h"
#include "game/core/drop/ResBox.h"
#include "game/core/drop/UniqRes.h"
#include "game/core/loop/GameController.h"
#include "game/core/loot/Boosters.h"
#include "game/core/loot/Magnet.h"
#include "game/core/spawn/Spawner.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/BoxCollider2D.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/render2d/TextMesh.h"

namespace Korvel::Delvmar {

namespace {

using engine::GameObject;
using Drop::Loot;

// In front of the cave's rock and walls (5), behind the drill (10 and 11).
constexpr int kLootSortingOrder = 7;

// The graphic scale of the 540 x 960 screen, at which the loot's sprite scale was chosen.
constexpr float kReferenceGraphicScale = 2.0f;

// Cuts the selector's scale to a whole number; with no selector, or a result below 1, the
// reference scale of 2 is used, so LootPixelsPerUnit never gets a zero graphic scale from here.
float GameGraphicScale() {
    if (auto* selector = GameCore::Graphic::UICache::Instance().TakeSelector("game")) {
        const auto scale = static_cast<float>(static_cast<int>(selector->GraphicScale()));
        if (scale >= 1.0f) return scale;
    }
    return kReferenceGraphicScale;
}

// The game atlas's sprite drawn at spriteScale world units per pixel of the scale-1 picture.
ui::SpritePtr LootSprite(const std::string& name, float spriteScale) {
    // A missing atlas and a missing picture both end as a null sprite, which MakeDrop passes on to
    // the renderer and the loot as it is.
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    ui::SpritePtr found = atlas ? (*atlas)[name] : nullptr;
    if (!found) return nullptr;
    // The scale is set on a copy because the atlas hands out a shared pointer; writing to the
    // found sprite would resize it for its other holders too.
    auto copy = std::make_shared<ui::Sprite>(*found);
    copy->pixelsPerUnit = LootPixelsPerUnit(spriteScale, GameGraphicScale());
    return copy;
}

// A tappable template: picture, tap box and loot of that kind.
Loot* MakeDrop(GameObject* templates, const std::string& name, const char* tag, LootType type, const ui::SpritePtr& sprite,
           engine::Vector2 tapArea) {
    // Created under the templates parent, which BuildLoot has already switched off. The renderer
    // and the loot's resImage share the one sprite.
    auto* obj = GameObject::Create(name, templates);
    obj->SetTag(tag);
    auto* renderer = obj->AddComponent<render2d::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->sortingOrder = kLootSortingOrder;
    obj->AddComponent<render2d::BoxCollider2D>()->size = tapArea;
    auto* loot = obj->AddComponent<Loot>();
    loot->type = type;
    loot->spriteRenderer = renderer;
    loot->resImage = sprite;
    return loot;
}

// The booster's kind by its row's name; the click boost has no drop of its own.
LootType BoosterKind(const std::string& name) {
    if (name == "gold") return LootType::GoldBooster;
    if (name == "magnet") return LootType::Magnet;
    if (name == "barrel") return LootType::Barrel;
    if (name == "wild_farm") return LootType::WildFarm;
    // Any other name, a misspelt one included, also lands here and becomes a speed booster without
    // a warning.
    return LootType::SpeedBooster;
}

const char* BoosterSprite(LootType kind) {
    switch (kind) {
        case LootType::GoldBooster: return "icon_gold";
        case LootType::Magnet: return "magnet";
        case LootType::Barrel: return "barrel";
        case LootType::WildFarm: return "icon_storage";
        default: return "btn_charge";
    }
}

}  // namespace

float LootPixelsPerUnit(float spriteScale, float graphicScale) {
    // With spriteScale 0.5, an atlas of scale 2 gives 2 pixels per unit and one of scale 4 gives
    // 4: twice the pixels at twice the density, so the same world size. spriteScale must not be
    // zero.
    return graphicScale / (kReferenceGraphicScale * spriteScale);
}

LootPieces BuildLoot(const LootLinks& links) {
    // Loads the settings anew on each call; the other overload lets the caller supply both
    // settings and configuration.
    return BuildLoot(LootSceneSettings::Load(), GameConfigurationManager::Instance(), links);
}

LootPieces BuildLoot(const LootSceneSettings& s, const GameConfigurationManager& config, const LootLinks& links) {
    LootPieces pieces;
    GameObject* templates = GameObject::Create("~~LootTemplates");
    // Switched off before the first template is put under it, so the templates are built beneath
    // an inactive parent.
    templates->SetActive(false);
    pieces.templates = templates;
    const ui::SpritePtr gold = LootSprite("icon_gold", s.spriteScale);

    auto* spawnerObject = GameObject::Create("Spawner");
    auto* spawner = spawnerObject->AddComponent<Spawner>();
    pieces.spawner = spawner;
    spawner->confines = s.confines;
    spawner->yDestroyLootPosition = s.yDestroyLootPosition;
    // The spawner gets both tap areas, while the resource templates below start with the one for
    // no click boost. The chest, box, gem and boosters are built with the click boost area.
    spawner->resTapAreaWithoutClickBoost = s.tapAreaWithoutClickBoost;
    spawner->resTapAreaWithClickBoost = s.tapAreaWithClickBoost;

    const auto& rows = config.resourcesData.resources;
    for (size_t k = 0; k < rows.size(); ++k) {
        auto type = LootTypeFromName(rows[k].type);
        // A row of unknown type is logged but still gets a template, as Stone, so that positions
        // in lootResObjects and pieces.resources keep matching the configuration rows.
        if (!type) engine::LogWarning("Loot: resource row " + std::to_string(k) + " has the unknown type \"" + rows[k].type + "\"");
        // Rows from 13 on share the last picture: row 5 uses "res_5", row 15 uses "res_13".
        const std::string picture = "res_" + std::to_string(k < 14 ? k : 13);
        Loot* loot = MakeDrop(templates, "Res_" + rows[k].type, Loot::kResourceTag, type.value_or(LootType::Stone),
                          LootSprite(picture, s.spriteScale), s.tapAreaWithoutClickBoost);
        loot->goldImage = gold;
        spawner->lootResObjects.emplace_back(loot);
        pieces.resources.push_back(loot);
    }

    Loot* chestLoot = MakeDrop(templates, "Chest", Loot::kChestTag, LootType::Chest, LootSprite("chest", s.spriteScale),
                           s.tapAreaWithClickBoost);
    // Sits on the same object as the Loot component; the spawner is given this Chest, not the
    // Loot.
    auto* chest = chestLoot->GetGameObject()->AddComponent<Drop::Chest>();
    chest->type = ChestType::SmallChest;
    spawner->lootChestObjects.emplace_back(chest);

    // The box: its skeleton's clips, and the label its storage booking shows.
    Loot* boxLoot = MakeDrop(templates, "ResBox", Loot::kResBoxTag, LootType::ResBox, LootSprite("box", s.spriteScale),
                         s.tapAreaWithClickBoost);
    auto* skeleton = boxLoot->GetGameObject()->AddComponent<render2d::SkeletonAnimation>();
    // Each clip's length is looked up in the settings by the same name it is defined under, so the
    // two must agree.
    for (const char* clip : {"idle_5", "5-4", "4-3", "3-2", "2-1", "1-0"}) skeleton->DefineAnimation(clip, s.Clip(clip));
    auto* box = boxLoot->GetGameObject()->AddComponent<Drop::ResBox>();
    box->boxSkeleton = skeleton;
    box->boxHealth = s.boxHealth;
    // The label is a sibling of the box under the templates parent, not its child; the box reaches
    // it only through labelTemplate.
    auto* labelObject = GameObject::Create("ResBoxLabel", templates);
    auto* label = labelObject->AddComponent<Drop::ResBoxLabel>();
    auto* labelText = labelObject->AddComponent<render2d::TextMesh>();
    // Text and preview draw at 8, one above the loot's 7 and still behind the drill.
    labelText->sortingOrder = kLootSortingOrder + 1;
    label->resCount = labelText;
    auto* preview = GameObject::Create("Preview", labelObject);
    preview->SetLocalPosition({-60.0f, 0.0f, 0.0f});
    auto* previewRenderer = preview->AddComponent<render2d::SpriteRenderer>();
    previewRenderer->sortingOrder = kLootSortingOrder + 1;
    label->resPreview = previewRenderer;
    auto* labelAnimator = labelObject->AddComponent<render2d::Animator>();
    const float labelClip = s.Clip(Drop::ResBoxLabel::kShowClip);
    // The one length serves as both the clip's duration and the time of its "EndAnimation" event,
    // so the event falls at the clip's end even when the setting changes.
    labelAnimator->AddState(render2d::AnimationClip(Drop::ResBoxLabel::kShowClip, labelClip)).At(labelClip, "EndAnimation");
    label->animator = labelAnimator;
    box->labelTemplate = label;
    spawner->boxWithResources = boxLoot->GetGameObject();

    Loot* gem = MakeDrop(templates, "UniqRes", Loot::kUniqResTag, LootType::UniqRes, LootSprite("gem", s.spriteScale),
                     s.tapAreaWithClickBoost);
    gem->GetGameObject()->AddComponent<Drop::UniqRes>();
    spawner->uniqRes = gem->GetGameObject();

    for (const auto& row : config.boostersData.boosters) {
        const LootType kind = BoosterKind(row.name);
        Loot* loot = MakeDrop(templates, "Booster_" + row.name, Loot::kBoostTag, kind, LootSprite(BoosterSprite(kind), s.spriteScale),
                          s.tapAreaWithClickBoost);
        GameObject* obj = loot->GetGameObject();
        auto* booster = obj->AddComponent<Drop::Booster>();
        // The kind's own component comes on top of the shared Booster; a speed booster gets
        // nothing more.
        switch (kind) {
            case LootType::GoldBooster: obj->AddComponent<Drop::GoldBooster>(); break;
            // The magnet gets the same confines as the spawner.
            case LootType::Magnet: obj->AddComponent<Drop::Magnet>()->confines = s.confines; break;
            // The braces are required: without them the later case labels would jump past the
            // initialised locals, which C++ rejects.
            case LootType::Barrel: {
                const float length = s.Clip(Drop::Barrel::kTapClip);
                auto* animator = obj->AddComponent<render2d::Animator>();
                animator->AddState(render2d::AnimationClip("Idle", 0.0f));
                animator->AddState(render2d::AnimationClip(Drop::Barrel::kTapClip, length));
                // Leads from the tap clip back to Idle, a state of zero length.
                animator->AddTransition({Drop::Barrel::kTapClip, "Idle", "", {}, true});
                obj->AddComponent<Drop::Barrel>()->animator = animator;
                break;
            }
            case LootType::WildFarm: obj->AddComponent<Drop::WildFarm>(); break;
            default: break;
        }
        spawner->boosterObjects.emplace_back(booster);
        pieces.boosters.push_back(booster);
    }

    // These three links are only stored and may be null; links.game is the one written through
    // below, hence its check.
    spawner->gameController = links.game;
    spawner->spawnResPointLeft = links.leftIdlePoint;
    spawner->spawnResPointRight = links.rightIdlePoint;
    if (links.game != nullptr) {
        links.game->resTapReact = links.tapIcon;
        links.game->resTapTextReact = links.tapText;
    }
    return pieces;
}

}  // namespace Korvel::Delvmar
