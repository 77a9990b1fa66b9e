/*
 * Checks that sprites named in JSON are resolved through an atlas, that a view puts the chosen one
 * on its image, and that the on-screen keyboard's height is reported as a share of the screen. The
 * fixture gives each test its own engine before the body creates game objects. The JSON tests
 * build their data with the atlas helper and compare sprites by name. The keyboard test feeds
 * window sizes to a recording Android bridge and lets engine ticks carry them to the listener.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "framework/spritepacks/KeyboardUtility.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiFactory.h"

namespace {

using Korvel::Dodevirur::EditableAtlas;

// The sprites carry just a name, which is enough to tell them apart. Tests pass on the raw
// pointer, so they keep the returned shared_ptr in a local until the end.
std::shared_ptr<EditableAtlas> Atlas() {
    auto atlas = std::make_shared<EditableAtlas>();
    for (const char* name : {"big", "small", "a_simple", "b_simple", "b_outlined"}) {
        auto s = std::make_shared<ui::Sprite>();
        s->name = name;
        atlas->AddSprite(s);
    }
    return atlas;
}

class SpritePacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "spritepacks";
        engine_ = std::make_unique<engine::Engine>(options);
    }
    // Keyboard support is a static switch that outlives the engine, so it is turned off here for
    // the next test.
    void TearDown() override {
        ui::OnScreenKeyboard::SetSupported(false);
        engine_.reset();
    }
    std::unique_ptr<engine::Engine> engine_;
};

// The null entry is skipped rather than ending the parse, the first of two entries for b wins
// (b_simple, not a_simple), and ids are case-sensitive.
TEST_F(SpritePacksTest, ContainerLooksUpByExactIdAndSkipsMissingEntries) {
    auto atlas = Atlas();
    const auto container = SubscriptionSpritesContainer::FromJson(
        {{"sprites",
          {nullptr,
           {{"subscriptionId", "a"}, {"simpleSprite", "a_simple"}},
           {{"subscriptionId", "b"}, {"simpleSprite", "b_simple"}, {"outlinedSprite", "b_outlined"}},
           {{"subscriptionId", "b"}, {"simpleSprite", "a_simple"}}}}},
        atlas.get());
    ASSERT_NE(container["b"], nullptr);
    EXPECT_EQ(container["b"]->OutlinedSprite()->name, "b_outlined");
    EXPECT_EQ(container["b"]->SimpleSprite()->name, "b_simple");
    EXPECT_EQ(container["c"], nullptr);
    EXPECT_EQ(container["B"], nullptr);
    EXPECT_EQ(SubscriptionSpritesContainer{}["a"], nullptr);  // no array at all
}

TEST_F(SpritePacksTest, APackViewShowsTheChosenSizeAndAnAbsentPackClearsIt) {
    auto atlas = Atlas();
    const auto pack = SpritePack::FromJson({{"bigIcon", "big"}, {"smallIcon", "small"}}, atlas.get());
    ASSERT_TRUE(pack.has_value());
    EXPECT_FALSE(SpritePack::FromJson(nullptr, atlas.get()).has_value());
    auto* go = engine::GameObject::Create("Icon");
    auto* image = go->AddComponent<ui::Image>();
    auto* view = go->AddComponent<SpritePackView>();  // finds the image beside it
    view->SetSpritePack(&*pack);
    EXPECT_EQ(image->GetSprite()->name, "small");
    // The pack is set again after the flag changes, because the earlier call had already picked
    // the small icon.
    view->bigImage = true;
    view->SetSpritePack(&*pack);
    EXPECT_EQ(image->GetSprite()->name, "big");
    EXPECT_TRUE(image->Enabled());
    view->SetSpritePack(nullptr);
    EXPECT_EQ(image->GetSprite(), nullptr);
    EXPECT_FALSE(image->Enabled()) << "an image without a sprite draws a white box";
    view->SetSpritePack(&*pack);
    EXPECT_TRUE(image->Enabled());
}

TEST_F(SpritePacksTest, KeyboardHeightIsReportedOncePerChangeAndASecondUtilityRemovesItself) {
    auto bridge = std::make_shared<android::RecordingAndroidBridge>();
    android::ScopedBridge scoped(bridge);
    engine::Screen::SetSize(1080, 1920);
    // The keyboard the UI layer opens for a focused text field.
    ui::OnScreenKeyboard::SetSupported(true);
    auto* field = ui::CreateRect("Field", static_cast<engine::GameObject*>(nullptr), {400, 80})->GetGameObject()->AddComponent<ui::InputField>();
    EXPECT_EQ(KeyboardUtility::HeightRatio(), 0.0f);

    auto* first = engine::GameObject::Create("Keyboard")->AddComponent<KeyboardUtility>();
    engine_->Tick(0.1);
    ASSERT_EQ(KeyboardUtility::Instance(), first);
    EXPECT_TRUE(first->GetGameObject()->GetScene()->IsPersistent());
    std::vector<float> ratios;
    KeyboardUtility::OnKeyboardHeightRatioChanged()->AddListener([&](float r) { ratios.push_back(r); });

    field->ActivateInputField();
    ASSERT_TRUE(ui::OnScreenKeyboard::Visible());
    bridge->visibleFrame = {0, 0, 1080, 1200};
    // Five ticks with the same frame must yield one report: 1920 - 1200 = 720 covered pixels, a
    // ratio of 0.375.
    for (int i = 0; i < 5; ++i) engine_->Tick(0.1);
    ASSERT_EQ(ratios.size(), 1u);
    EXPECT_FLOAT_EQ(ratios[0], 720.0f / 1920.0f);
    bridge->softInputHeight = 96;  // the input window's height is added once it is found
    engine_->Tick(0.1);
    ASSERT_EQ(ratios.size(), 2u);
    // The covered 720 pixels plus the 96 of the input window.
    EXPECT_FLOAT_EQ(first->KeyboardHeight(), 816.0f);

    auto* second = engine::GameObject::Create("Keyboard2")->AddComponent<KeyboardUtility>();
    // The ref turns false once the component is destroyed, where the raw pointer would dangle.
    engine::Ref<KeyboardUtility> secondRef(second);
    engine_->Tick(0.1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(KeyboardUtility::Instance(), first);

    field->DeactivateInputField();
    for (int i = 0; i < 3; ++i) engine_->Tick(0.1);
    ASSERT_EQ(ratios.size(), 3u);
    EXPECT_EQ(ratios[2], 0.0f);
    EXPECT_EQ(KeyboardUtility::HeightRatio(), 0.0f);

    // Destroying the live instance clears both static getters, so a caller has to check the event
    // for null before adding a listener.
    engine::DestroyImmediate(first->GetGameObject());
    EXPECT_EQ(KeyboardUtility::Instance(), nullptr);
    EXPECT_EQ(KeyboardUtility::OnKeyboardHeightRatioChanged(), nullptr);
}

}  // namespace
