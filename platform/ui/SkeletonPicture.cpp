#include "platform/ui/SkeletonPicture.h"

namespace ui {

void SkeletonPicture::Clear() {
    valid_ = false;
    shown_.clear();
    animation_.clear();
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
}

}  // namespace ui
