/*
 * Takes a clans panel from injection to destruction: it listens for back presses, slides and fades
 * in, and on closing fades out, tells its controller and destroys its object. Inject comes before
 * Open, since it stores the controller that closing reports to. The processing flag is set by Show
 * and cleared by Showed, and CloseRequest refuses while it is set. FragmentsPanel can also end
 * without a slide, when its page stack reports that it has closed.
 */
#include "clans/screens/ClanPanel.h"

#include "clans/screens/ClansController.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

void ClanPanel::Inject(ClanCore* coreValue, ClansController* controllerValue, const ClanFullSettings* settingsValue) {
    core = coreValue;
    controller = controllerValue;
    settings = settingsValue;
    InjectFinished();
}

void ClanPanel::InjectFinished() {
    if (auto* backPress = FeatureStorageUtils::Get<BackPressFeature>()) backPress->AddListener(this);
}

void ClanPanel::Show(bool notify) {
    CancelTransition();
    processing = true;
    for (auto* group : {backgroundGroup.Get(), contentGroup.Get()}) {
        if (group == nullptr) continue;
        group->alpha = 0;
        tween::FadeAlpha(group, 1, transitionStep);
    }
    // Without a content root there is nothing to slide, so the end of the opening is reported at
    // once; otherwise processing would stay true and CloseRequest would keep refusing.
    auto* rect = contentRoot.Get();
    if (rect == nullptr) {
        if (notify) Showed();
        return;
    }
    // Starts two panel heights below its resting place: a height of 1000 gives y = -2000, from
    // which the tween brings it to (0, 0).
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, -2 * rect->GetRect().height});
    auto move = tween::MoveAnchored(rect, {0, 0}, transitionStep).SetEase(contentEase);
    if (notify) move.OnComplete(engine::Guarded(engine::Ref<ClanPanel>(this), [this] { Showed(); }));
}

void ClanPanel::Hide(bool notify) {
    CancelTransition();
    for (auto* group : {backgroundGroup.Get(), contentGroup.Get()}) {
        if (group != nullptr) tween::FadeAlpha(group, 0, transitionStep);
    }
    auto* rect = contentRoot.Get();
    if (rect == nullptr) {
        if (notify) Hided();
        return;
    }
    auto move = tween::MoveAnchored(rect, {rect->AnchoredPosition().x, -2 * rect->GetRect().height}, transitionStep);
    if (notify) move.OnComplete(engine::Guarded(engine::Ref<ClanPanel>(this), [this] { Hided(); }));
}

void ClanPanel::CancelTransition() {
    for (auto* group : {backgroundGroup.Get(), contentGroup.Get()}) {
        if (group != nullptr) tween::CancelAll(group->GetGameObject());
    }
}

bool ClanPanel::CloseRequest() {
    if (processing) return false;
    Hide(true);
    return true;
}

bool ClanPanel::ProcessBackPress() {
    // A press that CloseRequest refuses during the slide-in still returns true, like one that
    // closes the panel.
    CloseRequest();
    return true;
}

void ClanPanel::Hided() {
    // The controller hears first, while the panel still exists to be compared with its current
    // one.
    if (controller != nullptr) controller->PanelClosed(this);
    engine::Destroy(GetGameObject());
}

void ClanPanel::DestroyHandler() {
    if (auto* backPress = FeatureStorageUtils::Get<BackPressFeature>()) backPress->RemoveListener(this);
    if (auto* rect = contentRoot.Get()) tween::CancelAll(rect->GetGameObject());
}

void FragmentsPanel::InjectFinished() {
    ClanPanel::InjectFinished();
    auto* stack = fragmentsController.Get();
    if (stack == nullptr) return;
    stack->Inject(Core(), Settings(), nullptr);
    // The last page closing removes the panel at once, without a slide-out.
    stack->OnClosed().AddListener(engine::Guarded(engine::Ref<FragmentsPanel>(this), [this] { Hided(); }));
}

void FragmentsPanel::ShowFragment(FragmentKind kind) {
    if (auto* stack = fragmentsController.Get()) stack->ShowFragment(kind);
}

void FragmentsPanel::ShowCustomFragment(const std::string& fragmentKey, const nlohmann::ordered_json& data) {
    if (auto* stack = fragmentsController.Get()) stack->ShowCustomFragment(fragmentKey, data);
}

}  // namespace Clans::UI
