#pragma once

#include <cstddef>
#include <cstdint>

#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {
class GameController;
}

namespace Korvel::Delvmar::Drop {

class ResBox;

// Every tappable cave object and every resource template carries one. The spawner writes the
// resource values into the templates; the storage books taps from them (it multiplies
// lootCount in place when it books a tap). The object scrolls up with the cave, goes above
// yDestroyPos, and answers the message "PickUp" by its tag.
class Loot : public engine::Component {
public:
    static constexpr const char* kResourceTag = "Resource";
    static constexpr const char* kChestTag = "Chest";
    static constexpr const char* kResBoxTag = "ResBox";
    static constexpr const char* kUniqResTag = "UniqRes";
    static constexpr const char* kBoostTag = "Boost";
    static constexpr float kMagnetTopHeight = 1600.0f;
    static constexpr engine::Color kGoldTextColor{1.0f, 0.92f, 0.016f, 1.0f};

    // The frame step reads these four; first and together, they share the line after the
    // engine's part.
    bool isActiveBoost = false;
    float yDestroyPos = 0.0f;
    float scrollSpeed = 0.0f;
    engine::Ref<GameController> gameController;  // the scene's, when the spawner did not set it
    ui::SpritePtr goldImage;  // shown once the gold booster turned the resource gold
    ui::SpritePtr resImage;   // the resource's picture in storage rows and box labels
    bool alreadyTap = false;
    engine::Ref<ResBox> resBox;
    bool goldState = false;
    engine::Ref<render2d::SpriteRenderer> spriteRenderer;
    bool isAppearance = false;
    bool isUnlock = false;
    double lootCount = 1.0;  // units one tap gives
    int32_t openDeep = 0;    // kilometres
    double lootPrice = 0.0;  // money per unit
    double unlockPrice = 0.0;
    float unlockTime = 0.0f;
    double unlockWorkTime = 0.0;
    float unlockAdvCount = 0.0f;
    bool unlockProcessIsStart = false;
    LootType type = LootType::Stone;
    int32_t childAlive = 0;  // tap icons still flying

    Loot();

    void Awake() override;
    void Start() override;
    void Update() override;
    // Hundreds scroll at once: the engine steps them in one loop.
    static size_t UpdateRun(engine::Component* const* run, size_t count);

    // The player's tap.
    void PickUp();
    // Taken by the magnet: no pointer, storage or gold test and no vibration.
    void PickUpThisRes();
    void ResToGold();
    // The brilliant's one icon to the storage.
    void TapUniqReaction();

    // A tap icon arrived.
    void ChildDestroy() { --childAlive; }
    int32_t CheckAllChild() const { return childAlive; }
    const ui::SpritePtr& GetResImage() const { return resImage; }

private:
    // gold: the count is money and the icons fly to the money counter.
    engine::Routine TapReaction(double goldCount, bool gold);
    void ShowCount(double count, engine::Color color);
    // One icon flying from here; false when there is no template to make it from.
    bool FlyIcon(bool toStorage);
    void HidePicture();
    engine::GameObject* SpawnerObject() const;
    // The frame step's rare ways, out of line so the common scroll stays a call-free leaf.
    // The frame step, inlined into the engine's loop over neighbouring loot.
    [[gnu::always_inline]] inline void Step();
    [[gnu::noinline]] float ScrollTurned(float step);
    [[gnu::noinline, gnu::cold]] void Leave();
};

// The tap's vibration, behind the player's switch.
void VibrateOnTap();

}  // namespace Korvel::Delvmar::Drop
