/*
 * Sets up the objects a piece of loot needs around it, without a running loop, and offers helpers
 * to make loot and to look at what a tap left behind. Tests steer the loot through the loop's
 * fields and the pointer flag, then inspect the icons and text that appear as children of the
 * tapped object.
 */
#pragma once

#include <string>
#include <vector>

#include "game/core/drop/Loot.h"
#include "game/core/drop/PointerOverUI.h"
#include "game/core/loop/GameController.h"
#include "tests/game/doubles/TapEffectDoubles.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/BoxCollider2D.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace loottest {

using namespace Korvel::Delvmar;

// Stands in for the interface hit test: a tap counts as being over the interface while the flag is
// set.
class ScriptedPointer : public IPointerOverUI {
public:
    bool over = false;
    bool IsPointerOverUIObjectMeth() override { return over; }
    void CheckSoundElement() override {}
};

// A loop controller on an inactive object (its fields only), the plain tap templates and a
// spawner object that the loot's boosters search.
class LootTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto* loopObject = engine::GameObject::Create("GameController");
        // The object is switched off before the component is added, so the controller is never on
        // an active object.
        loopObject->SetActive(false);
        loop = loopObject->AddComponent<GameController>();
        auto* templates = engine::GameObject::Create("templates");
        templates->SetActive(false);
        auto* icon = engine::GameObject::Create("icon", templates);
        icon->AddComponent<render2d::SpriteRenderer>();
        icon->AddComponent<InstantResTapReact>();
        auto* text = engine::GameObject::Create("text", templates);
        text->AddComponent<PlainResTapTextReact>();
        loop->resTapReact = icon;
        loop->resTapTextReact = text;
        spawnerObject = engine::GameObject::Create("Spawner");
        // The loop's spawner field refers to a component, not an object, so this empty one gives
        // it something to point at.
        spawnerMarker = spawnerObject->AddComponent<Marker>();
        loop->spawner = engine::Ref<engine::Component>(spawnerMarker);
        PointerOverUI::SetCurrent(&pointer);
    }

    struct Marker : engine::Component {};

    // Without a parent the loot goes under the spawner, where boosters look for it. The tag
    // doubles as the object's name.
    Drop::Loot* Make(const std::string& tag, LootType type, float y = 0.0f, engine::GameObject* parent = nullptr) {
        auto* obj = engine::GameObject::Create(tag, parent != nullptr ? parent : spawnerObject);
        obj->SetTag(tag);
        obj->SetLocalPosition({0.0f, y, 1.0f});
        obj->AddComponent<render2d::SpriteRenderer>();
        obj->AddComponent<render2d::BoxCollider2D>();
        auto* loot = obj->AddComponent<Drop::Loot>();
        loot->gameController = loop;
        loot->type = type;
        // Far above any height used in the tests, so loot leaves at the top only where a test
        // lowers this.
        loot->yDestroyPos = 1e6f;
        return loot;
    }

    // Looks at direct children only, and returns an empty list when no tap has made an icon.
    std::vector<InstantResTapReact*> Icons(engine::GameObject* of) const {
        std::vector<InstantResTapReact*> out;
        for (auto* child : of->Children())
            if (auto* icon = child->GetComponent<InstantResTapReact>()) out.push_back(icon);
        return out;
    }
    // Gives the first text found, or null, which tests read as no text shown.
    PlainResTapTextReact* Text(engine::GameObject* of) const {
        for (auto* child : of->Children())
            if (auto* text = child->GetComponent<PlainResTapTextReact>()) return text;
        return nullptr;
    }

    GameController* loop = nullptr;
    engine::GameObject* spawnerObject = nullptr;
    Marker* spawnerMarker = nullptr;
    ScriptedPointer pointer;
};

}  // namespace loottest
