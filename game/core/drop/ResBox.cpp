/*
 * Takes a resource box from its first crack to its removal. DamagedBox lowers the health and plays
 * the matching clip; the end of the opening clip leads to PickUpBox, which raises the bus event
 * and hides the box. ShowLabel puts up a label that later destroys both the box and itself.
 * PutResourcesInBox has to come first, or the label has no icon.
 */
#include "game/core/drop/ResBox.h"

#include "game/core/events/EventManager.h"
#include "platform/render2d/Mesh.h"

namespace Korvel::Delvmar::Drop {

using Managers::EventManager;

void ResBoxLabel::PickupResource(ui::SpritePtr preview, const std::string& countText, engine::GameObject* fromDestroy) {
    objectFromDestroy = fromDestroy;
    box = fromDestroy;
    count = countText;
    // Copied here because preview is moved into the renderer below.
    icon = preview;
    if (auto* text = resCount.Get()) text->text = countText;
    if (auto* renderer = resPreview.Get()) renderer->SetSprite(std::move(preview));
    if (auto* a = animator.Get()) a->Play(kShowClip, -1, 0.0f);
}

void ResBoxLabel::EndAnimation() {
    if (auto* target = objectFromDestroy.Get()) engine::Destroy(target);
    engine::Destroy(GetGameObject());
}

void ResBoxLabel::Finish() {
    if (box) engine::Destroy(box.Get());
    engine::Destroy(GetGameObject());
}

void ResBox::Start() {
    oldBoxHealth = boxHealth;
    if (auto* skeleton = boxSkeleton.Get()) skeleton->SetAnimation(0, "idle_5", true);
}

bool ResBox::DamagedBox(int32_t damage) {
    boxHealth -= damage;
    auto* skeleton = boxSkeleton.Get();
    const auto play = [skeleton](const char* clip) {
        return skeleton != nullptr ? skeleton->SetAnimation(0, clip, false) : nullptr;
    };
    // The clip follows from the health left, not from the damage. The box opens when health lands
    // on exactly 0, so at the default 5 the fifth one-point tap opens it.
    switch (boxHealth) {
        case 4: play("5-4"); return false;
        case 3: play("4-3"); return false;
        case 2: play("3-2"); return false;
        case 1: play("2-1"); return false;
        case 0: {
            if (skeleton == nullptr) {
                PickUpBox();
                return true;
            }
            // The state's end handler hears every entry that ends; only the opening one books.
            const engine::Ref<ResBox> self(this);
            // Holds a Ref rather than a bare pointer, so a clip that ends after the box is
            // destroyed books nothing.
            skeleton->state.End.push_back([self](render2d::TrackEntry& entry) {
                if (entry.animation != "1-0") return;
                if (auto* b = self.Get()) b->PickUpBox();
            });
            play("1-0");
            return true;
        }
        default: return false;
    }
}

void ResBox::PickUpBox() {
    // Keeps a repeated end of the clip or a second call from booking the box twice.
    if (booked_) return;
    booked_ = true;
    EventManager::PickUpResBoxEvent(GetComponent<Loot>(), true);
    // The skeleton's mesh when it has one, else the box's picture.
    if (auto* mesh = GetGameObject()->GetComponentInChildren<render2d::MeshRenderer>()) mesh->SetEnabled(false);
    else if (auto* picture = GetComponent<render2d::SpriteRenderer>()) picture->SetEnabled(false);
}

void ResBox::PutResourcesInBox(Loot* res, int64_t resCount) {
    resource = res;
    resourcesCount = resCount;
}

ResBoxLabel* ResBox::ShowLabel(const std::string& count) {
    engine::GameObject* self = GetGameObject();
    // A label created bare has no text mesh or renderer, but still records count and icon.
    ResBoxLabel* label = labelTemplate ? engine::Instantiate(labelTemplate.Get(), self)
                                       : engine::GameObject::Create("ResBoxLabel", self)->AddComponent<ResBoxLabel>();
    label->GetGameObject()->SetPosition(self->Position());
    label->GetGameObject()->SetRotationZ(0.0f);
    label->GetGameObject()->SetActive(true);
    label->PickupResource(resource ? resource->resImage : nullptr, count, self);
    return label;
}

}  // namespace Korvel::Delvmar::Drop
