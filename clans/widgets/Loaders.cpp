/*
 * Runs looping animations that show work in progress. The tweened loops are chains: a completion
 * callback starts the next round, after checking that its component still exists. CircleLoader
 * steers its chain with a state and two wait flags, so a request that comes in mid-transition
 * waits for that transition to end. The strip and pulse animators start their loops in Start,
 * cancel them on disable and begin again on enable. The rotator uses no tween and turns its object
 * in Update.
 */
#include "clans/widgets/Loaders.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {
constexpr float kTurnTime = 0.3f;
constexpr float kLoaderFadeTime = 0.2f;
}  // namespace

// ---- CircleLoader ----

ui::Image* CircleLoader::Image() {
    if (!_image) _image = GetComponent<ui::Image>();
    return _image.Get();
}

ui::RectTransform* CircleLoader::RectTransform() {
    if (!_rectTransform) _rectTransform = GetComponent<ui::RectTransform>();
    return _rectTransform.Get();
}

void CircleLoader::Show() {
    switch (state) {
        case LoaderState::Hided: StartShowing(); break;
        case LoaderState::Hiding:
            waitForShowing = true;
            waitForHiding = false;
            break;
        case LoaderState::Showing:
        case LoaderState::Showed: break;
    }
}

void CircleLoader::Hide() {
    switch (state) {
        // Hiding waits for the first full turn to end, so onShow still goes out before the hide
        // starts.
        case LoaderState::Showing:
            waitForShowing = false;
            waitForHiding = true;
            break;
        // The running full turn completes and is not followed by another.
        case LoaderState::Showed: StartHiding(); break;
        case LoaderState::Hided:
        case LoaderState::Hiding: break;
    }
}

// The half turn with the fade-in takes 0.3 s and the first full turn another 0.3 s, so the loader
// counts as Showed 0.6 s after the start.
void CircleLoader::StartShowing() {
    state = LoaderState::Showing;
    waitForShowing = false;
    engine::Ref<CircleLoader> self(this);
    tween::FadeAlpha(Image(), 1, kTurnTime);
    tween::RotateBy(GetGameObject(), 180, kTurnTime).SetEase(tween::Ease::InQuad).OnComplete([self] {
        if (self) self->FullTurn();
    });
}

void CircleLoader::FullTurn() {
    engine::Ref<CircleLoader> self(this);
    tween::RotateBy(GetGameObject(), 360, kTurnTime).OnComplete([self] {
        if (!self) return;
        if (self->state == LoaderState::Showing) {
            self->state = LoaderState::Showed;
            self->onShow.Invoke();
            // A listener of onShow may have destroyed the loader.
            if (!self) return;
        }
        // The flag covers a Hide made during Showing. A Hide made in Showed has already set the
        // state to Hiding and left the flag clear, so neither branch runs and the turns stop.
        if (self->waitForHiding) self->StartHiding();
        else if (self->state == LoaderState::Showed) self->FullTurn();
    });
}

void CircleLoader::StartHiding() {
    state = LoaderState::Hiding;
    waitForHiding = false;
    engine::Ref<CircleLoader> self(this);
    tween::RotateBy(GetGameObject(), 180, kTurnTime).SetEase(tween::Ease::OutQuad);
    // The fade waits for the half turn: 0.3 s of delay plus 0.3 s of fading, the same 0.6 s as the
    // DelayedCall below.
    auto fade = tween::FadeAlpha(Image(), 0, kTurnTime).SetDelay(kTurnTime);
    auto done = [self] {
        if (!self) return;
        self->state = LoaderState::Hided;
        // A queued Show restarts the loader before onHide goes out, so a listener can already find
        // the state at Showing.
        if (self->waitForShowing) self->StartShowing();
        self->onHide.Invoke();
    };
    // Without an image there is nothing to fade; the hide still ends on time.
    if (fade.IsActive()) fade.OnComplete(done);
    else tween::DelayedCall(GetGameObject(), 2 * kTurnTime, done);
}

void CircleLoader::OnDestroy() { tween::CancelAll(GetGameObject()); }

// ---- LoaderAnimator ----

ui::RectTransform* LoaderAnimator::OwnRect() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

ui::CanvasGroup* LoaderAnimator::Group() {
    if (!canvasGroup) canvasGroup = GetComponent<ui::CanvasGroup>();
    return canvasGroup.Get();
}

// The resting positions are read before the first Sweep moves anything, as later rounds return to
// them. OnEnable starts no Sweep until this has run.
void LoaderAnimator::Start() {
    if (ui::RectTransform* glare = glareRect.Get()) glareAnchoredPos = glare->AnchoredPosition();
    if (ui::RectTransform* own = OwnRect()) containerAnchoredPos = own->AnchoredPosition();
    Sweep();
    started = true;
}

// One round lasts 0.9 s: the glare moves for 0.4 s, then comes a 0.5 s wait, during which the
// strip returns in 0.3 s. With containerOffsetY at -2, a strip resting at y 10 goes to 10 - (-2) =
// 12.
void LoaderAnimator::Sweep() {
    ui::RectTransform* own = OwnRect();
    ui::RectTransform* glare = glareRect.Get();
    tween::MoveAnchored(own, {containerAnchoredPos.x, containerAnchoredPos.y - containerOffsetY}, 0.3f);
    if (glare == nullptr) return;
    engine::Ref<LoaderAnimator> self(this);
    tween::MoveAnchoredX(glare, glare->AnchoredPosition().x + glareOffsetX, 0.4f)
        .SetEase(tween::Ease::OutQuad)
        .OnComplete([self] {
            if (!self) return;
            tween::MoveAnchored(self->OwnRect(), self->containerAnchoredPos, 0.3f).SetEase(tween::Ease::InOutQuad);
            ui::RectTransform* g = self->glareRect.Get();
            if (g == nullptr) return;
            tween::DelayedCall(g->GetGameObject(), 0.5f, [self] {
                if (!self) return;
                if (ui::RectTransform* back = self->glareRect.Get()) back->SetAnchoredPosition(self->glareAnchoredPos);
                self->Sweep();
            });
        });
}

// The wait between rounds runs on the glare's object, so both objects have to be cancelled. The id
// is cleared too, so that Fading() reads false afterwards.
void LoaderAnimator::StopSweep() {
    tween::CancelAll(GetGameObject());
    if (ui::RectTransform* glare = glareRect.Get()) tween::CancelAll(glare->GetGameObject());
    transitionId = -1;
}

// A hide fade left running would still deactivate the object at its end, even after a later Show.
void LoaderAnimator::CancelFade() {
    if (transitionId != -1) tween::Cancel(transitionId);
    transitionId = -1;
}

void LoaderAnimator::Show(bool force) {
    CancelFade();
    GetGameObject()->SetActive(true);
    ui::CanvasGroup* group = Group();
    if (group == nullptr) return;
    if (force) {
        group->alpha = 1;
        return;
    }
    engine::Ref<LoaderAnimator> self(this);
    transitionId = tween::FadeAlpha(group, 1, kLoaderFadeTime)
                       .OnComplete([self] {
                           if (self) self->transitionId = -1;
                       })
                       .Id();
}

void LoaderAnimator::Hide(bool force) {
    CancelFade();
    ui::CanvasGroup* group = Group();
    if (force || group == nullptr) {
        GetGameObject()->SetActive(false);
        // Alpha ends at 0, as after a full fade, so the next unforced Show fades in from there.
        if (group != nullptr) group->alpha = 0;
        return;
    }
    engine::Ref<LoaderAnimator> self(this);
    transitionId = tween::FadeAlpha(group, 0, kLoaderFadeTime)
                       .OnComplete([self] {
                           if (!self) return;
                           self->GetGameObject()->SetActive(false);
                           self->transitionId = -1;
                       })
                       .Id();
}

void LoaderAnimator::OnEnable() {
    if (started) Sweep();
}

void LoaderAnimator::OnDisable() { StopSweep(); }

void LoaderAnimator::OnDestroy() { StopSweep(); }

// ---- CircleAnimator ----

ui::Image* CircleAnimator::Image() {
    if (!image) image = GetComponent<ui::Image>();
    return image.Get();
}

void CircleAnimator::Start() {
    Pulse();
    started = true;
}

// With the defaults, a round takes the scale to 0.4 and the alpha to 1 in 2 s, then both jump back
// to 1 and 0.
void CircleAnimator::Pulse() {
    engine::GameObject* go = GetGameObject();
    engine::Ref<CircleAnimator> self(this);
    // The fade first: both end in the same frame, and the scale's end resets the alpha after it.
    tween::FadeAlpha(Image(), finishAlpha, animTime).SetDelay(startDelay);
    tween::Scale(go, {finishScale, finishScale, 1}, animTime).SetDelay(startDelay).OnComplete([self] {
        if (!self) return;
        // Clearing the field also keeps the delay out of pulses that OnEnable starts later.
        self->startDelay = 0;
        if (ui::Image* img = self->Image()) img->SetAlpha(self->startAlpha);
        engine::GameObject* o = self->GetGameObject();
        o->SetLocalScale({self->startScale, self->startScale, o->LocalScale().z});
        self->Pulse();
    });
}

void CircleAnimator::OnEnable() {
    if (started) Pulse();
}

void CircleAnimator::OnDisable() { tween::CancelAll(GetGameObject()); }

void CircleAnimator::OnDestroy() { tween::CancelAll(GetGameObject()); }

// ---- KorvelClansRotator ----

void KorvelClansRotator::Update() {
    engine::GameObject* go = GetGameObject();
    // Scaled by the frame time to keep the speed independent of the frame rate: at 270 degrees per
    // second, a 0.02 s frame turns 5.4 degrees.
    go->SetLocalRotationZ(go->LocalRotationZ() - speed * static_cast<float>(engine::Time::DeltaTime()));
}

}  // namespace Clans::UI
