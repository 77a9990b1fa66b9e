/*
 * Turns one drop into a batch of animated icons and counts those still in flight. DropItem finds a
 * builder by tag, takes as many views as the cap leaves room for, and AnimateViews starts a move,
 * a scale and an alpha sequence on them. Track keeps running sequences by id, and the end of the
 * move leads to ItemDelivered, which frees the slot, pools the view and notifies the receiver. A
 * drop whose tag has no registered builder does nothing, so builders must register first.
 */
#include "framework/dropitems/DropItemSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/ui/RectTransform.h"

namespace {
engine::Vector2 InsideUnitCircle() {
    constexpr float kTwoPi = 6.28318530718f;
    const float angle = engine::Random::Range(0.0f, kTwoPi);
    // The square root spreads points evenly over the disc: a draw of 0.25 gives radius 0.5, and
    // the disc within that radius holds a quarter of the area. Without it points would crowd the
    // centre.
    const float radius = std::sqrt(engine::Random::Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

// Drops dead references and any earlier entry of the item before the push, so an item is listed at
// most once and lookups, which walk from the head, meet the newest first.
template <class T>
void MoveToHead(std::list<engine::Ref<T>>& list, T* item) {
    list.remove_if([item](const engine::Ref<T>& r) { return !r || r.Get() == item; });
    list.push_front(item);
}
}  // namespace

engine::Vector2 DropItemSystem::WorldToScreen(engine::Vector3 world, const DropCameraPtr& camera) const {
    const DropCameraPtr& cam = camera ? camera : targetCamera;
    // Depth is dropped before projecting; with no camera at all, x and y pass through as screen
    // coordinates.
    const engine::Vector3 flat{world.x, world.y, 0.0f};
    return cam ? cam->WorldToScreenPoint(flat) : flat.XY();
}

engine::Vector2 DropItemSystem::ScreenToLocal(engine::Vector2 screen, const ui::RectTransform* parent) {
    engine::Vector2 local;
    if (parent == nullptr || !ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, screen, local))
        return {0, 0};
    return local;
}

// Both kinds of receiver position end in the parent's local space: a screen point goes straight to
// ScreenToLocal, a world point first through the system's camera.
engine::Vector2 DropItemSystem::ReceiverPoint(const DropItemReceiver& receiver, const ui::RectTransform* parent) const {
    const engine::Vector2 position = receiver.DropPosition();
    const engine::Vector2 screen =
        receiver.DropPositionIsScreenPoint() ? position : WorldToScreen(engine::Vector3(position), nullptr);
    return ScreenToLocal(screen, parent);
}

void DropItemSystem::RegisterReceiver(DropItemReceiver* receiver) {
    if (receiver == nullptr) return;
    MoveToHead(receivers_, receiver);
    receiver->registered = true;
}

void DropItemSystem::UnregisterReceiver(DropItemReceiver* receiver) {
    if (receiver == nullptr) return;
    receivers_.remove_if([receiver](const engine::Ref<DropItemReceiver>& r) { return !r || r.Get() == receiver; });
    receiver->registered = false;
}

void DropItemSystem::RegisterViewBuilder(DropItemViewBuilder* builder) {
    if (builder == nullptr) return;
    MoveToHead(viewBuilders_, builder);
    builder->registered = true;
}

void DropItemSystem::UnregisterViewBuilder(DropItemViewBuilder* builder) {
    if (builder == nullptr) return;
    viewBuilders_.remove_if([builder](const engine::Ref<DropItemViewBuilder>& r) { return !r || r.Get() == builder; });
    builder->registered = false;
}

DropItemViewBuilder* DropItemSystem::FindBuilder(const std::string& tag) const {
    for (const auto& ref : viewBuilders_)
        if (auto* b = ref.Get(); b != nullptr && !b->isDisposed && b->DropTag() == tag) return b;
    return nullptr;
}

DropItemReceiver* DropItemSystem::FindReceiver(const DropItemData& data) const {
    for (const auto& ref : receivers_)
        if (auto* r = ref.Get(); r != nullptr && r->DropTag() == data.DropTag && r->TypeEquals(data)) return r;
    return nullptr;
}

void DropItemSystem::DropItem(const std::shared_ptr<DropItemData>& dropItem, DropItemReceiver* receiver,
                              ui::RectTransform* parent, int maxItemsAmount) {
    if (!dropItem) return;
    DropItemViewBuilder* builder = FindBuilder(dropItem->DropTag);
    if (builder == nullptr) return;
    // Room is the cap less the icons in flight over all tags: with a cap of 15 and 12 flying, 3
    // are left. At zero or below TakeItemsArray returns nothing and the drop ends there.
    const int room = (maxItemsAmount == -1 ? maxItems : maxItemsAmount) - amountItems_;
    auto views = builder->TakeItemsArray(*dropItem, room, parent);
    if (!views) return;
    // The start point must be in the space of the rectangle that will hold the views, hence the
    // same fallback to the builder's parent.
    const ui::RectTransform* space = parent != nullptr ? parent : builder->Parent();
    const engine::Vector2 start = ScreenToLocal(WorldToScreen(dropItem->GlobalPos, dropItem->TargetCamera), space);
    if (receiver == nullptr) receiver = FindReceiver(*dropItem);
    if (parent == nullptr) parent = builder->Parent();
    AnimateViews(dropItem, *views, start, receiver, parent);
}

void DropItemSystem::AnimateViews(const std::shared_ptr<DropItemData>& dropItem, std::vector<DropItemViewPtr>& views,
                                  engine::Vector2 startPoint, DropItemReceiver* receiver, ui::RectTransform* parent) {
    const float n = static_cast<float>(views.size());
    // A radius of 0 and a pause of exactly -1 select the defaults; a pause of 0 is kept and makes
    // the icons appear together.
    const float r = dropItem->SeparationRadius == 0.0f ? config_.separationRadius : dropItem->SeparationRadius;
    const float p = dropItem->PauseBetweenItems == -1.0f ? pauseBetweenItems : dropItem->PauseBetweenItems;
    // Without a receiver the icons fly to the origin of the parent's space.
    const engine::Vector2 receiverPoint = receiver != nullptr ? ReceiverPoint(*receiver, parent) : engine::Vector2{};
    const engine::Ref<DropItemReceiver> receiverRef(receiver);
    for (size_t index = 0; index < views.size(); ++index) {
        const DropItemViewPtr& view = views[index];
        if (!view || !view->rectTransform || !view->gameObject) continue;
        ++amountItems_;
        const float i = static_cast<float>(index);
        SetLocalPoint(view->rectTransform.Get(), startPoint);
        view->gameObject->SetLocalScale({0.0f, 0.0f, 1.0f});

        AnimationSettings settings;
        settings.appearTime = appearTime;
        settings.appearPause = p * i;
        // Read after SetLocalPoint, since the scatter target is measured from the placed icon.
        settings.startOffsetPos = view->rectTransform->AnchoredPosition() + InsideUnitCircle() * r;
        // The sum comes to p * n + 0.2 whatever the index, so the stagger set by appearPause
        // carries through to the flight: with p = 0.1 and n = 5 the wait is 0.7 s, icon 0 leaves
        // at 1.0 s and icon 2 at 1.2 s.
        settings.waitNextPauseTime = p * i + (p * (n - i) + 0.2f);
        settings.disappearTime = disappearTime;
        settings.halfAppearTime = halfAppearTime;
        settings.alphaDisappearTime = alphaDisappearTime;
        const float speed = engine::Random::Range(config_.minPauseMoveSpeed, config_.maxPauseMoveSpeed);
        const float waitDelta = settings.waitNextPauseTime * speed;

        // Only the move sequence delivers, so the count goes down once per icon.
        Track(view->moveAnimationSequence(settings, waitDelta, receiverPoint), true, dropItem, view, receiverRef);
        Track(view->scaleAnimationSequence(settings, *dropItem), false, dropItem, view, receiverRef);
        Track(view->alphaAnimationSequence(settings, *dropItem), false, dropItem, view, receiverRef);
    }
}

void DropItemSystem::Track(tween::Sequence sequence, bool deliver, const std::shared_ptr<DropItemData>& dropItem,
                           const DropItemViewPtr& view, const engine::Ref<DropItemReceiver>& receiver) {
    if (!sequence.IsActive()) {
        // A custom view that built no sequence still hands its icon back.
        if (deliver) ItemDelivered(*dropItem, view, receiver);
        return;
    }
    const int id = sequence.Id();
    runningSequences_[id] = sequence;
    engine::Ref<DropItemSystem> self(this);
    if (deliver)
        sequence.AppendCallback([self, dropItem, view, receiver] {
            if (self) self->ItemDelivered(*dropItem, view, receiver);
        });
    sequence.AppendCallback([self, id] {
        if (self) self->runningSequences_.erase(id);
    });
}

void DropItemSystem::ItemDelivered(const DropItemData& dropItem, const DropItemViewPtr& view,
                                   const engine::Ref<DropItemReceiver>& receiver) {
    // The slot is freed before any early return, so an icon destroyed in flight doesn't take up
    // room for good.
    --amountItems_;
    DropItemViewBuilder* builder = FindBuilder(dropItem.DropTag);
    if (builder == nullptr || !view || !view->gameObject) return;
    builder->AddItem(view);
    view->gameObject->SetActive(false);
    if (auto* r = receiver.Get()) r->ItemDelivered();
}

void DropItemSystem::OnDestroy() {
    // The member map is emptied before stopping, so a callback that erases its id can't disturb
    // the loop.
    auto running = std::move(runningSequences_);
    runningSequences_.clear();
    for (auto& [id, sequence] : running) sequence.Stop();
}
