#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace ui {

// An animated skeleton shown in the UI. Its skeleton data is named (nothing is drawn); setting
// new data shows nothing new until the picture is cleared and initialised again.
class SkeletonPicture : public engine::Component {
public:
    std::string skeletonDataName;  // the data to show at the next Initialize
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.0f;
    engine::Color color{1, 1, 1, 1};

    // Drops the shown skeleton and its animation state.
    void Clear();
    // Builds the shown skeleton from skeletonDataName; without overwrite an initialised picture
    // stays as it is.
    void Initialize(bool overwrite);

    bool IsValid() const { return valid_; }
    // The skeleton data being shown; empty when cleared.
    const std::string& ShownSkeleton() const { return shown_; }
    const std::string& CurrentAnimation() const { return animation_; }
    // How many times a skeleton was built (tests and tools count redraws).
    int32_t Initializations() const { return initializations_; }

    void Awake() override { Initialize(false); }

private:
    bool valid_ = false;
    std::string shown_;
    std::string animation_;
    int32_t initializations_ = 0;
};

}  // namespace ui
