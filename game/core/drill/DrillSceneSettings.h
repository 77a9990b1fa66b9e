#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace Korvel::Delvmar::Drill {

// The drill's values in the scene file (section "drill" of main_scene.json). A value that is
// missing, of the wrong type or out of its range keeps its default and is reported.
struct DrillSceneSettings {
    // The drill bit's place below the drill body, world units.
    static constexpr float kBitY = -170.0f;
    float tapScale = 1.05f;
    engine::Color tapColor{1.0f, 0.85f, 0.5f, 1.0f};
    float tapTime = 0.1f;
    float powerAnimationScale = 1.5f;
    float usualAnimationScale = 0.5f;
    // Clip lengths and key times, seconds.
    float makeOutClip = 0.8f;        // "HullMakeOut"; its end ends the take-out
    float setClip = 1.2f;            // "HullSet"; its end ends the set-in
    float setEffectTime = 0.6f;      // the set-in's effect step
    float tremorClip = 0.3f;         // the drill's tremors
    float upDownClip = 1.0f;         // "SetUpDownDrillLocation", rising and lowering
    float startWithoutLoadClip = 1.0f;
    float labelClip = 5.0f;          // the level-up label's "ShowLabel"
    // Name patterns of the garage picture; "{}" is the band.
    std::string boerSprite = "drill_boer_{}";
    std::string storageSprite = "drill_storage_{}";
    std::string hullMidSprite = "drill_hull_mid_{}";
    std::string hullBotSprite = "drill_hull_bot_{}";
    std::string ladlesPicture = "drill_ladles_{}";
    std::string engineSkeleton = "drill_engine_{}";
    std::string batterySkeleton = "drill_battery_{}";
    std::string hullTopSkeleton = "drill_hull_top_{}";

    // Reads the "drill" section of the scene file's text; problems go to `problems`. Without the
    // section (or a text that is no JSON object) the defaults apply.
    static DrillSceneSettings Read(std::string_view text, std::vector<std::string>* problems = nullptr);
    // The pattern with its band put in.
    static std::string Name(const std::string& pattern, int band);
};

}  // namespace Korvel::Delvmar::Drill
