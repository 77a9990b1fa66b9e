#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/BackPressListener.h"
#include "framework/core/ClansServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Clans::UI {

using engine::Color;

class FragmentsController;
class FragmentLoaderController;
class FragmentErrorController;
class ScrollButtonControl;

// The name of a page kind, as the log lines show it.
const char* FragmentKindName(FragmentKind kind);

// A full-screen clan page on the page stack; its kind is its identity there.
class Fragment : public engine::Component, public IBackPressListener {
public:
    static constexpr float loaderDelay = 0.25f;
    static constexpr float minScroll = 200;
    static constexpr float closeDragCoeff = 0.5f;
    static constexpr float transitionTime = 0.2f;

    // Set in the page template.
    engine::Ref<ui::RectTransform> container;
    engine::Ref<ui::ScrollRect> scroll;

    bool OnBackPress() override { return ProcessBackPress(); }
    virtual int FragmentId() const { return static_cast<int>(Kind()); }
    virtual FragmentKind Kind() const = 0;
    virtual void OnPageStart();
    virtual void OnPageDestroy();
    virtual void OnFocus() {}
    virtual void LostFocus() {}
    // True: the page handled the on-screen back button itself.
    virtual bool BackRequest() { return false; }
    virtual bool ProcessBackPress();
    virtual void OnScrollToTopFinished();

    bool Disposed() const { return disposed; }
    ui::RectTransform* RectTransform();
    ScrollButtonControl* ScrollControl() const { return scrollControl.Get(); }
    void SetScrollControl(ScrollButtonControl* control);
    ui::ScrollRect* Scroll() const { return scroll.Get(); }
    bool CanScrollToTop() const { return canScrollToTop; }
    void SetCanScrollToTop(bool value);
    FragmentsController* Controller() const { return fragmentsController.Get(); }
    void SetController(FragmentsController* controller) { fragmentsController = controller; }
    void SetPrefabs(FragmentLoaderController* loaderTemplate, FragmentErrorController* errorTemplate);
    FragmentLoaderController* Loader() const { return loader.Get(); }
    FragmentErrorController* Error() const { return error.Get(); }

    void CloseRequest();
    void ShowLoader(const std::string& title, Color backgroundColor);
    void ShowLoader(const std::string& title, Color backgroundColor, Color textColor);
    void HideLoader();
    void ShowError(Block<> repeatBlock);
    void ShowError(Block<> repeatBlock, const std::string& title, const std::string& message);

    // Used by the stack, the controls and the scroll view.
    void Show(bool moveToStartPosition);
    void Hide(Block<> onHide);
    void OnDrag(float delta);
    void OnEndDrag(float delta);
    void OnScroll();
    void ScrollToTopRequest();

    void Start() final { OnPageStart(); }
    void OnDestroy() final { OnPageDestroy(); }

protected:
    Fragment() = default;
    Fragment(const Fragment&) = default;

private:
    void ApplyScrollButton();
    float ContainerWidth() const;

    engine::Ref<ui::RectTransform> rectTransform;
    engine::Ref<ScrollButtonControl> scrollControl;
    bool canScrollToTop = false;
    engine::Ref<FragmentLoaderController> loader;
    engine::Ref<FragmentErrorController> error;
    engine::Ref<FragmentLoaderController> loaderPrefab;
    engine::Ref<FragmentErrorController> errorPrefab;
    engine::Ref<FragmentsController> fragmentsController;
    uint64_t scrollToken = 0;
    bool disposed = false;
};

// The inputs of a custom page: the host's data plus the core and the settings.
using FragmentData = std::map<std::string, std::any>;

// A custom page that takes its inputs as a dictionary.
class IDataInjectingFragment {
public:
    virtual ~IDataInjectingFragment() = default;
    virtual void Inject(FragmentData data) = 0;
};

}  // namespace Clans::UI
