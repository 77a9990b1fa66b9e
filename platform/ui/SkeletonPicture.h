#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/SkeletonData.h"

namespace ui {

// An animated skeleton shown in the UI: the skeleton data named at the last Initialize, fitted
// into the object's rectangle, playing its starting animation, tinted by `color`. Setting new
// data shows nothing new until the picture is cleared and initialised again.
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
    // What is drawn: null when cleared or when the library does not know the shown name.
    const SkeletonData* Data() const { return data_.get(); }
    // Seconds the animation has played, scaled by timeScale.
    float AnimationTime() const { return time_; }

    void Awake() override { Initialize(false); }
    void Update() override;

private:
    bool valid_ = false;
    std::string shown_;
    std::string animation_;
    std::shared_ptr<const SkeletonData> data_;
    float time_ = 0.0f;
    int32_t initializations_ = 0;
};

}  // namespace ui
