/*
 * Shared ground for the cave tests: hand-made sprites, access to the asset folder, and a fixture
 * with a camera whose scaler makes one pixel one world unit. Sprites built here carry a name and
 * measurements but no picture, which is enough for layout code and lookups by name. The fixture's
 * scaler is what tests inject into the cave parts, so it has to exist before any of them is wired.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/assets/UICache.h"
#include "game/world/cave/CaveScrolling.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace cavetest {

// A sprite of w x h pixels at ppu pixels per unit.
inline ui::SpritePtr MakeSprite(const std::string& name, float w, float h, float ppu = 1.0f) {
    auto s = std::make_shared<ui::Sprite>();
    s->name = name;
    s->rect = {0, 0, w, h};
    s->pixelsPerUnit = ppu;
    return s;
}

inline const std::filesystem::path kAssets = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";

// Uses EXPECT, not ASSERT, because googletest's fatal checks need a function returning void. A
// missing or broken file therefore fails the test but still returns, with a null JSON value that
// callers must be ready for.
inline nlohmann::ordered_json Read(const std::filesystem::path& path) {
    auto text = engine::ReadFile(path);
    EXPECT_TRUE(text) << path;
    auto read = engine::ReadJson(text ? *text : "");
    EXPECT_TRUE(read) << path << ": " << read.error;
    return read ? *read.value : nlohmann::ordered_json();
}

// The "game" atlas as its sheets describe it, without pictures.
inline std::shared_ptr<Korvel::Dodevirur::EditableAtlas> SheetAtlas() {
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "atlases" / "game")) {
        if (entry.path().string().find(".sprites.json") == std::string::npos) continue;
        const auto sheet = Read(entry.path());
        // Read has already reported a sheet that does not parse; skipping it here lets the
        // remaining sheets load.
        if (!sheet.is_object() || !sheet.contains("sprites")) continue;
        for (const auto& s : sheet["sprites"]) {
            if (!s.is_object()) continue;
            auto sprite = std::make_shared<ui::Sprite>();
            sprite->name = s["name"].get<std::string>();
            const auto& r = s["rect"];
            // The four numbers are in the order of the sprite's rect, width and height last. An
            // entry needs both a name and a full rect, since neither is checked before it is read.
            sprite->rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
            atlas->AddSprite(sprite);
        }
    }
    return atlas;
}

// A fresh engine with a screen of `width` x `height` pixels and a scaler of one pixel per unit.
class CaveTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetScreen(1080, 1920);
    }
    // Each call creates another camera and points `scaler` at the new one. Tests that need just
    // another screen size call Screen::SetSize themselves and keep the scaler they have.
    void SetScreen(int width, int height) {
        engine::Screen::SetSize(width, height);
        auto* go = engine::GameObject::Create("Camera");
        // The object stays inactive until both scale values are set, so the components do not
        // become active with other values.
        go->SetActive(false);
        go->AddComponent<render2d::Camera>();
        scaler = go->AddComponent<Korvel::Utils::OrthographicScaler>();
        scaler->SetReferencePixelsPerUnit(1.0f);
        scaler->SetScaleFactor(1.0f);
        go->SetActive(true);
    }
    // Not owned: it points to a component of the camera object, and it is null until SetUp has
    // run.
    Korvel::Utils::OrthographicScaler* scaler = nullptr;
};

}  // namespace cavetest
