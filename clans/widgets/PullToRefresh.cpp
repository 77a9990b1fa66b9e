/*
 * Turns a pull on a scroll view into one refresh and shows its progress on a loader. Attach adds a
 * press handler to the scroll view's object and listens to its value changes. While pressed,
 * ValueChanged compares the content's y with reloadOffset and, at the threshold, raises
 * onRefreshStarted and starts the loader. The owner must then call FinishRefresh, or no further
 * pull counts. The circle loader keeps the scroll view disabled until its spinner has fully
 * hidden.
 */
#include "clans/widgets/PullToRefresh.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

// ---- PullToRefresh ----

void PullToRefresh::Start() {
    started = true;
    if (scroll) Attach();
}

void PullToRefresh::SetScroll(ui::ScrollRect* value) {
    Detach(true);
    scroll = value;
    // Before Start the view is only stored; Start attaches it.
    if (started) Attach();
}

void PullToRefresh::Attach() {
    ui::ScrollRect* s = scroll.Get();
    if (s == nullptr) return;
    engine::Ref<PullToRefresh> self(this);
    valueToken_ = s->onValueChanged.AddListener([self](Vector2) {
        if (self) self->ValueChanged();
    });
    PullToRefreshHandler* h = s->GetGameObject()->AddComponent<PullToRefreshHandler>();
    handler_ = h;
    auto down = [self] {
        if (self) self->PressDown();
    };
    auto up = [self] {
        if (self) self->PressUp();
    };
    h->onPointerDown.AddListener(down);
    h->onBeginDrag.AddListener(down);
    h->onPointerUp.AddListener(up);
    h->onEndDrag.AddListener(up);
    loader = s->GetComponent<PullToRefreshLoader>();
}

void PullToRefresh::Detach(bool finishLoader) {
    ui::ScrollRect* s = scroll.Get();
    if (s == nullptr) return;
    s->onValueChanged.RemoveListener(valueToken_);
    valueToken_ = 0;
    if (PullToRefreshHandler* h = handler_.Get()) engine::Destroy(h);
    handler_ = nullptr;
    // The finger's lift would go to the old list: a press there must not count on the next one.
    pressed = false;
    if (PullToRefreshLoader* l = loader.Get(); l != nullptr && finishLoader) l->OnFinishRefresh();
    loader = nullptr;
}

void PullToRefresh::PressUp() {
    if (!pressed) return;
    pressed = false;
    // A refresh that ended under the finger is rearmed only by the lift, so one press can't start
    // two.
    if (state == RefreshState::Refreshed) state = RefreshState::Default;
    if (PullToRefreshLoader* l = loader.Get()) l->SetRefreshReady(0);
}

void PullToRefresh::ValueChanged() {
    if (!pressed || state != RefreshState::Default) return;
    ui::ScrollRect* s = scroll.Get();
    ui::RectTransform* content = s != nullptr ? s->Content() : nullptr;
    if (content == nullptr) return;
    // With the offset at 75, a y of 37.5 gives 0, 56.25 gives (56.25 - 37.5) / 75 * 2 = 0.5, and
    // 75 gives 1 and starts the refresh.
    const float y = content->AnchoredPosition().y;
    // 0 up to half the offset, 1 at the full offset.
    const float ready = reloadOffset == 0 ? 0.0f : std::clamp((y - reloadOffset * 0.5f) / reloadOffset * 2.0f, 0.0f, 1.0f);
    if (PullToRefreshLoader* l = loader.Get()) l->SetRefreshReady(ready);
    if (y < reloadOffset) return;
    // Set before the listeners run, so a value change they cause returns early instead of starting
    // a second refresh.
    state = RefreshState::OnRefresh;
    onRefreshStarted.Invoke();
    if (PullToRefreshLoader* l = loader.Get()) l->OnStartRefresh();
}

void PullToRefresh::FinishRefresh() {
    if (state != RefreshState::OnRefresh) return;
    state = pressed ? RefreshState::Refreshed : RefreshState::Default;
    if (PullToRefreshLoader* l = loader.Get()) l->OnFinishRefresh();
}

// A pull that outlives its owner leaves nothing behind on the scroll view.
void PullToRefresh::OnDestroy() { Detach(false); }

// ---- CirclePullToRefreshLoader ----

void CirclePullToRefreshLoader::Start() {
    CircleLoader* l = loader.Get();
    if (l == nullptr) return;
    engine::Ref<CirclePullToRefreshLoader> self(this);
    hideToken_ = l->onHide.AddListener([self] {
        if (self) self->ReleaseScroll();
    });
    // Kept apart from the public loader field, so that OnDestroy removes the listener from the
    // loader it was added to.
    subscribed_ = l;
}

void CirclePullToRefreshLoader::SetRefreshReady(float value) {
    CircleLoader* l = loader.Get();
    // While the spinner works, its own fades drive the alpha.
    if (l != nullptr && l->IsWork()) return;
    if (ui::Image* image = loaderImage.Get()) image->SetAlpha(value);
}

void CirclePullToRefreshLoader::OnStartRefresh() {
    if (CircleLoader* l = loader.Get()) l->Show();
    if (ui::ScrollRect* s = scroll.Get()) s->SetEnabled(false);
}

void CirclePullToRefreshLoader::OnFinishRefresh() {
    // A reload that ends at once still shows the spinner for about 1.2 s: Hide waits out the 0.6 s
    // of showing, then takes 0.6 s itself, and only then does onHide release the list.
    if (CircleLoader* l = loader.Get()) l->Hide();
}

void CirclePullToRefreshLoader::ReleaseScroll() {
    ui::ScrollRect* s = scroll.Get();
    if (s == nullptr) return;
    s->SetEnabled(true);
    tween::MoveAnchored(s->Content(), {0, 0}, 0.2f).SetEase(tween::Ease::OutQuad);
}

void CirclePullToRefreshLoader::OnDestroy() {
    if (CircleLoader* l = subscribed_.Get()) l->onHide.RemoveListener(hideToken_);
    if (ui::ScrollRect* s = scroll.Get(); s != nullptr && s->Content() != nullptr)
        tween::CancelAll(s->Content()->GetGameObject());
}

}  // namespace Clans::UI
