#include "platform/ui/SkeletonPicture.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace ui {

void SkeletonPicture::Clear() {
    valid_ = false;
    shown_.clear();
    animation_.clear();
    data_.reset();
    time_ = 0.0f;
}

void SkeletonPicture::Initialize(bool overwrite) {
    if (valid_ && !overwrite) return;
    Clear();
    // No data: nothing to build, like an empty graphic.
    if (skeletonDataName.empty()) return;
    shown_ = skeletonDataName;
    animation_ = startingAnimation;
    valid_ = true;
    ++initializations_;
    data_ = SkeletonLibrary::Find(shown_);
    // Before any data is loaded the loader has said why; after, an unknown name is the data's fault.
    if (!data_ && SkeletonLibrary::Loaded())
        engine::LogError("SkeletonPicture: no skeleton data \"" + shown_ + "\"; the picture shows nothing");
}

void SkeletonPicture::Update() {
    if (!data_) return;
    const double step = engine::Time::DeltaTime() * static_cast<double>(timeScale);
    if (!(step > 0.0)) return;
    time_ += static_cast<float>(step);
    // Kept short so a picture left open for days still moves smoothly; motions repeat within it.
    if (time_ > 3600.0f) time_ = std::fmod(time_, 3600.0f);
}

}  // namespace ui
