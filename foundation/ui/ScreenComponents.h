#pragma once

#include <vector>

#include "foundation/ui/TypedEvents.h"
#include "platform/engine/Component.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"

namespace Korvel::UI::Additional {

using engine::Vector2;

// Snaps a horizontally scrolling content to whole pages and reports the selected page.
class ScrollPaginator : public engine::Component,
                        public ui::IPointerDownHandler,
                        public ui::IPointerUpHandler,
                        public ui::IBeginDragHandler,
                        public ui::IEndDragHandler {
public:
    float moveNextVelocity = 100;
    float minVelocity = 100;
    float maxTimeMoveToPos = 0;
    float minDistanceToNextItem = 0;
    bool blockOnContentBounds = false;
    bool canSkipPagesByFling = true;
    bool fullPageSize = true;
    float pageSize = 0;
    int indexOffset = 0;

    ui::ScrollRect* ScrollRect();
    ui::RectTransform* RectTransform();
    IntEvent& OnPageSelected() { return onPageSelected; }
    IntEvent& OnEndMove() { return onEndMove; }

    int CurrentPage() const { return indexOffset - selectedPageIndex; }
    // Stores a raw page index; a change raises the page event.
    void SetCurrentPage(int rawIndex);
    int SelectedPageIndex() const { return selectedPageIndex; }
    void ResetSelectedPageIndex() { selectedPageIndex = 0; }
    int AnimationId() const { return animationId; }
    bool Locked() const { return locked; }
    bool Dragging() const { return onDrag; }

    void MoveToIndex(int index, bool force);
    void LockOnIndex(int index, bool force);
    void Unlock() { locked = false; }
    void UpdatePageSize();
    void MoveToNext(float velocity);
    void MoveToPrevious(float velocity);
    void MoveToClosest(float velocity);
    void MoveToPos(Vector2 position, float velocity);
    void CancelAnimation();
    void ResetAnimationId() { animationId = -1; }
    float IndexToPos(int index);
    int PosToIndex(float pos) const;

    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;
    void OnBeginDrag(ui::PointerEventData& e) override;
    void OnEndDrag(ui::PointerEventData& e) override;

    void Start() override { UpdatePageSize(); }
    void OnDestroy() override;

private:
    float ValidateVelocity(float v) const;
    Vector2 ContentPos();

    engine::Ref<ui::ScrollRect> scrollRect_;
    engine::Ref<ui::RectTransform> rectTransform_;
    bool onDrag = false;
    float startDrag = 0;
    int animationId = -1;
    int lockIndex = 0;
    bool locked = false;
    int selectedPageIndex = 0;
    IntEvent onPageSelected;
    IntEvent onEndMove;
};

// Turns two pointers on an element into a scale difference per frame.
class PinchZoomUI : public engine::Component,
                    public ui::IPointerDownHandler,
                    public ui::IPointerUpHandler,
                    public ui::IDragHandler {
public:
    static constexpr int pinchPointersCount = 2;
    float scaleSpeed = 0.001f;

    bool DetectEnabled() const { return detectEnabled_; }
    void SetDetectEnabled(bool value);
    bool InPinch() const { return inPinch_; }
    float ScaleDiff() const { return scaleDiff_; }
    void SetScaleDiff(float value);
    ui::Event<>& OnPinchStarted() { return onPinchStarted; }
    ui::Event<>& OnPinchEnded() { return onPinchEnded; }
    FloatEvent& OnScaleDiffChanged() { return onScaleDiffChanged; }
    const std::vector<int>& Pointers() const { return pointers_; }

    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;
    void OnDrag(ui::PointerEventData& e) override;

    void LateUpdate() override;
    // Ends a pinch under way: the fingers lifting while disabled are never seen.
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<int> pointers_;
    Vector2 positions_[2];
    Vector2 deltas_[2];
    bool needRecalc_ = false;
    bool detectEnabled_ = true;
    float scaleDiff_ = 0;
    bool inPinch_ = false;
    ui::Event<> onPinchStarted;
    ui::Event<> onPinchEnded;
    FloatEvent onScaleDiffChanged;
};

// An input field that tells its end-of-edit listeners whether the edit ends by a submit.
class SubmitableInputField : public ui::InputField {
public:
    bool OnLateUpdateNow() const { return lateUpdateNow_; }
    bool OnUpdateSelectedNow() const { return updateSelectedNow_; }
    bool IsSubmitNow() const;

    void LateUpdate() override;
    void OnUpdateSelected(ui::BaseEventData& e) override;

private:
    bool lateUpdateNow_ = false;
    bool updateSelectedNow_ = false;
};

}  // namespace Korvel::UI::Additional
