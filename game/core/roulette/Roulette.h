#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The roulette window: each showing draws one of five gold packs by the configured weights, spins
// the drum until it comes to rest exactly on that pack's target angle (the pack under the
// pointer), then opens the win window, whose button pays the pack once. The HUD the loop hid for
// the window is shown again when the roulette closes: after the win, or after a cancel.
class Roulette : public engine::Component {
public:
    engine::Ref<engine::GameObject> drum;
    std::vector<engine::Ref<engine::GameObject>> rouletteElements;  // turn against the drum to stay upright
    float rotationSpeed = 720.0f;  // degrees per second at the start
    // Never slower than this before the stop, so every spin reaches its target at any frame rate.
    float minimumSpeed = 60.0f;
    std::array<engine::Vector2, 5> elementsRange{};  // y: the drum angle that puts the pack under the pointer
    int32_t countRoundForStop = 3;
    engine::Ref<engine::GameObject> rouletteWindow, winWindow, tapForStopText;
    engine::Ref<ui::Text> winText;
    engine::Ref<ui::Button> winButton;

    engine::Ref<engine::GameObject> gameController;
    std::vector<int32_t> dropChances;
    std::vector<float> gameTimes;
    float rotationSpeedForWork = 0.0f;
    engine::Vector2 wheelPosition{};
    RouletteWinElements winElement = RouletteWinElements::GoldPack1;
    float angle = 0.0f;  // the drum's z angle, 0 to 360
    int32_t roundCount = 0;
    bool stopper = false;

    void Awake() override;
    void OnEnable() override;
    // The window closed while the drum still turned (from outside, or by Cancel): the spin is
    // lost and the HUD comes back.
    void OnDisable() override;
    void Update() override;

    void SetConfig();
    // Draws the prize with the uniform value v in [0, 1].
    void RouletteRun(float v);
    // The win button: pays the drawn pack once per spin, closes the win window, shows the HUD.
    void CatchRouletteWinElement();
    // Closes the roulette: while the drum turns the spin is lost; once the win window is up the
    // shown prize is paid as by its button. Either way the HUD is shown again.
    void Cancel();
    // The pack whose target angle is nearest the drum's angle: the one under the pointer.
    RouletteWinElements PackUnderPointer() const;
    void SetStartState();

    // The signed shortest turn from one angle to another, in (-180, 180].
    static float SignedAngle(float from, float to);
    bool Stopped() const { return stopped_; }
    bool WinReady() const { return winReady_; }

private:
    void StartSpin();
    engine::Routine Win();

    void ShowHud();

    bool stopped_ = false;
    bool winReady_ = false;  // the win window is up and its prize not yet taken
    bool open_ = false;      // shown and not yet closed by a win or a cancel
    engine::RoutineHandle winRoutine_;
};

}  // namespace Korvel::Delvmar
