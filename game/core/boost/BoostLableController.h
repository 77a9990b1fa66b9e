#pragma once

#include "game/core/timers/CountdownTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar::Drop {

// Four boost labels (click boost, magnet, ladle boost, wild farm), each counting its boost's time
// down. They start hidden; their countdowns run through pauses and a full storage.
class BoostLableController : public engine::Component {
public:
    engine::Ref<engine::GameObject> clickBoostLabel, magnetBoostLabel, ladleBoostLabel, wildFarmBoostLabel;
    engine::Ref<ui::Text> clickBoostText, magnetBoostText, ladleBoostText, wildFarmBoostText;
    engine::Ref<CountdownTimer> clickBoostTimer, magnetBoostTimer, ladleBoostTimer, wildFarmBoostTimer;

    void Awake() override;

    void OffAllLabels();
    engine::Routine ClickBoostUsed(float time);
    engine::Routine MagnetBoostUsed(float time);
    engine::Routine LadleBoostUsed(float time);
    engine::Routine WildFarmBoostUsed(float time);
    void Reload();
    void SubscribeToEvents() {}

private:
    engine::Routine LabelRoutine(engine::Ref<engine::GameObject> label, engine::Ref<ui::Text> text,
                                 engine::Ref<CountdownTimer> timer, float time);
    CountdownTimer* MakeTimer();
};

}  // namespace Korvel::Delvmar::Drop
