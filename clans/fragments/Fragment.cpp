/*
 * Gives a clan page its common behaviour: it listens for back presses and scrolling from its
 * start, slides or drags its container sideways, and lays loader and error overlays over its
 * content. The overlays are copied from the templates given to SetPrefabs on first need and then
 * reused by the page. A back press and a long enough drag both end in CloseRequest, which leaves
 * the closing to the stack's controller. Once OnPageDestroy has set the disposed flag, close,
 * loader and error requests do nothing.
 */
#include "clans/fragments/Fragment.h"

#include <algorithm>

#include "clans/fragments/FragmentOverlays.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/assets/ResourceUnloadManager.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

const char* FragmentKindName(FragmentKind kind) {
    switch (kind) {
        case FragmentKind::ClanEdit: return "ClanEdit";
        case FragmentKind::Player: return "Player";
        case FragmentKind::PlayerEdit: return "PlayerEdit";
        case FragmentKind::ClanInfo: return "ClanInfo";
        case FragmentKind::ClanTop: return "ClanTop";
        case FragmentKind::ClanJoinRequests: return "ClanJoinRequests";
        case FragmentKind::Invites: return "Invites";
        case FragmentKind::Support: return "Support";
        case FragmentKind::ResourceRequest: return "ResourceRequest";
        case FragmentKind::ResourceTake: return "ResourceTake";
        case FragmentKind::League: return "League";
        case FragmentKind::BattleEvent: return "BattleEvent";
        case FragmentKind::InGameFragment: return "InGameFragment";
    }
    // Reached by a value outside the listed kinds, such as an integer cast to the enum.
    return "Unknown";
}

void Fragment::OnPageStart() {
    if (auto* backPress = FeatureStorageUtils::Get<BackPressFeature>()) backPress->AddListener(this);
    if (auto* view = scroll.Get()) {
        // The token is kept so that OnPageDestroy can take this listener off again.
        scrollToken = view->onValueChanged.AddListener(
            engine::Guarded(engine::Ref<Fragment>(this), [this](engine::Vector2) { OnScroll(); }));
    }
}

void Fragment::OnPageDestroy() {
    if (auto* backPress = FeatureStorageUtils::Get<BackPressFeature>()) backPress->RemoveListener(this);
    // Slides run on the container and scroll-to-top runs on the scroll view, so their objects are
    // cancelled besides the page's own.
    if (auto* rect = container.Get()) tween::CancelAll(rect->GetGameObject());
    tween::CancelAll(GetGameObject());
    if (auto* view = scroll.Get()) {
        tween::CancelAll(view->GetGameObject());
        view->onValueChanged.RemoveListener(scrollToken);
    }
    Korvel::ResourceUnloadManager::RequestUnload();
    disposed = true;
}

bool Fragment::ProcessBackPress() {
    CloseRequest();
    return true;
}

// Ends what ScrollToTopRequest began. An override must still enable the view, or scrolling stays
// off and later requests are refused.
void Fragment::OnScrollToTopFinished() {
    if (auto* view = scroll.Get()) view->SetEnabled(true);
}

ui::RectTransform* Fragment::RectTransform() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

// The button takes this page's callback and state at once. Null just lets go of it and leaves its
// callback as it was.
void Fragment::SetScrollControl(ScrollButtonControl* control) {
    scrollControl = control;
    if (control != nullptr) {
        control->SetClickCallback(engine::Guarded(engine::Ref<Fragment>(this), [this] { ScrollToTopRequest(); }));
    }
    ApplyScrollButton();
}

void Fragment::SetCanScrollToTop(bool value) {
    // OnScroll calls this on every scroll change, so the button is touched just when the answer
    // flips.
    if (canScrollToTop == value) return;
    canScrollToTop = value;
    ApplyScrollButton();
}

void Fragment::ApplyScrollButton() {
    auto* button = scrollControl.Get();
    if (button == nullptr) return;
    if (canScrollToTop) button->Show();
    else button->Hide();
}

void Fragment::SetPrefabs(FragmentLoaderController* loaderTemplate, FragmentErrorController* errorTemplate) {
    loaderPrefab = loaderTemplate;
    errorPrefab = errorTemplate;
}

void Fragment::CloseRequest() {
    if (disposed) return;
    if (auto* controller = fragmentsController.Get()) controller->Close(this);
}

void Fragment::ShowLoader(const std::string& title, Color backgroundColor) {
    if (disposed || !loaderPrefab) return;
    // A live loader keeps the colour of its last accepted request, so an explicit text colour
    // carries over to later calls without one.
    Color textColor = loader ? loader->TextColor() : loaderPrefab->TextColor();
    ShowLoader(title, backgroundColor, textColor);
}

void Fragment::ShowLoader(const std::string& title, Color backgroundColor, Color textColor) {
    if (disposed || !loaderPrefab || !container) return;
    if (!loader) loader = engine::Instantiate(loaderPrefab.Get(), container->GetGameObject());
    // The page itself is the requester, so repeated calls count once: a second call while the
    // loader is up leaves its title as it is, and a single HideLoader is enough.
    loader->ShowRequest(this, title, backgroundColor, textColor);
}

void Fragment::HideLoader() {
    if (disposed || !loaderPrefab) return;
    if (auto* overlay = loader.Get()) overlay->HideRequest(this);
}

void Fragment::ShowError(Block<> repeatBlock) {
    ShowError(std::move(repeatBlock), "CLANS_ERROR_COMMON_TITLE", "CLANS_ERROR_COMMON_DESCRIPTION");
}

void Fragment::ShowError(Block<> repeatBlock, const std::string& title, const std::string& message) {
    if (disposed || !errorPrefab || !container) return;
    if (!error) error = engine::Instantiate(errorPrefab.Get(), container->GetGameObject());
    error->Show(std::move(repeatBlock), title, message);
}

float Fragment::ContainerWidth() const {
    const auto* rect = container.Get();
    return rect != nullptr ? rect->GetRect().width : 0.0f;
}

void Fragment::Show(bool moveToStartPosition) {
    auto* rect = container.Get();
    if (rect == nullptr) return;
    // With a width of 1000 the page starts at x = 1000, just off the right side, and slides to 0.
    // Without the jump it slides from where it stands, as after a short drag.
    if (moveToStartPosition) rect->SetAnchoredPosition({ContainerWidth(), rect->AnchoredPosition().y});
    tween::MoveAnchored(rect, {0, 0}, transitionTime).SetEase(tween::Ease::OutQuad);
}

void Fragment::Hide(Block<> onHide) {
    auto* rect = container.Get();
    if (rect == nullptr) {
        // With nothing to slide the callback runs at once, so a caller waiting for the end is
        // still answered.
        DelegateUtils::SafeInvoke(onHide);
        return;
    }
    tween::MoveAnchored(rect, {ContainerWidth(), rect->AnchoredPosition().y}, transitionTime)
        .SetEase(tween::Ease::InQuad)
        .OnComplete([onHide] { DelegateUtils::SafeInvoke(onHide); });
}

void Fragment::OnDrag(float delta) {
    auto* rect = container.Get();
    if (rect == nullptr) return;
    // With a width of 1000, a delta of -30 gives 0 and 1200 gives 1000. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    rect->SetAnchoredPosition({std::clamp(delta, 0.0f, std::max(0.0f, ContainerWidth())), rect->AnchoredPosition().y});
}

void Fragment::OnEndDrag(float delta) {
    OnDrag(delta);
    // The comparison is strict: at a width of 1000 a release at 501 closes the page, while 500
    // slides it back to 0.
    if (delta > ContainerWidth() * closeDragCoeff) CloseRequest();
    else Show(false);
}

void Fragment::OnScroll() {
    auto* view = scroll.Get();
    if (view == nullptr || view->Content() == nullptr) return;
    SetCanScrollToTop(view->Content()->AnchoredPosition().y > minScroll);
}

void Fragment::ScrollToTopRequest() {
    auto* view = scroll.Get();
    // The view is disabled for the length of the move, so this test also turns down a second tap
    // while the first is still running.
    if (view == nullptr || !view->Enabled()) return;
    SetCanScrollToTop(false);
    view->SetEnabled(false);
    tween::NormalizedPosition(view, {0, 1}, transitionTime)
        .OnComplete(engine::Guarded(engine::Ref<Fragment>(this), [this] { OnScrollToTopFinished(); }));
}

}  // namespace Clans::UI
