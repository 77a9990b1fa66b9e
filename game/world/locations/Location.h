#pragma once

#include <array>

#include "game/core/config/GameConfiguration.h"
#include "platform/engine/Component.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// One location of the shaft: its pictures (set when the scene is built) and its configured
// conditions (the game configuration's "Location" row of the same index).
class Location : public engine::Component {
public:
    ui::SpritePtr locationBackground;
    ui::SpritePtr firstSideSprite;
    ui::SpritePtr secondSideSprite;
    ui::SpritePtr locationPreview;
    float speedState = 1.0f;
    float productionState = 1.0f;
    float constantSpeed = 0.0f;          // per minute
    float constantLocationSpeed = 0.0f;  // per minute
    float EarthRigidity = 0.0f;
    float VisualEarthRigidity = 0.0f;
    float ExplodeTime = 0.0f;

    // The six values the mining loop takes, per second where they are speeds.
    struct States {
        float speed, production, rigidity, visualRigidity, constantSpeed, constantLocationSpeed;
    };

    void SetLocationConfig(const LocationData::Location& loc);
    States GetLocationStates() const;
    std::array<ui::SpritePtr, 2> GetSides() const { return {firstSideSprite, secondSideSprite}; }
    const ui::SpritePtr& GetBackgroundImage() const { return locationBackground; }
    const ui::SpritePtr& GetPreviewImage() const { return locationPreview; }
};

}  // namespace Korvel::Delvmar
