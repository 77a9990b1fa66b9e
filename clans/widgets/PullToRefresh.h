#pragma once

#include "clans/widgets/Loaders.h"
#include "platform/engine/Component.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"

namespace Clans::UI {

// Relays the finger going down and up on a scroll view's object.
class PullToRefreshHandler : public engine::Component,
                             public ui::IPointerDownHandler,
                             public ui::IPointerUpHandler,
                             public ui::IBeginDragHandler,
                             public ui::IEndDragHandler {
public:
    ui::Event<> onPointerDown;
    ui::Event<> onPointerUp;
    ui::Event<> onBeginDrag;
    ui::Event<> onEndDrag;

    ui::Event<>& OnPointerDownEvent() { return onPointerDown; }
    ui::Event<>& OnPointerUpEvent() { return onPointerUp; }
    ui::Event<>& OnBeginDragEvent() { return onBeginDrag; }
    ui::Event<>& OnEndDragEvent() { return onEndDrag; }

    void OnPointerDown(ui::PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(ui::PointerEventData&) override { onPointerUp.Invoke(); }
    void OnBeginDrag(ui::PointerEventData&) override { onBeginDrag.Invoke(); }
    void OnEndDrag(ui::PointerEventData&) override { onEndDrag.Invoke(); }
};

// The loader view on the scroll view's object.
class PullToRefreshLoader : public engine::Component {
public:
    // 0 to 1: how far the pull is towards the threshold.
    virtual void SetRefreshReady(float value) = 0;
    virtual void OnStartRefresh() = 0;
    virtual void OnFinishRefresh() = 0;

protected:
    PullToRefreshLoader() = default;
    PullToRefreshLoader(const PullToRefreshLoader&) = default;
};

// Pulling a vertical list's content past its resting place while the finger is down starts a
// refresh; the owner reloads and calls FinishRefresh.
class PullToRefresh : public engine::Component {
public:
    enum class RefreshState { Default = 0, OnRefresh = 1, Refreshed = 2 };
    static constexpr float baseReloadOffset = 75;

    float reloadOffset = baseReloadOffset;
    ui::Event<> onRefreshStarted;

    ui::ScrollRect* Scroll() const { return scroll.Get(); }
    // Detaches from the current scroll view and attaches to this one (none detaches only).
    void SetScroll(ui::ScrollRect* value);
    bool OnRefresh() const { return state == RefreshState::OnRefresh; }
    RefreshState State() const { return state; }
    bool Pressed() const { return pressed; }
    ui::Event<>& OnRefreshStarted() { return onRefreshStarted; }
    // The owner's reload has ended, successfully or not.
    void FinishRefresh();

    void Start() override;
    void OnDestroy() override;

private:
    void Attach();
    void Detach(bool finishLoader);
    void PressDown() { pressed = true; }
    void PressUp();
    void ValueChanged();

    engine::Ref<ui::ScrollRect> scroll;
    engine::Ref<PullToRefreshLoader> loader;
    RefreshState state = RefreshState::Default;
    bool started = false;
    bool pressed = false;

    engine::Ref<PullToRefreshHandler> handler_;
    ui::Event<Vector2>::Token valueToken_ = 0;
};

// The loader in use: a CircleLoader whose image shows the readiness and which holds the list
// where it was pulled while it spins.
class CirclePullToRefreshLoader : public PullToRefreshLoader {
public:
    engine::Ref<ui::ScrollRect> scroll;
    engine::Ref<CircleLoader> loader;
    engine::Ref<ui::Image> loaderImage;

    void SetRefreshReady(float value) override;
    void OnStartRefresh() override;
    void OnFinishRefresh() override;

    void Start() override;
    void OnDestroy() override;

private:
    void ReleaseScroll();
    engine::Ref<CircleLoader> subscribed_;
    ui::Event<>::Token hideToken_ = 0;
};

}  // namespace Clans::UI
