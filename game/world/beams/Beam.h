#pragma once

#include <array>
#include <vector>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace engine {
class GameObject;
}

namespace Korvel::Delvmar {

class CountdownTimer;

// The obstacle in front of the drill. It loses health every second, on taps and after a rewarded
// advert; each hit moves the drill a step into it, so the drill has passed its whole thickness
// when the health reaches 0. The big beam carries a gas countdown that restores it when it runs
// out. Talks to the game only through the event bus.
class Beam : public engine::Component {
public:
    // Template values.
    std::array<ui::SpritePtr, 3> beamStateSprites{};  // above 70 %, above 30 %, above 0 %
    std::vector<engine::Ref<engine::GameObject>> tapParticles;
    float actualHealth = 0.0f;
    engine::Ref<ui::Text> adsText;
    float beamThickness = 120.0f;
    float digAfterBeamCrash = 40.0f;
    float advBeamEndSpeed = 60.0f;
    float smallBeamSpeedAfterCrush = 40.0f;

    // Run-time values.
    float startHealth = 0.0f;
    float beamThicknessHealth = 0.0f;
    float multiplier = 1.0f;
    float advertiseDamagePercent = 0.1f;
    engine::Ref<ui::Slider> progress;
    engine::Ref<ui::Slider> explosionSlider;
    bool isBig = false;
    engine::Ref<CountdownTimer> explosionTimer;
    float explosionTime = 0.0f;
    bool itsEnd = false;
    Block<> hideUIAction;
    engine::Ref<ui::Text> bigBeamTimeText;
    engine::Ref<engine::GameObject> startGasAlert;
    engine::Ref<engine::GameObject> fuckupGasAlert;
    engine::Ref<engine::GameObject> alertEffect;
    float adsUpdateTime = 0.0f;
    int state = 0;
    // Tap effects played so far (the effects have no particle system of their own here).
    int tapEffectsPlayed = 0;

    void Awake() override;
    void Update() override;

    void StartBeamHealthTick(Block<> hideBeamUI, bool big, int health);
    void SetProgressSliderAndAdsText(ui::Slider* slider, ui::Text* ads);
    void SetGasLabels(ui::Text* timeText, engine::GameObject* startAlert, engine::GameObject* fuckupAlert,
                      engine::GameObject* effect);
    void StartExplosionTimer(float time, ui::Slider* slider);
    void Damaged(bool isAdvertise, bool isTap);
    void SetActualHealth(double health, bool reset);
    void SetActualGasTime(double gasTime);
    float GetGasTime() const;
    float GetActualHealth() const { return actualHealth; }
    void CrashBeam();
    void MoveThroughTheBeamAfterAdv(float percent);
    void SetBeamTickMultipler(float mult) { multiplier = mult; }
    void SetAdvertiseDamagePercent(float percent) { advertiseDamagePercent = percent; }

    // number / number2 x 100 rounded half to even; 0 when number2 is 0 or the result not finite.
    static float Percent(float number, float number2);

private:
    // The big beam's hit amount: the metres per minute after rigidity, at least 1.
    float HitAmount() const;
    void MoveThroughTheBeam();
    void MoveThroughTheBeamOnLoad();
    void HideAlerts();
    void ResetBeam();
    void CheckBeamImageState();
    void SetBeamHealthInfo();
    void SetSlider();
    void StartFade(int sprite);

    engine::Routine HealthTick();
    engine::Routine DigOn();
    engine::Routine AdvertFinish();
    engine::Routine Fade(int sprite);

    engine::RoutineHandle fade_{};
};

}  // namespace Korvel::Delvmar
