#pragma once

#include <cstdint>

#include "game/core/drill/SkeletonSwapPart.h"

namespace Korvel::Delvmar::Drill {

// The engine; its two numbers are the garage's (the other parts' level cap, adverts per level).
class Engine : public SkeletonSwapPart {
public:
    engine::Ref<render2d::SkeletonAnimation> engine;
    int32_t maxOtherDetailUpgradeLvl = 0;
    int32_t adsForUpCount = 0;

    Engine() { RegisterSetMessages("SetEngine", &Engine::SetEngine, "EndEngineSet", &Engine::EndEngineSet); }

    void SetEngine() { PlaySetEffects(); }
    void EndEngineSet() { EndSet(); }

protected:
    engine::Ref<render2d::SkeletonAnimation>& Skeleton() override { return engine; }
};

}  // namespace Korvel::Delvmar::Drill
