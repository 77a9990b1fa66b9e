#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/dropitems/DropItemData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/rx/Subject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphics.h"

class DropItemSystem;

// One pooled flying icon.
class DropItemView {
public:
    DropItemView(engine::GameObject* object, ui::RectTransform* rect, ui::Image* mainImage, ui::CanvasGroup* canvasGroup)
        : gameObject(object), rectTransform(rect), mainImage(mainImage), canvasGroup(canvasGroup) {}
    virtual ~DropItemView() = default;

    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<ui::Image> mainImage;
    engine::Ref<ui::CanvasGroup> canvasGroup;

    virtual tween::Sequence moveAnimationSequence(const AnimationSettings& settings, float waitDelta,
                                                  engine::Vector2 receiverPos) {
        return ViewAnimation::moveSequence(*this, settings, waitDelta, receiverPos);
    }
    virtual tween::Sequence scaleAnimationSequence(const AnimationSettings& settings, const DropItemData& dropItem) {
        return ViewAnimation::scaleSequence(*this, settings, dropItem);
    }
    virtual tween::Sequence alphaAnimationSequence(const AnimationSettings& settings, const DropItemData& dropItem) {
        return ViewAnimation::alphaSequence(*this, settings, dropItem);
    }

    // The default sequences. They are bound to nothing: an icon destroyed mid-flight must still
    // reach its delivery step, so the in-flight count is given back.
    struct ViewAnimation {
        static tween::Sequence moveSequence(DropItemView& view, const AnimationSettings& settings, float waitDelta,
                                            engine::Vector2 receiverPos);
        static tween::Sequence scaleSequence(DropItemView& view, const AnimationSettings& settings,
                                             const DropItemData& dropItem);
        static tween::Sequence alphaSequence(DropItemView& view, const AnimationSettings& settings,
                                             const DropItemData& dropItem);
    };
};
using DropItemViewPtr = std::shared_ptr<DropItemView>;

// The point of a rectangle in its parent's space (pivot origin), and moving it there.
engine::Vector2 LocalPointOf(const ui::RectTransform* rect);
void SetLocalPoint(ui::RectTransform* rect, engine::Vector2 point);

// Makes and pools the icon views of one tag.
class DropItemViewBuilder : public engine::Component {
public:
    bool unregisterOnDisable = false;
    bool autoregister = true;
    // Taken from the drop-item feature at the start step when not set before.
    engine::Ref<DropItemSystem> system;

    DropItemViewBuilder() = default;
    DropItemViewBuilder(const DropItemViewBuilder& other);

    virtual std::string DropTag() const = 0;
    virtual ui::RectTransform* Parent() const = 0;
    void Start() override;
    virtual DropItemViewPtr TakeItem(const DropItemData& itemData, ui::RectTransform* parent) = 0;

    // Draws the item count once; n = min(count, itemsRange) views, or nothing when n <= 0.
    std::optional<std::vector<DropItemViewPtr>> TakeItemsArray(const DropItemData& itemData, int itemsRange,
                                                               ui::RectTransform* parent);
    void AddItem(DropItemViewPtr view);
    void Register();

    bool Registered() const { return registered; }
    bool Started() const { return started; }
    bool IsDisposed() const { return isDisposed; }
    size_t PoolSize() const { return viewPool.size(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The oldest pooled view whose object still exists, or null.
    DropItemViewPtr TakeFromPool();

    std::deque<DropItemViewPtr> viewPool;
    bool registered = false;
    bool started = false;
    bool isDisposed = false;
    friend class DropItemSystem;
};

// A target of icons; each arriving icon is announced on OnItemDelivered.
class DropItemReceiver : public engine::Component {
public:
    bool unregisterOnDisable = false;
    bool autoregister = true;
    DropCameraPtr targetCamera;
    // Taken from the drop-item feature when created, unless set before.
    engine::Ref<DropItemSystem> system;

    DropItemReceiver() : onItemDelivered(std::make_shared<rx::Subject<rx::Unit>>()) {}
    DropItemReceiver(const DropItemReceiver& other);
    ~DropItemReceiver() override;

    virtual std::string DropTag() const = 0;
    virtual bool TypeEquals(const DropItemData& itemData) const = 0;

    bool DropPositionIsScreenPoint() const { return targetCamera != nullptr; }
    // Screen point through its own camera, else its world x and y.
    engine::Vector2 DropPosition() const;
    rx::Observable<rx::Unit>& OnItemDelivered() { return *onItemDelivered; }
    void ItemDelivered() { onItemDelivered->OnNext(rx::Unit{}); }

    // Sets the system and registers when enabled (hosts that build receivers in code).
    void SetSystem(DropItemSystem* dropSystem);
    bool Registered() const { return registered; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    bool registered = false;
    std::shared_ptr<rx::Subject<rx::Unit>> onItemDelivered;
    friend class DropItemSystem;
};

// Makes the receiver pulse on each delivery.
class DropReceiveScaleFx : public engine::Component {
public:
    engine::Ref<DropItemReceiver> receiver;
    engine::Vector3 animScale{1.1f, 1.1f, 1.0f};
    float animTime = 0.2f;

    DropReceiveScaleFx() = default;
    DropReceiveScaleFx(const DropReceiveScaleFx& other)
        : engine::Component(other), receiver(other.receiver), animScale(other.animScale), animTime(other.animTime) {}

    void Start() override;
    void OnDestroy() override;
    bool Pulsing() const { return currentSequence.has_value() && currentSequence->IsActive(); }

private:
    void OnDelivered();
    engine::Vector3 startScale{1, 1, 1};
    rx::Subscription subscription;
    std::optional<tween::Sequence> currentSequence;
};

// Icons built in code: an image with a canvas group, centred in the parent.
class IconDropItemViewBuilder : public DropItemViewBuilder {
public:
    std::string dropTag;
    engine::Ref<ui::RectTransform> parent;
    ui::SpritePtr sprite;
    engine::Vector2 iconSize{64, 64};
    // Views made so far, pooled ones not counted again.
    int Created() const { return created_; }

    std::string DropTag() const override { return dropTag; }
    ui::RectTransform* Parent() const override { return parent.Get(); }
    DropItemViewPtr TakeItem(const DropItemData& itemData, ui::RectTransform* parentRect) override;

private:
    int created_ = 0;
};

// A receiver that takes every drop of its tag.
class TagDropItemReceiver : public DropItemReceiver {
public:
    std::string dropTag;
    std::string DropTag() const override { return dropTag; }
    bool TypeEquals(const DropItemData& itemData) const override { return itemData.DropTag == dropTag; }
};
