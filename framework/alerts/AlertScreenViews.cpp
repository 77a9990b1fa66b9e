/*
 * Turns an alert model into a view on screen. Show finds a view by the model's class, from the
 * pool or as a copy of a template, hands it the model, lays it over the root and asks it to show.
 * Views call back through the host interface to release their alert or to return to the pool.
 * views_ remembers the shown views so that the destructor can detach those still alive.
 */
#include "framework/alerts/AlertScreenViews.h"

#include "framework/alerts/AlertTemplates.h"
#include "framework/alerts/AlertViews.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/PromptAlertModels.h"
#include "framework/core/FeatureStorageUtils.h"
#include "platform/engine/GameObject.h"

AlertScreenViews::AlertScreenViews(AlertsFeature& feature) : feature_(feature) {}

AlertScreenViews::~AlertScreenViews() {
    for (auto& view : views_)
        if (view) view->LeaveService();
}

void AlertScreenViews::ReleaseAlert(const Alert* alert) { feature_.ReleaseAlert(alert); }

void AlertScreenViews::ReturnController(YesNoAlertController* controller) {
    if (controller != nullptr) yesNoControllers_.emplace_back(controller);
}

IBackPressRegistry* AlertScreenViews::BackPressRegistry() const {
    return backPress_ != nullptr ? backPress_ : FeatureStorageUtils::Get<IBackPressRegistry>();
}

size_t AlertScreenViews::PoolSize() const {
    size_t live = 0;
    // A view destroyed while pooled leaves an empty ref in the queue until GetController pops it,
    // so live refs are counted rather than the queue's length.
    for (const auto& ref : yesNoControllers_) live += ref ? 1 : 0;
    return live;
}

Alerts::AlertController* AlertScreenViews::Copy(const engine::Ref<engine::GameObject>& source,
                                                engine::GameObject* root) {
    if (!source) return nullptr;
    engine::GameObject* copy = engine::Instantiate(source.Get(), root);
    auto* view = copy->GetComponent<Alerts::AlertController>();
    // A template without a controller is unusable; its copy is destroyed so that no stray object
    // stays under the root.
    if (view == nullptr) engine::Destroy(copy);
    return view;
}

Alerts::AlertController* AlertScreenViews::GetController(const std::shared_ptr<Alert>& alert,
                                                         engine::GameObject* root) {
    const Alert* model = alert.get();
    if (dynamic_cast<const YesNoAlert*>(model) != nullptr) {
        while (!yesNoControllers_.empty()) {
            auto pooled = std::move(yesNoControllers_.front());
            yesNoControllers_.pop_front();
            if (pooled) return pooled.Get();  // a destroyed pooled view is skipped
        }
        return Copy(params_.yesNoAlert, root);
    }
    if (dynamic_cast<const RateAlert*>(model) != nullptr) return Copy(params_.rateAlert, root);
    if (dynamic_cast<const BadRateAlert*>(model) != nullptr) return Copy(params_.badRateAlert, root);
    if (dynamic_cast<const ErrorAlert*>(model) != nullptr) return Copy(params_.errorAlert, root);
    if (dynamic_cast<const AppUpdateAlert*>(model) != nullptr) return Copy(params_.appUpdateAlert, root);
    if (dynamic_cast<const GDPRAlert*>(model) != nullptr) return Copy(params_.gdprAlert, root);
    if (dynamic_cast<const BonusAlert*>(model) != nullptr) return Copy(params_.awardAlert, root);
    return nullptr;
}

bool AlertScreenViews::Show(const std::shared_ptr<Alert>& alert, engine::GameObject* root) {
    if (!alert || root == nullptr) return false;
    if (!generalBuilt_) {
        // Templates are built once, at the first valid Show. Ones set in Params() before then are
        // kept.
        generalBuilt_ = true;
        AlertTemplates::BuildGeneral(params_);
    }
    Alerts::AlertController* view = GetController(alert, root);
    if (view == nullptr) return false;
    // Must come before SetAlert, which reads the button colours or the currency icon through this
    // pointer.
    view->alertsFeature = this;
    // Drops dead refs and the earlier entry of a reused pooled view, so the view is listed once.
    std::erase_if(views_, [view](const engine::Ref<Alerts::AlertController>& v) { return !v || v.Get() == view; });
    views_.emplace_back(view);
    view->SetAlert(alert);

    engine::GameObject* go = view->GetGameObject();
    // Changing the parent can alter the local scale, so it is read before the move and put back
    // after it.
    const engine::Vector3 scale = go->LocalScale();
    go->SetParent(root, true);
    go->SetLocalScale(scale);
    if (auto* rect = view->Rect()) {
        rect->SetSizeDelta({0, 0});
        rect->SetAnchoredPosition({0, 0});
    }
    go->SetAsLastSibling();
    view->RequestShow();
    return true;
}
