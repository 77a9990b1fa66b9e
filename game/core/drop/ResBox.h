#pragma once

#include <cstdint>
#include <string>

#include "game/core/drop/Loot.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/render2d/TextMesh.h"

namespace Korvel::Delvmar::Drop {

// The label an opened box leaves behind: the kind's icon and the amount; it removes the box when
// its clip ends (the clip calls EndAnimation, or the message "EndAnimation").
class ResBoxLabel : public engine::Component {
public:
    static constexpr const char* kShowClip = "ShowLabelRes";

    engine::Ref<render2d::TextMesh> resCount;
    engine::Ref<render2d::SpriteRenderer> resPreview;
    engine::Ref<render2d::Animator> animator;
    engine::Ref<engine::GameObject> objectFromDestroy;
    // What the label shows, also without a text mesh or a renderer.
    std::string count;
    ui::SpritePtr icon;
    engine::Ref<engine::GameObject> box;  // removed with the label

    ResBoxLabel() { RegisterMessage("EndAnimation", &ResBoxLabel::EndAnimation); }

    void PickupResource(ui::SpritePtr preview, const std::string& countText, engine::GameObject* fromDestroy);
    // The label's clip has ended: the box goes, and the label with it.
    void EndAnimation();
    // The label's show has ended: the box and the label go.
    void Finish();
};

// A resource box of the cave: how much of which kind it holds; it opens on its last tap and is
// booked when its opening animation ends.
class ResBox : public engine::Component {
public:
    engine::Ref<render2d::SkeletonAnimation> boxSkeleton;
    engine::Ref<ResBoxLabel> labelTemplate;  // the label's look; a plain label without one
    int32_t oldBoxHealth = 0;
    engine::Ref<Loot> resource;  // the template of the kind inside
    int64_t resourcesCount = 0;
    int32_t boxHealth = 5;

    void Start() override;

    // True when this damage opened the box.
    bool DamagedBox(int32_t damage);
    // The opening animation ended: the storage books the box.
    void PickUpBox();
    void PutResourcesInBox(Loot* res, int64_t resCount);
    // Creates the box's label at the box with the kind's icon and the count.
    ResBoxLabel* ShowLabel(const std::string& count);

private:
    bool booked_ = false;
};

}  // namespace Korvel::Delvmar::Drop
