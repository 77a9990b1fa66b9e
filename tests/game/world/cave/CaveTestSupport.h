#pragma once

#include <memory>
#include <string>

#include "game/world/cave/CaveScrolling.h"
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

// A fresh engine with a screen of `width` x `height` pixels and a scaler of one pixel per unit.
class CaveTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetScreen(1080, 1920);
    }
    void SetScreen(int width, int height) {
        engine::Screen::SetSize(width, height);
        auto* go = engine::GameObject::Create("Camera");
        go->SetActive(false);
        go->AddComponent<render2d::Camera>();
        scaler = go->AddComponent<Korvel::Utils::OrthographicScaler>();
        scaler->SetReferencePixelsPerUnit(1.0f);
        scaler->SetScaleFactor(1.0f);
        go->SetActive(true);
    }
    Korvel::Utils::OrthographicScaler* scaler = nullptr;
};

}  // namespace cavetest
