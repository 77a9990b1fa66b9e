#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphics.h"

namespace Clans::UI {

using engine::Vector2;

// A small spinner with a four-state life. Requests that arrive in the middle of a transition are
// queued (one at a time, a new one replacing the opposite one); `onShow` and `onHide` tell when it
// is fully shown and fully hidden.
class CircleLoader : public engine::Component {
public:
    enum class LoaderState { Hided = 0, Showing = 1, Showed = 2, Hiding = 3 };

    ui::Event<> onShow;
    ui::Event<> onHide;

    ui::Event<>& OnShow() { return onShow; }
    ui::Event<>& OnHide() { return onHide; }
    bool IsWork() const { return state != LoaderState::Hided; }
    LoaderState State() const { return state; }
    ui::Image* Image();
    ui::RectTransform* RectTransform();

    void Show();
    void Hide();

    void OnDestroy() override;

private:
    void StartShowing();
    void FullTurn();
    void StartHiding();

    engine::Ref<ui::Image> _image;
    engine::Ref<ui::RectTransform> _rectTransform;
    LoaderState state = LoaderState::Hided;
    bool waitForShowing = false;
    bool waitForHiding = false;
};

// A loader strip with a glare sweeping across it while the strip bobs, with its own fades.
class LoaderAnimator : public engine::Component {
public:
    engine::Ref<ui::RectTransform> glareRect;
    float glareOffsetX = 43;
    float containerOffsetY = -2;  // the strip moves to y - containerOffsetY

    void Show(bool force);
    void Hide(bool force);
    bool Fading() const { return transitionId != -1; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    ui::RectTransform* OwnRect();
    ui::CanvasGroup* Group();
    void Sweep();
    void StopSweep();
    void CancelFade();

    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    Vector2 glareAnchoredPos{0, 0};
    Vector2 containerAnchoredPos{0, 0};
    bool started = false;
    int transitionId = -1;
};

// An endless pulse of an image: scale and alpha from a start to a finish value.
class CircleAnimator : public engine::Component {
public:
    float startScale = 1;
    float startAlpha = 0;
    float finishScale = 0.4f;
    float finishAlpha = 1;
    float animTime = 2;
    float startDelay = 0;  // before the first pulse only

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    ui::Image* Image();
    void Pulse();

    engine::Ref<ui::Image> image;
    engine::Ref<ui::RectTransform> rectTransform;
    bool started = false;
};

// Turns its object clockwise at a constant speed.
class KorvelClansRotator : public engine::Component {
public:
    float speed = 270;  // degrees per second

    void Update() override;
};

}  // namespace Clans::UI
