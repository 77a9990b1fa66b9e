#pragma once

#include <vector>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"

namespace Korvel::UI {

// Shared by both loader buttons: the spinner's endless quarter-turn loop and the bookkeeping of
// the animation steps so a reset cancels all of them.
class LoaderAnimatorBase : public engine::Component {
public:
    engine::Ref<ui::CanvasGroup> content;
    engine::Ref<ui::Button> button;
    engine::Ref<ui::Image> loadingIndicator;

    bool LoadingStarted() const { return loadingStarted_; }
    bool LoadingStopping() const { return loadingStopping; }
    bool Disposed() const { return disposed; }
    bool SpinnerLoopRunning() const { return spinning_; }

    void Awake() override { ResetState(); }
    void OnDisable() override { ResetState(); }
    void OnDestroy() override {
        disposed = true;
        ResetState();
    }

protected:
    bool loadingStopping = false;
    bool disposed = false;
    bool loadingStarted_ = false;

    virtual void ResetState() = 0;
    void StartSpinnerLoop();
    void CancelOwnSteps();
    // A delayed step bound to this component; dropped on reset or destruction.
    void After(float seconds, std::function<void()> step);
    ui::Graphic* ButtonGraphic() const;
    static engine::GameObject* ObjectOf(const engine::Component* c) { return c ? c->GetGameObject() : nullptr; }
    void CancelTweensOf(const engine::Component* c);
    void ResetCommon(std::initializer_list<ui::Image*> marks);

private:
    void SpinStep();
    bool spinning_ = false;
    std::vector<int> steps_;
};

// A button that shows a spinner while a request runs and a "loaded" mark on success.
class ButtonLoaderAnimator : public LoaderAnimatorBase {
public:
    engine::Ref<ui::Image> loadedIndicator;

    void StartLoadingAnimation(Block<> showedCallback = {});
    void StopLoadingAnimation(float pauseTime, bool success, bool hideButtonOnSuccess, Block<> onStopped = {});

protected:
    void ResetState() override;

private:
    void Finish(const Block<>& onStopped);
};

enum class OnStoppedBehaviour { Hide = 0, ShowIndicator = 1, Reset = 2 };

// A loader button with a success mark, an optional fail mark and a choice of end look.
class StateButtonLoaderAnimator : public LoaderAnimatorBase {
public:
    engine::Ref<ui::Image> successIndicator;
    engine::Ref<ui::Image> failIndicator;  // optional

    bool RotationStarted() const { return rotationStarted; }
    void StartLoadingAnimation(Block<> onStarted = {});
    void StopLoadingAnimation(float pauseTime, bool success, OnStoppedBehaviour behaviour, Block<> onStopped = {});

protected:
    void ResetState() override;

private:
    void ApplyBehaviour(OnStoppedBehaviour behaviour, Block<> onStopped);
    void Finish(const Block<>& onStopped);
    bool rotationStarted = false;
};

}  // namespace Korvel::UI
