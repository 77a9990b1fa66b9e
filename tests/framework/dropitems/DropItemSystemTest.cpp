/*
 * Drops items into a real engine scene and follows their icons until a receiver reports them
 * delivered. DropItem takes views from the builder registered for the drop's tag, starts three
 * tween sequences for each icon and sends it to a receiver; a delivered icon goes back to the
 * builder's pool. The fixture's Run moves a test clock along with the engine, and each delivery is
 * noted with that clock's time. The builder registers in its start step, so a tick must come
 * between adding it and the first drop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "framework/core/DOZA.h"
#include "framework/core/FeaturesInitData.h"
#include "framework/dropitems/DropItemSystem.h"
#include "framework/dropitems/DropItemSystemFeature.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// A drop of exactly count items. The maximum is count + 1 because the system treats the upper end
// as excluded: TestDrop(5) gives 5 icons, never 6.
class TestDrop : public DropItemData {
public:
    // The start point (540, 960) is the centre of the 1080 x 1920 canvas, which is local (0, 0) in
    // the icons' parent. A radius of 0 and a pause of -1 mean "use the system's configured
    // values".
    TestDrop(int count, float radius = 0.0f, float pause = -1.0f)
        : DropItemData("coins", {540, 960, 0}, nullptr, radius, pause), count_(count) {}
    int MinItemsCount() const override { return count_; }
    int MaxItemsCount() const override { return count_ + 1; }

private:
    int count_;
};

// Screen = world * 0.5 + (100, 50).
class HalfCamera : public IDropCamera {
public:
    // World (840, 1760) becomes 420 + 100 and 880 + 50, so screen (520, 930).
    Vector2 WorldToScreenPoint(Vector3 w) const override { return {w.x * 0.5f + 100, w.y * 0.5f + 50}; }
};

class FlyOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "flyout";
        engine_ = std::make_unique<engine::Engine>(options);
        auto* canvas = ui::CreateCanvas("Service", {1080, 1920});
        auto* root = canvas->GetComponent<ui::RectTransform>();
        system_ = canvas->GetGameObject()->AddComponent<DropItemSystem>();
        icons_ = ui::CreateRect("Icons", root);
        ui::Stretch(icons_);
        builder_ = icons_->GetGameObject()->AddComponent<IconDropItemViewBuilder>();
        // The tag, parent and system are filled in before the first tick, because the start step
        // registers the builder with them.
        builder_->dropTag = "coins";
        builder_->parent = icons_;
        builder_->system = system_;
        receiver_ = AddReceiver("Counter", {300, 800});
        engine_->Tick(0);  // start steps: the builder registers
    }
    // Ends the scene while the other members still exist. The delivery handlers write to
    // deliveries_, which is declared after engine_ and would otherwise be destroyed before it.
    void TearDown() override { engine_.reset(); }

    // Places a receiver at an anchored position inside the icons' parent and registers it for
    // "coins". The newest registration is preferred, so a receiver added later takes the drops
    // from receiver_.
    TagDropItemReceiver* AddReceiver(const std::string& name, Vector2 at, bool unregisterOnDisable = false) {
        auto* rect = ui::CreateRect(name, icons_, {80, 80}, at);
        auto* r = rect->GetGameObject()->AddComponent<TagDropItemReceiver>();
        r->dropTag = "coins";
        r->unregisterOnDisable = unregisterOnDisable;
        r->SetSystem(system_);
        r->OnItemDelivered().Subscribe([this, r](const rx::Unit&) { deliveries_.push_back({now_, r}); });
        return r;
    }
    void Run(double seconds, double dt = 0.05) {
        // Adding a half rounds to the nearest frame count, so a quotient such as 0.3 / 0.05 that
        // lands just under 6 still gives 6 frames.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the tick, so a delivery made during the tick is noted with
            // the time at the end of that frame.
            now_ += dt;
            engine_->Tick(dt);
        }
    }
    struct Delivery {
        double at;
        DropItemReceiver* to;
    };
    std::unique_ptr<engine::Engine> engine_;
    DropItemSystem* system_ = nullptr;
    ui::RectTransform* icons_ = nullptr;
    IconDropItemViewBuilder* builder_ = nullptr;
    TagDropItemReceiver* receiver_ = nullptr;
    std::vector<Delivery> deliveries_;
    double now_ = 0;
};

TEST_F(FlyOutTest, FiveIconsArriveOneTenthApartFromOnePointSixSecondsAndArePooled) {
    auto* fx = receiver_->GetGameObject()->AddComponent<DropReceiveScaleFx>();
    fx->receiver = receiver_;
    engine_->Tick(0);
    system_->DropItem(std::make_shared<TestDrop>(5));  // radius 0 and pause -1: 50 and 0.1 s
    EXPECT_EQ(system_->AmountItems(), 5);
    // Each icon has a move, a scale and a fade sequence: 5 x 3 = 15.
    EXPECT_EQ(system_->RunningSequences(), 15u);
    Run(0.3);  // the first icon has reached its scatter point, inside the configured radius
    EXPECT_EQ(builder_->Created(), 5);
    // Several children share this name; the search yields the icon that was launched first, which
    // the checks below rely on.
    auto* first = icons_->GetGameObject()->FindChild("DropIcon")->GetComponent<ui::RectTransform>();
    EXPECT_LE(LocalPointOf(first).Magnitude(), 50.0f + 1e-3f);
    EXPECT_EQ(first->GetGameObject()->LocalScale(), Vector3::One());
    EXPECT_EQ(first->GetComponent<ui::CanvasGroup>()->Alpha(), 1.0f);

    Run(1.35);  // 1.65 s: the first arrived, the receiver pulses
    EXPECT_GT(receiver_->GetGameObject()->LocalScale().x, 1.0f);
    // The clock is now at 2.65 s. The last icon arrives at 2.0 s, which leaves its pulse time to
    // settle.
    Run(1.0);
    ASSERT_EQ(deliveries_.size(), 5u);
    const double expected[] = {1.6, 1.7, 1.8, 1.9, 2.0};
    // The arrival times are whole multiples of the 0.05 s frame (1.6 s is frame 32), so no frame
    // rounding shows up and the tolerance can be tiny.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(deliveries_[i].at, expected[i], 1e-6) << i;
    EXPECT_EQ(system_->AmountItems(), 0);
    EXPECT_EQ(system_->RunningSequences(), 0u);
    EXPECT_EQ(builder_->PoolSize(), 5u);
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf());
    EXPECT_EQ(LocalPointOf(first), (Vector2{300, 800}));  // it flew to the receiver
    EXPECT_EQ(receiver_->GetGameObject()->LocalScale(), Vector3::One());  // each pulse restarted, then settled
    EXPECT_FALSE(fx->Pulsing());

    // A later drop of the same tag reuses the pooled views.
    system_->DropItem(std::make_shared<TestDrop>(3));
    EXPECT_EQ(builder_->Created(), 5);
    // Three of the five pooled views are in use again, which leaves two.
    EXPECT_EQ(builder_->PoolSize(), 2u);
    EXPECT_TRUE(first->GetGameObject()->ActiveSelf());
    // A reused view must start transparent again, or it would show at full strength before its
    // fade-in.
    EXPECT_EQ(first->GetComponent<ui::CanvasGroup>()->Alpha(), 0.0f);
}

TEST_F(FlyOutTest, NoMoreThanFifteenIconsOrTheCallersLimitFly) {
    system_->DropItem(std::make_shared<TestDrop>(12));
    // With 12 icons in flight only 15 - 12 = 3 of these 9 get a place; the rest are dropped, not
    // queued.
    system_->DropItem(std::make_shared<TestDrop>(9));
    EXPECT_EQ(system_->AmountItems(), 15);
    EXPECT_EQ(builder_->Created(), 15);
    // All 15 places are taken, so even a single item is refused.
    system_->DropItem(std::make_shared<TestDrop>(1));
    // The limit counts every icon in flight, not just this drop's: 20 - 15 leaves room for all
    // five.
    system_->DropItem(std::make_shared<TestDrop>(5), nullptr, nullptr, 20);  // a caller's limit above the cap
    EXPECT_EQ(system_->AmountItems(), 20);
    system_->DropItem(std::make_shared<TestDrop>(5), nullptr, nullptr, 20);
    EXPECT_EQ(system_->AmountItems(), 20);
    Run(5);
    // 12 + 3 + 5 icons were admitted, and each one is delivered once.
    EXPECT_EQ(deliveries_.size(), 20u);
    // A caller's limit below the cap holds as well: 4 of the 6 fly.
    system_->DropItem(std::make_shared<TestDrop>(6), nullptr, nullptr, 4);
    EXPECT_EQ(system_->AmountItems(), 4);
    system_->DropItem(std::make_shared<TestDrop>(0));  // a count of 0 is skipped
    system_->DropItem(nullptr);
    auto other = std::make_shared<TestDrop>(3);
    other->DropTag = "gems";  // no builder for it
    system_->DropItem(other);
    EXPECT_EQ(system_->AmountItems(), 4);
}

TEST_F(FlyOutTest, TheNewestReceiverWinsAndReRegistrationMovesOneToTheHead) {
    auto* older = receiver_;
    // With this flag, deactivating the object takes the receiver out of the system and activating
    // it registers it afresh, which puts it ahead of the newer one.
    older->unregisterOnDisable = true;
    auto* newer = AddReceiver("Newer", {-300, 800});
    system_->DropItem(std::make_shared<TestDrop>(2));
    Run(3);
    ASSERT_EQ(deliveries_.size(), 2u);
    EXPECT_EQ(deliveries_[0].to, newer);
    EXPECT_EQ(deliveries_[1].to, newer);

    older->GetGameObject()->SetActive(false);
    EXPECT_FALSE(older->Registered());
    older->GetGameObject()->SetActive(true);
    EXPECT_TRUE(older->Registered());
    system_->DropItem(std::make_shared<TestDrop>(2));
    Run(3);
    ASSERT_EQ(deliveries_.size(), 4u);
    EXPECT_EQ(deliveries_[3].to, older);
    // A receiver given by the caller wins over every registered one.
    system_->DropItem(std::make_shared<TestDrop>(1), newer);
    Run(3);
    EXPECT_EQ(deliveries_.back().to, newer);
}

TEST_F(FlyOutTest, AReceiverWithItsOwnCameraIsProjectedThroughItElseThroughTheSystemsCamera) {
    // Receiver at world (840, 1760) (anchored (300, 800) in a parent centred at (540, 960)).
    EXPECT_EQ(system_->ReceiverPoint(*receiver_, icons_), (Vector2{300, 800}));
    receiver_->targetCamera = std::make_shared<HalfCamera>();
    // The screen point (520, 930) less the parent's centre (540, 960) gives (-20, -30).
    EXPECT_EQ(system_->ReceiverPoint(*receiver_, icons_), (Vector2{420 + 100 - 540, 880 + 50 - 960}));
    receiver_->targetCamera = nullptr;
    system_->targetCamera = std::make_shared<HalfCamera>();
    EXPECT_EQ(system_->ReceiverPoint(*receiver_, icons_), (Vector2{-20, -30}));
    // The drop's own camera places the start point.
    auto drop = std::make_shared<TestDrop>(1);
    // Clears the system's camera so that the result can only come from the drop's own one.
    system_->targetCamera = nullptr;
    drop->TargetCamera = std::make_shared<HalfCamera>();
    system_->DropItem(drop);
    auto* icon = icons_->GetGameObject()->FindChild("DropIcon")->GetComponent<ui::RectTransform>();
    // No frame has run since the drop, so the icon still sits at its start: screen (370, 530) less
    // the centre gives (-170, -430).
    EXPECT_EQ(LocalPointOf(icon), (Vector2{270 + 100 - 540, 480 + 50 - 960}));
}

TEST_F(FlyOutTest, DestroyingTheSystemStopsEverySequenceAndNothingIsCalledAfterwards) {
    system_->DropItem(std::make_shared<TestDrop>(5));
    Run(1.0);
    auto* icon = icons_->GetGameObject()->FindChild("DropIcon");
    const Vector2 frozen = LocalPointOf(icon->GetComponent<ui::RectTransform>());
    const size_t running = system_->RunningSequences();
    EXPECT_EQ(running, 10u);  // the scale sequences have ended; moves and fades go on
    // ActiveCount covers all tweens, so the check compares the difference and shows that exactly
    // the system's own ones ended.
    const size_t before = tween::ActiveCount();
    engine::DestroyImmediate(system_);
    EXPECT_EQ(tween::ActiveCount(), before - running);
    // Long enough for all five icons to have arrived if a sequence had survived.
    Run(3);
    EXPECT_TRUE(deliveries_.empty());
    EXPECT_EQ(LocalPointOf(icon->GetComponent<ui::RectTransform>()), frozen);
    EXPECT_TRUE(icon->ActiveSelf());
    // Receivers and builders outlive it without touching it.
    engine::DestroyImmediate(receiver_->GetGameObject());
    engine::DestroyImmediate(builder_);
}

TEST_F(FlyOutTest, LostIconsAndALostBuilderStillGiveTheirPlaceBack) {
    system_->DropItem(std::make_shared<TestDrop>(3));
    Run(0.5);
    engine::DestroyImmediate(icons_->GetGameObject()->FindChild("DropIcon"));
    Run(2.5);
    // The destroyed icon has no delivery, yet its place is freed. Otherwise each lost icon would
    // lower the number that can fly for good.
    EXPECT_EQ(deliveries_.size(), 2u);
    EXPECT_EQ(system_->AmountItems(), 0);
    EXPECT_EQ(builder_->PoolSize(), 2u);

    // Takes the two views left in the pool, so the parent again holds exactly two icons.
    system_->DropItem(std::make_shared<TestDrop>(2));
    Run(0.5);
    engine::DestroyImmediate(builder_);  // unregistered while its icons fly
    Run(2.5);
    // These are still the two deliveries of the first drop.
    EXPECT_EQ(deliveries_.size(), 2u);  // nothing announced
    EXPECT_EQ(system_->AmountItems(), 0);
    size_t active = 0;
    for (auto* child : icons_->GetGameObject()->Children())
        if (child->Name() == "DropIcon" && child->ActiveSelf()) ++active;
    EXPECT_EQ(active, 2u);  // neither pooled nor deactivated
}

TEST_F(FlyOutTest, TheFeatureFindsTheFirstTaggedObjectThatHoldsASystem) {
    // Carries the tag but no system, and is created first, so a search that stopped at the first
    // tagged object would find nothing.
    auto* decoy = engine::GameObject::Create("Decoy");
    decoy->SetTag("DropItemSystem");
    auto* holder = engine::GameObject::Create("Holder");
    holder->SetTag("DropItemSystem");
    auto* found = holder->AddComponent<DropItemSystem>();
    DropItemSystemFeatureConfig config;
    config.tag = "DropItemSystem";
    config.configuration = {{"separationRadius", 5}, {"maxPauseMoveSpeed", "fast"}};
    DropItemSystemFeature feature(config);
    EXPECT_EQ(feature.System(), nullptr);
    bool ok = false;
    // No failure block is given: a missing system is not an error here, as the untagged case below
    // shows.
    feature.Initialize({}, [&] { ok = true; }, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(feature.System(), found);
    EXPECT_EQ(found->Config().separationRadius, 5.0f);
    EXPECT_EQ(found->Config().maxPauseMoveSpeed, 15.0f);  // a mistyped value keeps its default
    engine::DestroyImmediate(holder);
    // Once the holder is destroyed the feature reports null rather than a dangling pointer.
    EXPECT_EQ(feature.System(), nullptr);

    DropItemSystemFeatureConfig untagged;
    untagged.tag = "Nothing";
    DropItemSystemFeature none(untagged);
    ok = false;
    none.Initialize({}, [&] { ok = true; }, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(none.System(), nullptr);
}

}  // namespace
