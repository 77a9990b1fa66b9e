/*
 * Gives the widget tests a running engine, a canvas to put widgets on and a driver that supplies
 * pointer input and frames. A test usually builds a template, makes a live copy with Live and
 * moves time on with Run, where 20 frames make one second. Tests that look at sprites call
 * RegisterAtlas before building.
 */
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/assets/Atlas.h"
#include "foundation/assets/UICache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"

namespace widgetstest {

using engine::Vector2;

// The sprites carry nothing but their names, which is enough for lookups by name.
inline std::shared_ptr<Korvel::Dodevirur::EditableAtlas> AtlasOf(std::initializer_list<std::string> names) {
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    for (const auto& name : names) atlas->AddSprite(std::make_shared<ui::Sprite>(ui::Sprite{name}));
    return atlas;
}

// A missing sprite becomes "(none)", so a failed lookup shows up as a readable mismatch instead of
// a null dereference.
inline std::string NameOf(const ui::SpritePtr& sprite) { return sprite ? sprite->name : "(none)"; }

// A screen-sized canvas with an event system, frames of 0.05 s and the "core" atlas.
class WidgetsTest : public ::testing::Test {
protected:
    // The canvas is set up in the constructor, not in SetUp, so a derived fixture can override
    // SetUp without calling the base.
    WidgetsTest() {
        engine::Screen::SetSize(1080, 1920);
        root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
        ui::CreateEventSystem();
    }
    // The cache is a singleton that outlives the test, so an atlas left in it would reach the next
    // one. This also runs for tests that registered none.
    ~WidgetsTest() override { Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("core"); }

    void RegisterAtlas(std::initializer_list<std::string> names) {
        atlas = AtlasOf(names);
        Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("core", atlas);
    }
    void Run(int frames) { driver.Frames(frames); }
    // A live copy of a template under the canvas.
    template <class T>
    T* Live(T* templateComponent) {
        return engine::Instantiate(templateComponent, root->GetGameObject());
    }

    // Static because it is called to initialise the engine member, before the fixture is fully
    // constructed.
    static engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.assetsDir = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";  // the shipped tables
        // All tests on this fixture share this folder, and nothing here empties it between them.
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "clans-widgets";
        return options;
    }

    // The engine must stay declared before the driver, which is constructed from it and is
    // destroyed first.
    engine::Engine engine{Options()};
    ui::testing::UiDriver driver{engine, 0.05};
    ui::RectTransform* root = nullptr;
    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
};

}  // namespace widgetstest
