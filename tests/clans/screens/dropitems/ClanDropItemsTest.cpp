/*
 * Tests the flying currency icons of the clan screens: which drops a receiver accepts, which icon
 * the view builder makes for a drop, and how many icons the drop system launches. The fixture ties
 * one builder and one receiver to one DropItemSystem on a canvas. Small drop classes with fixed or
 * narrow item counts stand beside the real soft currency drop to separate the cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "clans/screens/dropitems/ClanDropItems.h"
#include "framework/dropitems/DropItemSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/ui/UiFactory.h"

namespace {

using namespace Clans::UI;

// A clan drop that differs from the soft currency one in its currency type, used to show that
// builder and receiver look at that type.
class HardCurrencyDrop : public ClanDropItemData {
public:
    HardCurrencyDrop() : ClanDropItemData(ClanDropItemType::HardCurrency, {0, 0, 0}, nullptr, 0, -1) {}
    int MinItemsCount() const override { return 2; }
    int MaxItemsCount() const override { return 3; }
};

// Twelve icons of the clans' tag at once.
class DozenDrop : public ClanDropItemData {
public:
    DozenDrop() : ClanDropItemData(ClanDropItemType::SoftCurrency, {0, 0, 0}, nullptr, 0, -1) {}
    // Equal bounds leave nothing to chance, so exactly twelve icons are in flight when the limit
    // is tested.
    int MinItemsCount() const override { return 12; }
    int MaxItemsCount() const override { return 12; }
};

// Carries the same "core" tag as the clan drops but is not a ClanDropItemData, so matching by tag
// alone would wrongly accept it.
class OtherDrop : public DropItemData {
public:
    OtherDrop() : DropItemData("core", {0, 0, 0}, nullptr, 0, -1) {}
    int MinItemsCount() const override { return 1; }
    int MaxItemsCount() const override { return 2; }
};

// Makes a square sprite of `size` pixels. Its native size on the canvas depends on `ppu` too: 64
// pixels at 200 give 32 units, and 48 pixels at 100 give 48.
std::shared_ptr<ui::Sprite> Sprite(const char* name, float size, float ppu) {
    auto sprite = std::make_shared<ui::Sprite>();
    sprite->name = name;
    sprite->rect = {0, 0, size, size};
    sprite->pixelsPerUnit = ppu;
    return sprite;
}

class ClanDropItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::temp_directory_path() / "delvmar_clandropitems";
        engine_ = std::make_unique<engine::Engine>(options);
        // A fixed seed makes the random item counts the same on each run.
        engine::Random::Seed(3);
        canvas = ui::CreateCanvas("Canvas", {1080, 1920});
        root = canvas->GetComponent<ui::RectTransform>();
        system = canvas->GetGameObject()->AddComponent<DropItemSystem>();
        auto* holder = ui::CreateRect("Builder", root);
        builder = holder->GetGameObject()->AddComponent<ClanDropItemViewBuilder>();
        builder->parent = holder;
        builder->system = system;
        builder->softCurrencyIconPack = SpritePack{Sprite("soft_big", 128, 100), Sprite("soft_small", 64, 200)};
        builder->hardCurrencyIconPack = SpritePack{Sprite("hard_big", 128, 100), Sprite("hard_small", 48, 100)};
        // Registered only after its parent, system and both icon packs are set, so the system
        // never meets a half-configured builder.
        builder->Register();
        auto* target = ui::CreateRect("Receiver", root, {100, 100}, {400, 800});
        receiver = target->GetGameObject()->AddComponent<ClanDropItemReceiver>();
        receiver->SetSystem(system);
    }
    void TearDown() override { engine_.reset(); }
    // Each tick advances 0.05 s, so Frames(200) plays ten seconds.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Tick(0.05);
    }

    // These point at objects living in the engine and must not be used after TearDown has
    // destroyed it.
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;
    DropItemSystem* system = nullptr;
    ClanDropItemViewBuilder* builder = nullptr;
    ClanDropItemReceiver* receiver = nullptr;

private:
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ClanDropItemsTest, TypeEqualsOnlyForItsOwnCurrency) {
    const SoftCurrencyClanDropItemData soft({0, 0, 0});
    const HardCurrencyDrop hard;
    const OtherDrop other;
    EXPECT_EQ(soft.DropTag, "core");
    EXPECT_TRUE(receiver->TypeEquals(soft));
    EXPECT_FALSE(receiver->TypeEquals(hard));
    EXPECT_FALSE(receiver->TypeEquals(other));
    // Changing the receiver's type swaps both answers, so the match follows the field's current
    // value.
    receiver->dropType = ClanDropItemType::HardCurrency;
    EXPECT_TRUE(receiver->TypeEquals(hard));
    EXPECT_FALSE(receiver->TypeEquals(soft));
    EXPECT_EQ(soft.SeparationRadius, 0);
    EXPECT_EQ(soft.PauseBetweenItems, -1);
}

TEST_F(ClanDropItemsTest, EachCurrencyGetsItsSmallIconAtItsNativeSize) {
    auto softView = builder->TakeItem(SoftCurrencyClanDropItemData({0, 0, 0}), nullptr);
    ASSERT_TRUE(softView);
    EXPECT_EQ(softView->mainImage->GetSprite()->name, "soft_small");
    // 64 pixels at 200 per unit: half size in canvas units.
    EXPECT_FLOAT_EQ(softView->mainImage->GetRectTransform()->SizeDelta().x, 32);
    EXPECT_FALSE(softView->mainImage->raycastTarget);
    // The view starts out invisible.
    EXPECT_EQ(softView->canvasGroup->alpha, 0);
    EXPECT_EQ(softView->gameObject->Name(), "DropItem");
    auto hardView = builder->TakeItem(HardCurrencyDrop(), nullptr);
    EXPECT_EQ(hardView->mainImage->GetSprite()->name, "hard_small");
    EXPECT_FLOAT_EQ(hardView->mainImage->GetRectTransform()->SizeDelta().x, 48);
    // A drop that is not a clan drop gets an empty result instead of a view with a default icon.
    EXPECT_FALSE(builder->TakeItem(OtherDrop(), nullptr));
}

TEST_F(ClanDropItemsTest, AMissingPackGivesNoSprite) {
    // Only the hard currency pack is removed, yet the soft currency view loses its sprite as well:
    // the builder picks an icon only when both packs are present. The view itself is still made.
    builder->hardCurrencyIconPack.reset();
    auto view = builder->TakeItem(SoftCurrencyClanDropItemData({0, 0, 0}), nullptr);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->mainImage->GetSprite(), nullptr);
}

TEST_F(ClanDropItemsTest, ASoftCurrencyDropFliesFiveToNineIconsAtMostThreeWithTwelveInFlight) {
    // Twenty rounds sample the random count. Each one runs until no icon is left, because icons
    // still in flight would add to the next count and could also limit the next drop.
    for (int round = 0; round < 20; ++round) {
        system->DropItem(std::make_shared<SoftCurrencyClanDropItemData>(engine::Vector3{0, 0, 0}));
        EXPECT_GE(system->AmountItems(), 5);
        EXPECT_LE(system->AmountItems(), 9);
        Frames(200);
        ASSERT_EQ(system->AmountItems(), 0);
    }
    system->DropItem(std::make_shared<DozenDrop>());
    ASSERT_EQ(system->AmountItems(), 12);
    system->DropItem(std::make_shared<SoftCurrencyClanDropItemData>(engine::Vector3{0, 0, 0}));
    // With twelve icons in flight the new drop adds three instead of its usual five to nine: 12 +
    // 3 = 15.
    EXPECT_EQ(system->AmountItems(), 15);
}

}  // namespace
