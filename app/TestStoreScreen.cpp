/*
 * Shows the desktop store's open purchase and passes the player's choice back to it. A table
 * describes the buttons, the builder lays them out on a hidden cover, and a view component polls
 * the store on each update to show the cover and fill in its texts. Pressing a button hides
 * nothing by itself: the store records the choice, the state line follows it, and the cover goes
 * away once no purchase is open.
 */
#include "app/TestStoreScreen.h"

#include <string>

#include "foundation/core/ColorUtils.h"
#include "framework/alerts/AlertTemplates.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/store/DesktopStore.h"
#include "platform/ui/UiFactory.h"

namespace app {

namespace {

using sdk::store::PurchaseChoice;

// An empty choice means that no button has been pressed for this purchase yet.
std::string StateLine(const std::optional<PurchaseChoice>& choice) {
    if (!choice) return "Choose how this purchase ends";
    switch (*choice) {
        case PurchaseChoice::Buy: return "Buying...";
        case PurchaseChoice::Cancel: return "Cancelling...";
        case PurchaseChoice::Fail: return "Failing...";
    }
    return {};
}

class TestStoreView : public engine::Component {
public:
    std::weak_ptr<sdk::store::DesktopStore> store;
    engine::Ref<engine::GameObject> cover;
    engine::Ref<ui::Text> product;
    engine::Ref<ui::Text> state;

    void Update() override {
        auto live = store.lock();
        // A copy of the purchase; a store that is gone reads the same as one with nothing open, so
        // the cover hides in both cases.
        const auto open = live ? live->Current() : std::nullopt;
        if (auto* c = cover.Get(); c && c->ActiveSelf() != open.has_value()) c->SetActive(open.has_value());
        if (!open) return;
        // The sku stands in for an empty title, and the price goes on the second line.
        Show(product.Get(), (open->title.empty() ? open->sku : open->title) + "\n" + open->price);
        Show(state.Get(), StateLine(open->choice));
    }

private:
    // Tolerates a label that has been destroyed and leaves an unchanged text alone, as this runs
    // on each update.
    static void Show(ui::Text* text, const std::string& value) {
        if (text != nullptr && text->text != value) text->text = value;
    }
};

struct ChoiceButton {
    const char* name;
    const char* caption;
    const char* sprite;
    uint32_t colour;  // without the "core" atlas
    PurchaseChoice choice;
};
// The order here is the order on the panel, from top to bottom.
constexpr ChoiceButton kChoices[] = {
    {"Buy", "Buy", "alert_btn_positive", 0x3EB65FFFu, PurchaseChoice::Buy},
    {"Cancel", "Cancel", "alert_btn_negative", 0xF29E30FFu, PurchaseChoice::Cancel},
    {"Fail", "Fail the payment", "alert_btn_destructive", 0xE5484DFFu, PurchaseChoice::Fail},
};

}  // namespace

void MakeTestStoreScreen(std::weak_ptr<sdk::store::DesktopStore> store) {
    ui::Canvas* canvas = ui::CreateCanvas("TestStoreCanvas", {1080, 1920}, 0.0f, 1000);
    engine::DontDestroyOnLoad(canvas->GetGameObject());
    auto* cover = AlertTemplates::FullScreen("Purchase", canvas->GetGameObject());
    ui::AddImage(cover, ColorUtils::FromHex(0x101722C0u));  // takes every touch while open
    auto* panel = ui::CreateRect("Panel", cover, {920, 880});
    AlertTemplates::Skin(ui::AddImage(panel, ColorUtils::FromHex(0xF6F8FBFFu)), "alert_bg", /*recolour=*/false);
    AlertTemplates::Label(panel, "Header", {860, 90}, {0, 370}, 44)->text = "Test store";
    auto* product = AlertTemplates::Label(panel, "Product", {860, 160}, {0, 240}, 48);
    auto* state = AlertTemplates::Label(panel, "State", {860, 70}, {0, 120}, 32);
    // Centres lie at -20, -170 and -320; with buttons 120 high that leaves gaps of 30 and ends at
    // -380, inside the panel's lower edge at -440.
    float y = -20;
    for (const auto& c : kChoices) {
        ui::Text* caption = nullptr;
        auto* button = AlertTemplates::TextButton(panel, c.name, {760, 120}, {0, y}, &caption);
        caption->text = c.caption;
        caption->fontSize = 40;
        auto* image = button->GetComponent<ui::Image>();
        image->SetColor(ColorUtils::FromHex(c.colour));
        // With the atlas the sprite shows in its own colours; without it the plain colour stays.
        button->GetComponent<AlertTemplates::CoreSkin>()->spriteName = c.sprite;
        // Each handler takes its own copy of the weak pointer, so `store` may be moved only after
        // this loop.
        button->onClick.AddListener([store, choice = c.choice] {
            if (auto live = store.lock()) live->Choose(choice);
        });
        y -= 150;
    }
    cover->GetGameObject()->SetActive(false);
    auto* view = canvas->GetGameObject()->AddComponent<TestStoreView>();
    view->store = std::move(store);
    view->cover = cover->GetGameObject();
    view->product = product;
    view->state = state;
}

}  // namespace app
