/*
 * Plays a button's loading look as chains of delayed steps and fades: the content fades out, a
 * spinner turns and fades in, and stopping fades it out before a mark or the content appears. The
 * flags loadingStarted_, loadingStopping and disposed guard the chains, so a stop counts only
 * after a start, and a new start only after Finish or a reset. The spinner's loop is separate from
 * these chains and keeps turning after Finish until a reset ends it.
 */
#include "foundation/ui/ButtonLoaderAnimator.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Korvel::UI {

using tween::Ease;

namespace {
// Seconds per quarter turn, so a full turn takes 0.6 s.
constexpr float kTurnStep = 0.15f;

// Angles read back in [0, 360), so each quarter starts from a whole step.
float NormalizedZ(float z) {
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below.
    float r = std::fmod(z, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360 in float, which is outside the
    // range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

void SetAlpha(ui::Graphic* g, float a) {
    if (g) g->color.a = a;
}
}  // namespace

ui::Graphic* LoaderAnimatorBase::ButtonGraphic() const {
    ui::Button* b = button.Get();
    return b ? b->TargetGraphic() : nullptr;
}

// Tweens are cancelled for the whole game object; the component only serves to find it, and null
// does nothing.
void LoaderAnimatorBase::CancelTweensOf(const engine::Component* c) {
    if (engine::GameObject* o = ObjectOf(c)) tween::CancelAll(o);
}

// Steps may capture a raw `this`, because the wrapper runs them only while the component exists
// and is not disposed.
void LoaderAnimatorBase::After(float seconds, std::function<void()> step) {
    engine::Ref<LoaderAnimatorBase> self(this);
    const int id = tween::DelayedCall(GetGameObject(), seconds, [self, step = std::move(step)] {
        if (self && !self->disposed) step();
    });
    steps_.push_back(id);
    // Ended ids are dropped with each new step, so the list does not grow from one animation to
    // the next.
    std::erase_if(steps_, [](int i) { return !tween::IsTweening(i); });
}

void LoaderAnimatorBase::CancelOwnSteps() {
    for (int id : steps_) tween::Cancel(id);
    steps_.clear();
}

void LoaderAnimatorBase::StartSpinnerLoop() {
    // A second loop would tween the same rotation against the first, so a running one is kept.
    if (spinning_ || disposed || !loadingIndicator) return;
    spinning_ = true;
    SpinStep();
}

void LoaderAnimatorBase::SpinStep() {
    ui::Image* spinner = loadingIndicator.Get();
    // The loop ends itself here and clears the flag, so that a later start can begin a new one.
    if (spinner == nullptr || disposed || !spinning_) {
        spinning_ = false;
        return;
    }
    engine::GameObject* go = spinner->GetGameObject();
    const float z = NormalizedZ(go->LocalRotationZ());
    // The angle is written back normalized so that the tween's start and its target, z - 90, lie
    // on the same turn.
    go->SetLocalRotationZ(z);
    // From 0 the angles read back are 0, 270, 180, 90: the turn speeds up in its first quarter,
    // runs evenly for two and slows in the last. An angle off these steps turns evenly throughout.
    const Ease ease = z == 0.0f ? Ease::InQuad : (z == 90.0f ? Ease::OutQuad : Ease::Linear);
    engine::Ref<LoaderAnimatorBase> self(this);
    tween::RotateZ(go, z - 90.0f, kTurnStep).SetEase(ease).OnComplete([self] {
        if (self) self->SpinStep();
    });
}

// Cancelling comes first, since a tween still running would overwrite the alphas set below. The
// spinner's angle is left where it stopped, and null marks are skipped by the helpers.
void LoaderAnimatorBase::ResetCommon(std::initializer_list<ui::Image*> marks) {
    CancelOwnSteps();
    CancelTweensOf(content.Get());
    CancelTweensOf(ButtonGraphic());
    CancelTweensOf(loadingIndicator.Get());
    for (ui::Image* m : marks) CancelTweensOf(m);
    spinning_ = false;
    SetAlpha(loadingIndicator.Get(), 0);
    for (ui::Image* m : marks) SetAlpha(m, 0);
    if (ui::CanvasGroup* c = content.Get()) c->alpha = 1;
    SetAlpha(ButtonGraphic(), 1);
    loadingStopping = false;
    loadingStarted_ = false;
}

// ---- ButtonLoaderAnimator ----

void ButtonLoaderAnimator::ResetState() { ResetCommon({loadedIndicator.Get()}); }

void ButtonLoaderAnimator::StartLoadingAnimation(Block<> showedCallback) {
    // A repeated call is ignored, and its callback does not run.
    if (loadingStarted_ || disposed) return;
    loadingStarted_ = true;
    if (ui::CanvasGroup* c = content.Get()) tween::FadeAlpha(c, 0, 0.6f);
    // The spinner starts turning at 0.6 s, begins to show at 0.75 s and is fully visible at 1.35
    // s, when the callback runs. Without a spinner the callback runs at 0.75 s.
    After(0.6f, [this, showedCallback] {
        StartSpinnerLoop();
        After(0.15f, [this, showedCallback] {
            if (ui::Image* s = loadingIndicator.Get()) {
                engine::Ref<ButtonLoaderAnimator> self(this);
                tween::FadeAlpha(s, 1, 0.6f).SetEase(Ease::OutQuad).OnComplete([self, showedCallback] {
                    if (self && !self->disposed) DelegateUtils::SafeInvoke(showedCallback);
                });
            } else {
                DelegateUtils::SafeInvoke(showedCallback);
            }
        });
    });
}

// Times after the pause: the spinner is gone at 0.3 s. On success the mark is full at 0.6 s and
// Finish runs at 0.9 s, or at 1.2 s when the button is hidden too. On failure the content starts
// to return at 0.6 s and Finish runs at 0.75 s, halfway through that fade.
void ButtonLoaderAnimator::StopLoadingAnimation(float pauseTime, bool success, bool hideButtonOnSuccess,
                                                Block<> onStopped) {
    if (!loadingStarted_ || loadingStopping || disposed) return;
    loadingStopping = true;
    auto fadeSpinner = [this, success, hideButtonOnSuccess, onStopped] {
        if (ui::Image* s = loadingIndicator.Get()) tween::FadeAlpha(s, 0, 0.3f).SetEase(Ease::OutQuad);
        After(0.3f, [this, success, hideButtonOnSuccess, onStopped] {
            CancelTweensOf(loadedIndicator.Get());
            if (!success) {
                After(0.3f, [this, onStopped] {
                    if (ui::CanvasGroup* c = content.Get()) tween::FadeAlpha(c, 1, 0.3f);
                    After(0.15f, [this, onStopped] { Finish(onStopped); });
                });
                return;
            }
            if (ui::Image* mark = loadedIndicator.Get()) tween::FadeAlpha(mark, 1, 0.3f).SetEase(Ease::InQuad);
            After(0.6f, [this, hideButtonOnSuccess, onStopped] {
                // The mark stays visible and the content stays faded out until a reset.
                if (!hideButtonOnSuccess) {
                    Finish(onStopped);
                    return;
                }
                if (ui::Image* mark = loadedIndicator.Get()) tween::FadeAlpha(mark, 0, 0.3f).SetEase(Ease::OutQuad);
                // Finish waits for the button's own fade; without a graphic, a step of the same
                // length takes its place.
                if (ui::Graphic* g = ButtonGraphic()) {
                    engine::Ref<ButtonLoaderAnimator> self(this);
                    tween::FadeAlpha(g, 0, 0.3f).SetEase(Ease::OutQuad).OnComplete([self, onStopped] {
                        if (self && !self->disposed) self->Finish(onStopped);
                    });
                } else {
                    After(0.3f, [this, onStopped] { Finish(onStopped); });
                }
            });
        });
    };
    // A zero or negative pause starts the fade within this call.
    if (pauseTime > 0) After(pauseTime, fadeSpinner);
    else fadeSpinner();
}

// The flags are cleared before the callback, so the callback may start the next loading itself.
void ButtonLoaderAnimator::Finish(const Block<>& onStopped) {
    loadingStarted_ = false;
    loadingStopping = false;
    DelegateUtils::SafeInvoke(onStopped);
}

// ---- StateButtonLoaderAnimator ----

void StateButtonLoaderAnimator::ResetState() {
    ResetCommon({successIndicator.Get(), failIndicator.Get()});
    // Cleared together with the loop that ResetCommon stops, so the next start turns the spinner
    // again.
    rotationStarted = false;
}

void StateButtonLoaderAnimator::StartLoadingAnimation(Block<> onStarted) {
    if (loadingStarted_ || disposed) return;
    loadingStarted_ = true;
    auto afterContent = [this, onStarted] {
        // Finish leaves the loop running, so a start without a reset in between finds it still
        // turning.
        if (!rotationStarted) {
            rotationStarted = true;
            StartSpinnerLoop();
        }
        After(0.15f, [this, onStarted] {
            if (ui::Image* s = loadingIndicator.Get()) {
                engine::Ref<StateButtonLoaderAnimator> self(this);
                tween::FadeAlpha(s, 1, 0.6f).SetEase(Ease::OutQuad).OnComplete([self, onStarted] {
                    if (self && !self->disposed) DelegateUtils::SafeInvoke(onStarted);
                });
            } else {
                DelegateUtils::SafeInvoke(onStarted);
            }
        });
    };
    // Here the end of the content's fade drives the next step; without content a 0.6 s delay keeps
    // the same timing.
    if (ui::CanvasGroup* c = content.Get()) {
        engine::Ref<StateButtonLoaderAnimator> self(this);
        tween::FadeAlpha(c, 0, 0.6f).OnComplete([self, afterContent] {
            if (self && !self->disposed) afterContent();
        });
    } else {
        After(0.6f, afterContent);
    }
}

// With no pause the spinner is gone at 0.3 s, the mark is full at 0.6 s and the behaviour is
// applied at 0.9 s.
void StateButtonLoaderAnimator::StopLoadingAnimation(float pauseTime, bool success, OnStoppedBehaviour behaviour,
                                                     Block<> onStopped) {
    if (!loadingStarted_ || loadingStopping || disposed) return;
    loadingStopping = true;
    engine::Ref<StateButtonLoaderAnimator> self(this);
    // Runs `next` when the tween ends, or after its duration when there is nothing to fade.
    auto fadeThen = [this, self](ui::Graphic* g, float to, Ease ease, std::function<void()> next) {
        if (g) {
            tween::FadeAlpha(g, to, 0.3f).SetEase(ease).OnComplete([self, next] {
                if (self && !self->disposed) next();
            });
        } else {
            After(0.3f, next);
        }
    };
    auto afterSpinner = [this, success, behaviour, onStopped, fadeThen] {
        CancelTweensOf(successIndicator.Get());
        CancelTweensOf(failIndicator.Get());
        ui::Image* mark = success ? successIndicator.Get() : failIndicator.Get();
        // A success without a mark also goes this way: fadeThen waits 0.3 s in place of the fade,
        // and the behaviour still applies.
        if (success || mark != nullptr) {
            fadeThen(mark, 1, Ease::InQuad, [this, behaviour, onStopped] {
                After(0.3f, [this, behaviour, onStopped] { ApplyBehaviour(behaviour, onStopped); });
            });
            return;
        }
        // Failure without a fail mark: back to the content; the behaviour does not apply.
        fadeThen(loadingIndicator.Get(), 0, Ease::OutQuad, [this, onStopped] {
            // Finish comes 0.15 s into this 0.3 s fade, so onStopped runs while the content is
            // still appearing.
            if (ui::CanvasGroup* c = content.Get()) tween::FadeAlpha(c, 1, 0.3f);
            After(0.15f, [this, onStopped] { Finish(onStopped); });
        });
    };
    auto begin = [fadeThen, afterSpinner, this] { fadeThen(loadingIndicator.Get(), 0, Ease::OutQuad, afterSpinner); };
    if (pauseTime > 0) After(pauseTime, begin);
    else begin();
}

void StateButtonLoaderAnimator::ApplyBehaviour(OnStoppedBehaviour behaviour, Block<> onStopped) {
    engine::Ref<StateButtonLoaderAnimator> self(this);
    // The button's fade is also the timer for Finish, with a 0.3 s step instead when there is no
    // graphic.
    auto finishOnButton = [this, self, onStopped](float to, Ease ease) {
        if (ui::Graphic* g = ButtonGraphic()) {
            tween::FadeAlpha(g, to, 0.3f).SetEase(ease).OnComplete([self, onStopped] {
                if (self && !self->disposed) self->Finish(onStopped);
            });
        } else {
            After(0.3f, [this, onStopped] { Finish(onStopped); });
        }
    };
    auto fadeOut = [](ui::Graphic* g) {
        if (g) tween::FadeAlpha(g, 0, 0.3f).SetEase(Ease::OutQuad);
    };
    switch (behaviour) {
        case OnStoppedBehaviour::Hide:
            fadeOut(loadingIndicator.Get());
            fadeOut(successIndicator.Get());
            fadeOut(failIndicator.Get());
            finishOnButton(0, Ease::OutQuad);
            break;
        // Nothing fades: the mark stays, the content stays hidden, and Finish runs at once.
        case OnStoppedBehaviour::ShowIndicator: Finish(onStopped); break;
        case OnStoppedBehaviour::Reset:
            fadeOut(loadingIndicator.Get());
            fadeOut(successIndicator.Get());
            fadeOut(failIndicator.Get());
            if (ui::CanvasGroup* c = content.Get()) tween::FadeAlpha(c, 1, 0.3f).SetEase(Ease::InQuad);
            // The button is normally at full alpha here, so this fade mostly serves to run Finish
            // once the content is back.
            finishOnButton(1, Ease::InQuad);
            break;
    }
}

// As in the other loader, the flags go first so that the callback may start again; rotationStarted
// is kept, as the spinner still turns.
void StateButtonLoaderAnimator::Finish(const Block<>& onStopped) {
    loadingStarted_ = false;
    loadingStopping = false;
    DelegateUtils::SafeInvoke(onStopped);
}

}  // namespace Korvel::UI
