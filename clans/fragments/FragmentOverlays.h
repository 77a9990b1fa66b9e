#pragma once

#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"

namespace Clans::UI {

using engine::Color;

class FragmentsController;

// The page stack's overlay: back, close-all and close-keyboard buttons, and the drag surface
// through which the top page is swiped away.
class FragmentControls : public engine::Component, public ui::IBeginDragHandler, public ui::IDragHandler,
                         public ui::IEndDragHandler {
public:
    engine::Ref<engine::GameObject> closeKeyboardButton;
    engine::Ref<ui::Button> closeButton;
    engine::Ref<ui::Button> backButton;

    void Inject(FragmentsController* value) { controller = value; }
    void Show();
    void Hide();
    void SetDefaultMode();
    void SetKeyboardMode();
    void FragmentsCountUpdate(int value);
    bool DefaultMode() const { return defaultMode; }

    void OnBeginDrag(ui::PointerEventData&) override {}
    void OnDrag(ui::PointerEventData& e) override;
    void OnEndDrag(ui::PointerEventData& e) override;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ApplyButtonRule();
    float Delta(const ui::PointerEventData& e) const;
    engine::Routine FollowKeyboard();

    bool defaultMode = true;
    int count = 0;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<FragmentsController> controller;
    float scale = 1;
    uint64_t countToken = 0;
};

// One page's loader overlay, shared by requesters: in with the first, out with the last.
class FragmentLoaderController : public engine::Component {
public:
    engine::Ref<ui::Text> titleText;
    engine::Ref<ui::Image> background;

    Color TextColor() const;
    // Requesters are compared by identity.
    void ShowRequest(const void* requester, const std::string& text, Color backgroundColor, Color textColor);
    void HideRequest(const void* requester);
    bool Requested() const { return !requesters.empty(); }

    void OnDestroy() override;

private:
    void FirstInit();
    void Show();
    void Hide();

    engine::Ref<ui::CanvasGroup> canvasGroup;
    std::vector<const void*> requesters;
    bool initiated = false;
};

// One page's error overlay with one pending repeat.
class FragmentErrorController : public engine::Component {
public:
    engine::Ref<ui::Text> titleText;
    engine::Ref<ui::Text> messageText;
    engine::Ref<ui::Button> repeatButton;

    // Title and message are localisation keys; nothing while a repeat is pending.
    void Show(Block<> repeat, const std::string& title, const std::string& message);
    void OnRepeatButtonClick();
    bool Pending() const { return static_cast<bool>(repeatBlock); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<ui::CanvasGroup> canvasGroup;
    Block<> repeatBlock;
};

// The stack's scroll-to-top button, handed to the top page.
class ScrollButtonControl : public engine::Component {
public:
    void Show();
    void Hide();
    void SetClickCallback(Block<> callback) { onClickCallback = std::move(callback); }
    ui::Button* Button() const { return button.Get(); }

    void Awake() override;
    void OnDestroy() override { onClickCallback = nullptr; }

private:
    engine::Ref<ui::Button> button;
    Block<> onClickCallback;
};

}  // namespace Clans::UI
