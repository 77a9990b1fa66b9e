/*
 * Fills an empty image with a named sprite from the atlas of a key, then removes the helper
 * component.
 */
#include "foundation/assets/ImageHelpers.h"

#include "foundation/assets/UICache.h"
#include "platform/engine/GameObject.h"

namespace Korvel::GameCore::Graphic {

ui::Image* ImageScaler::GetImage() {
    if (!image) image = GetComponent<ui::Image>();
    return image.Get();
}

void ImageScaler::Start() {
    ui::Image* target = GetImage();
    if (target && target->sprite) {
        engine::Destroy(this);
        return;
    }
    auto atlas = UICache::Instance().TakeAtlas(key);
    if (!atlas) return;  // stays until an atlas of its key exists
    if (target) target->sprite = (*atlas)[spriteName];
    engine::Destroy(this);
}

// The key has to be in place before ImageScaler::Start looks up the atlas, which is why it is
// written in Awake.
void ScalerKey::Awake() {
    if (auto* scaler = GetComponent<ImageScaler>()) scaler->key = Key();
    engine::Destroy(this);
}

ui::Image* KorvelImage::Image() {
    if (!image) image = GetComponent<ui::Image>();
    return image.Get();
}

}  // namespace Korvel::GameCore::Graphic
