/*
 * Covers the game while the desktop mediation SDK has an advert open. The canvas is built once
 * with its cover hidden, and a view component then polls the SDK on each update to show, caption
 * or hide it. The close button only tells the SDK; the cover goes away when an update finds no
 * current advert. The SDK is held weakly, so the screen does not keep it alive.
 */
#include "app/TestAdvertScreen.h"

#include <cmath>
#include <string>

#include "foundation/core/ColorUtils.h"
#include "framework/alerts/AlertTemplates.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/ads/MediationSdk.h"
#include "platform/ui/UiFactory.h"

namespace app {

namespace {

class TestAdvertView : public engine::Component {
public:
    std::weak_ptr<sdk::ads::DesktopMediationSdk> ads;
    engine::Ref<engine::GameObject> cover;
    engine::Ref<ui::Text> caption;

    void Update() override {
        auto live = ads.lock();
        // Points into the SDK's own advert, so `live` has to stay in scope for as long as it is
        // used.
        const auto* showing = live && live->Current() ? &*live->Current() : nullptr;
        if (auto* c = cover.Get(); c && c->ActiveSelf() != (showing != nullptr)) c->SetActive(showing != nullptr);
        if (showing == nullptr || !caption) return;
        // Rounded up and held at 0: 4.2 seconds left shows "5 s", and the closing text appears
        // only once the whole duration has elapsed.
        const long left = std::lround(std::ceil(std::max(0.0, showing->duration - showing->elapsed)));
        const bool rewarded = showing->kind == sdk::ads::AdKind::Rewarded;
        std::string text = std::string(rewarded ? "Rewarded" : "Interstitial") + " test advert\n";
        text += left > 0 ? std::to_string(left) + " s" : (rewarded && showing->rewarded ? "Reward granted" : "Done");
        if (caption->text != text) caption->text = text;
    }
};

}  // namespace

void MakeTestAdvertScreen(std::weak_ptr<sdk::ads::DesktopMediationSdk> ads) {
    ui::Canvas* canvas = ui::CreateCanvas("TestAdvertCanvas", {1080, 1920}, 0.0f, 1000);
    engine::DontDestroyOnLoad(canvas->GetGameObject());
    auto* root = canvas->GetComponent<ui::RectTransform>();
    auto* cover = ui::CreateRect("Advert", root);
    ui::Stretch(cover);
    ui::AddImage(cover, ColorUtils::FromHex(0x101722F2u));  // takes every touch while shown
    auto* label = ui::CreateRect("Caption", cover, {900, 300}, {0, 160})->GetGameObject()->AddComponent<ui::Text>();
    label->fontSize = 56;
    label->alignment = ui::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    auto* close = ui::AddButton(ui::CreateRect("Close", cover, {420, 120}, {0, -200}));
    AlertTemplates::Skin(close->GetComponent<ui::Image>(), "alert_btn_positive")->SetColor(ColorUtils::FromHex(0x2196EFFFu));
    auto* closeText = ui::CreateRect("Text", close->GetComponent<ui::RectTransform>(), {420, 120})
                          ->GetGameObject()
                          ->AddComponent<ui::Text>();
    closeText->text = "Close";
    closeText->fontSize = 44;
    closeText->alignment = ui::TextAnchor::MiddleCenter;
    closeText->raycastTarget = false;
    // The handler copies the weak pointer, so it has to be made before `ads` is moved into the
    // view.
    close->onClick.AddListener([ads] {
        if (auto live = ads.lock()) live->CloseAdvert();
    });
    cover->GetGameObject()->SetActive(false);
    // On the canvas rather than the cover, because a component on the hidden cover would get no
    // updates and could not show it again.
    auto* view = canvas->GetGameObject()->AddComponent<TestAdvertView>();
    view->ads = std::move(ads);
    view->cover = cover->GetGameObject();
    view->caption = label;
}

}  // namespace app
