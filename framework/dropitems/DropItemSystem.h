#pragma once

#include <list>
#include <map>
#include <memory>

#include "framework/dropitems/DropItemData.h"
#include "framework/dropitems/DropItemViews.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

// Runs the reward fly-outs: icons pop up at a point, scatter, sink, then fly one after another
// to a receiver, which announces each arrival.
class DropItemSystem : public engine::Component {
public:
    static constexpr int maxItems = 15;
    static constexpr float pauseBetweenItems = 0.1f;
    static constexpr float appearTime = 0.3f;
    static constexpr float halfAppearTime = 0.15f;
    static constexpr float disappearTime = 0.6f;
    static constexpr float alphaDisappearTime = 0.03f;

    // The camera of the canvas that holds the system; null for an overlay canvas.
    DropCameraPtr targetCamera;

    DropItemSystem() = default;
    DropItemSystem(const DropItemSystem& other)
        : engine::Component(other), targetCamera(other.targetCamera), config_(other.config_) {}

    void SetConfig(const DropItemSystemConfiguration& config) { config_ = config; }
    const DropItemSystemConfiguration& Config() const { return config_; }

    // receiver and parent may be null; maxItemsAmount -1 means the system's cap.
    void DropItem(const std::shared_ptr<DropItemData>& dropItem, DropItemReceiver* receiver = nullptr,
                  ui::RectTransform* parent = nullptr, int maxItemsAmount = -1);

    // Newest registration first; registering again moves an entry to the head.
    void RegisterReceiver(DropItemReceiver* receiver);
    void UnregisterReceiver(DropItemReceiver* receiver);
    void RegisterViewBuilder(DropItemViewBuilder* builder);
    void UnregisterViewBuilder(DropItemViewBuilder* builder);

    int AmountItems() const { return amountItems_; }
    size_t RunningSequences() const { return runningSequences_.size(); }

    void OnDestroy() override;

    // Conversions through the given camera, or the system's when null.
    engine::Vector2 WorldToScreen(engine::Vector3 world, const DropCameraPtr& camera) const;
    static engine::Vector2 ScreenToLocal(engine::Vector2 screen, const ui::RectTransform* parent);
    engine::Vector2 ReceiverPoint(const DropItemReceiver& receiver, const ui::RectTransform* parent) const;

private:
    DropItemViewBuilder* FindBuilder(const std::string& tag) const;
    DropItemReceiver* FindReceiver(const DropItemData& data) const;
    void AnimateViews(const std::shared_ptr<DropItemData>& dropItem, std::vector<DropItemViewPtr>& views,
                      engine::Vector2 startPoint, DropItemReceiver* receiver, ui::RectTransform* parent);
    void Track(tween::Sequence sequence, bool deliver, const std::shared_ptr<DropItemData>& dropItem,
               const DropItemViewPtr& view, const engine::Ref<DropItemReceiver>& receiver);
    void ItemDelivered(const DropItemData& dropItem, const DropItemViewPtr& view,
                       const engine::Ref<DropItemReceiver>& receiver);

    DropItemSystemConfiguration config_;
    int amountItems_ = 0;
    std::list<engine::Ref<DropItemReceiver>> receivers_;
    std::list<engine::Ref<DropItemViewBuilder>> viewBuilders_;
    std::map<int, tween::Sequence> runningSequences_;
};
