/*
 * Draws posed skeletons, both as canvas pictures and as objects of the 2D world. Each of the two
 * entry points builds a map from skeleton units to pixels and hands it to DrawSkeleton, which
 * poses the skeleton into a shared buffer and draws one textured quad per part, in pose order, so
 * later parts cover earlier ones.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphics.h"
#include "platform/window/PresenterImpl.h"

namespace window {

namespace {
SDL_Color Shade(engine::Color c) {
    // Clamped before the cast, since 1.2 would give 306 and wrap to 50 in a byte; 0.5 rounds to
    // 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}
}  // namespace

void Presenter::Impl::DrawSkeleton(const ui::SkeletonData& data, std::string_view animation, float time,
                                   const ui::Affine2& toPixels, engine::Color tint) {
    if (tint.a <= 0.0f) return;
    const SDL_Color color = Shade(tint);
    skeletonPoses.clear();
    ui::PoseSkeleton(data, animation, time, skeletonPoses);
    for (const ui::SkeletonPose& pose : skeletonPoses) {
        const ui::Sprite* sprite = pose.part->sprite.get();
        SDL_Texture* texture = sprite != nullptr ? TextureOf(*sprite) : nullptr;
        // A part whose picture is missing is left out: a coloured box would stand in for art.
        if (texture == nullptr || sprite->rect.width <= 0 || sprite->rect.height <= 0) continue;
        ++stats.images;
        const float hw = pose.size.x * 0.5f, hh = pose.size.y * 0.5f;
        // The pose's position is the part's centre: a 40 by 20 part at (100, 50) spans (80, 40) to
        // (120, 60).
        skeletonQuad.assign(1, Quad{sprite->rect.x, sprite->rect.y, sprite->rect.x + sprite->rect.width,
                                    sprite->rect.y + sprite->rect.height, pose.at.x - hw, pose.at.y - hh,
                                    pose.at.x + hw, pose.at.y + hh});
        DrawQuads(texture, skeletonQuad, toPixels, color);
    }
}

void Presenter::Impl::DrawSkeletonPicture(const ui::SkeletonPicture& picture, const ui::RectTransform& rect) {
    const ui::SkeletonData* data = picture.Data();
    // Written as negated comparisons so that NaN is turned away along with zero, before the
    // divisions below.
    if (data == nullptr || !(data->size.x > 0) || !(data->size.y > 0)) return;
    engine::Color tint = picture.color;
    tint.a *= ui::CanvasGroupUtility::GroupAlpha(picture.GetGameObject());
    // The skeleton's box fits the rectangle, centred, keeping its shape.
    const engine::Rect r = rect.GetRect();
    // The smaller ratio wins: a 50 by 50 skeleton in a 200 by 100 rectangle gets 2, not 4.
    const float k = std::min(r.width / data->size.x, r.height / data->size.y);
    if (!(k > 0) || !std::isfinite(k)) return;
    ui::Affine2 flip;
    flip.d = -1;
    flip.ty = static_cast<float>(height);
    // Applied right to left: scale and centre in the rectangle, then to the world, then y turned
    // downwards.
    const ui::Affine2 m = flip * rect.LocalToWorld() *
                          ui::Affine2::Compose({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, 0.0f, {k, k});
    DrawSkeleton(*data, picture.CurrentAnimation(), picture.AnimationTime(), m, tint);
}

void Presenter::Impl::DrawWorldSkeleton(const render2d::SkeletonAnimation& skeleton, const ui::Affine2& cameraToPixels) {
    const auto data = ui::SkeletonLibrary::Find(skeleton.skeletonDataName);
    if (!data) return;
    const engine::GameObject* go = skeleton.GetGameObject();
    const engine::Vector3 p = go->Position(), s = go->LossyScale();
    const ui::Affine2 m = cameraToPixels * ui::Affine2::Compose({p.x, p.y}, go->RotationZ(), {s.x, s.y});
    float time = 0.0f;
    // Fills in `time`, so it must run before the draw call reads it.
    const std::string_view animation = skeleton.PosedAnimation(time);
    DrawSkeleton(*data, animation, time, m, skeleton.skeleton.color);
}

}  // namespace window
