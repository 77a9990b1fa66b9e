/*
 * Builds the shop, the settings screen, the reward popup and the new-resource popup in code and
 * connects them to the components that run them. AddWorldScreens is the entry: it takes the shared
 * WorldSettings, calls BuildWorldScreens, hands the popups to the StorageController when the scene
 * has one, and opens what DELVMAR_OPEN_SCREEN names. Windows go on one canvas and popups on
 * another with its own order. The builders fill the components' fields and leave the screens
 * hidden. Button handlers hold engine references and check them when pressed, because their target
 * may be destroyed before that.
 */
#include "game/world/screens/WorldScreens.h"
#include "game/world/screens/RouletteWinArt.h"
#include "game/world/screens/ScreenArt.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <utility>

#include "game/core/storage/StorageController.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "game/world/CanvasOrder.h"
#include "game/world/popups/MoveCoin.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/settings/GameSettings.h"
#include "game/world/shop/Shop.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

using engine::Vector2;
using namespace ScreenArt;

// The picture stays inactive so that the pattern itself is not seen; both movers of the reward
// popup are given the same one.
engine::GameObject* MakeCoinTemplate(ui::RectTransform* parent) {
    auto* coin = Picture(parent, "CoinTemplate", "icon_money", {64, 64}, {0, 0})->GetGameObject();
    coin->SetActive(false);
    return coin;
}

MoveCoin* MakeMover(ui::RectTransform* parent, const std::string& name, engine::GameObject* coinTemplate,
                    engine::GameObject* target, Vector2 from) {
    auto* start = ui::CreateRect(name, parent, {10, 10}, from);
    auto* mover = start->GetGameObject()->AddComponent<MoveCoin>();
    mover->coinStartPosition = start->GetGameObject();
    mover->coinTemplate = coinTemplate;
    mover->coinTarget = target;
    return mover;
}

// The booster button's animation: still while "isActive" is clear, a gentle pulse while the booster
// waits for a press.
void AddBoostButtonAnimator(engine::GameObject* button) {
    constexpr float kPulse = 1.0f, kGrow = 0.06f;
    constexpr int kSteps = 20;
    auto* animator = button->AddComponent<render2d::Animator>();
    const auto scale = [](float s) {
        // The scale is captured by value, so the callbacks of a clip keep the numbers worked out
        // while it was built.
        return [s](render2d::Animator& a) { a.GetGameObject()->SetLocalScale({s, s, 1.0f}); };
    };
    // Entering Idle sets the scale back to 1, since a pulse may be cut off while the button is
    // larger or smaller.
    animator->AddState(render2d::AnimationClip("Idle", 0.0f)).Call(0.0f, scale(1.0f));
    render2d::AnimationClip pulse("Active", kPulse, true);
    for (int i = 0; i < kSteps; ++i) {
        // One sine wave over the 1 s clip: step 5 gives phase 0.25 and scale 1.06, step 15 gives
        // 0.75 and 0.94. The loop stops before phase 1 because the repeat begins again at phase 0,
        // which has the same scale.
        const float phase = static_cast<float>(i) / kSteps;
        pulse.Call(phase * kPulse, scale(1.0f + kGrow * std::sin(phase * 2.0f * std::numbers::pi_v<float>)));
    }
    animator->AddState(std::move(pulse));
    animator->AddTransition({"Idle", "Active", "", {{Shop::kBoostActiveParameter, true}}, false});
    animator->AddTransition({"Active", "Idle", "", {{Shop::kBoostActiveParameter, false}}, false});
}

// The reward popup's opening: its content zooms in from 60 % with a slight overshoot.
void AddPopupOpenAnimator(engine::GameObject* root) {
    constexpr float kLength = 0.3f;
    constexpr int kSteps = 12;
    auto* animator = root->AddComponent<render2d::Animator>();
    const auto scale = [](float s) {
        return [s](render2d::Animator& a) {
            // Just the child named "Content" is scaled, so the dark backdrop on the root keeps
            // covering the screen. Renaming that child would leave the opening without effect.
            for (auto* child : a.GetGameObject()->Children())
                if (child->Name() == "Content") child->SetLocalScale({s, s, 1.0f});
        };
    };
    animator->AddState(render2d::AnimationClip("Idle", 0.0f)).Call(0.0f, scale(1.0f));
    render2d::AnimationClip open(PickUpChestAlert::kOpenTrigger, kLength);
    // Both ends are included: t = 0 gives 0.6 and t = 1 gives 1.0, the size the popup then keeps.
    // BackOut peaks at about 1.10 near t = 0.58, so step 7 shows 0.6 + 0.44 = 1.04.
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        open.Call(t * kLength, scale(0.6f + 0.4f * ScreenArt::BackOut(t)));
    }
    animator->AddState(std::move(open));
    animator->AddTransition({"", PickUpChestAlert::kOpenTrigger, PickUpChestAlert::kOpenTrigger, {}, false});
    animator->AddTransition({PickUpChestAlert::kOpenTrigger, "Idle", "", {}, true});
}

// Runs a sample opening once the scene's first frame has passed.
class OpenSampleAfterStart : public engine::Component {
public:
    std::function<void()> open;
    void Update() override {
        // exchange empties the member before the call, so the action runs at most once even if
        // Update came again before the component is gone.
        if (open) std::exchange(open, nullptr)();
        engine::Destroy(this);
    }
};

}  // namespace

bool OpenScreenNamed(const char* value, std::string_view name) {
    // An unset variable arrives as null. An empty name is refused because it would match an empty
    // entry, as between two commas.
    if (value == nullptr || name.empty()) return false;
    std::string_view rest(value);
    while (!rest.empty()) {
        // At the last entry comma is npos, and substr then takes the rest whole. For "shop,reward"
        // and the name "reward", the first round compares "shop", five characters are dropped, and
        // the second round matches. Entries must match in full and spaces are not trimmed, so
        // "shop, reward" does not open "reward".
        const size_t comma = rest.find(',');
        if (rest.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

bool OpenScreenNamed(std::string_view name) { return OpenScreenNamed(std::getenv("DELVMAR_OPEN_SCREEN"), name); }

void OpenAfterStart(std::function<void()> open) {
    engine::GameObject::Create("OpenSample")->AddComponent<OpenSampleAfterStart>()->open = std::move(open);
}

WorldSettings WorldSettings::From(const nlohmann::ordered_json& game) {
    WorldSettings s;
    if (!game.is_object()) return s;
    // A key that is absent or not a string leaves the field's default as it is.
    const auto text = [&](const char* key, std::string& out) {
        if (auto it = game.find(key); it != game.end() && it->is_string()) out = it->get<std::string>();
    };
    text("legalHost", s.legalHost);
    text("supportEmail", s.supportEmail);
    if (auto it = game.find("socialPages"); it != game.end() && it->is_array()) {
        std::vector<std::string> pages;
        for (const auto& page : *it)
            if (page.is_string()) pages.push_back(page.get<std::string>());
        // The pages are taken as a pair or not at all. Entries that are not strings are dropped
        // before the count, so ["a", 5, "b"] is accepted while ["a"] leaves the default.
        if (pages.size() == 2) s.socialPages = std::move(pages);
    }
    return s;
}

WorldSettings& WorldSettings::Current() {
    // One instance lives for the whole run, made on first use. The screens read it while they are
    // built, so values belong in it before AddWorldScreens runs.
    static WorldSettings current;
    return current;
}

// Builds the popup from back to front, since later children are drawn over earlier ones: backdrop,
// board, glow, chest pictures, reward cards, buttons. goldCounter is the target of the flying
// coins and must exist already. The result holds the popup and its two movers.
RewardPopupParts BuildRewardPopup(ui::RectTransform* parent, engine::GameObject* goldCounter) {
    RewardPopupParts parts;
    auto* root = Panel("RewardPopup", parent, {1080, 1920}, {0, 0}, 0x000000B0u);
    ui::Stretch(root);
    // The popup's parts on a layer of their own, which the opening animation zooms in.
    auto* content = ui::CreateStretchedRect("Content", root->GetGameObject());
    auto* popup = root->GetGameObject()->AddComponent<PickUpChestAlert>();
    popup->alert = root->GetGameObject();
    auto* bar = Board("InnerBar", content, {860, 1160}, {0, 30}, "panel_bg");
    popup->innerBar = bar->GetGameObject();
    // The glow behind the reward, also behind the gold chest of the advert variant.
    Picture(content, "Rays", "screen_rays", {760, 760}, {0, 280});
    auto* top = Ribbon(content, "MoneyTopLabel", "REWARD", {640, 150}, {0, 610}, 60);
    // Ribbon returns its text, so the parent is taken: switching this field off hides the ribbon
    // along with the words.
    popup->moneyTopLabel = top->GetGameObject()->Parent();
    popup->chestImage = Picture(content, "ChestImage", "chest", popup->usualSize, {0, 280});
    popup->ChestImageAnim = popup->chestImage->GetGameObject();
    popup->ChestImageGold = Picture(content, "ChestImageGold", "screen_pack_big", popup->usualSize, {0, 280})->GetGameObject();
    auto* goldElement = ui::CreateRect("GoldElement", content, {500, 100}, {0, -60});
    Label(goldElement, "Count", "", {500, 100}, {0, 0}, 56);
    popup->goldElement = goldElement->GetGameObject();
    static const char* kIcons[] = {"screen_part_engine", "screen_part_bit", "screen_part_ladle", "screen_part_storage",
                                   "screen_pack_small"};
    for (size_t i = 0; i < popup->elementsInChest.size(); ++i) {
        // The four parts in a row, the gold centred below them.
        const bool gold = i == 4;
        // The parts stand 188 apart at x -282, -94, 94 and 282; with cards 176 wide that leaves
        // gaps of 12. The gold card at y -265 has its top at -170, 15 below the parts' lower edge
        // at -155.
        const float x = gold ? 0.0f : -282.0f + 188.0f * static_cast<float>(i);
        auto* element = Board("Element" + std::to_string(i), content, {176, 190}, {x, gold ? -265.0f : -60.0f}, "screen_card");
        // This is the one text in the card, which matters because FindTexts takes the first text
        // it finds under an element.
        Label(element, "Count", "", {170, 60}, {0, -58}, 32);
        Picture(element, "Icon", kIcons[i], {110, 110}, {0, 22});
        popup->elementsInChest[i] = element->GetGameObject();
    }
    auto catchBtn = MakeButton(content, "CatchButton", "CATCH", {440, 140}, {0, -455});
    popup->catchButton = catchBtn.button;
    // The pair of small buttons takes the same spot as the single catch button, so the two groups
    // are alternatives and would overlap if shown together.
    auto* small = ui::CreateRect("SmallButtons", content, {860, 140}, {0, -455});
    popup->smallBtnContainer = small->GetGameObject();
    auto smallCatch = MakeButton(small, "SmallCatch", "CATCH", {380, 140}, {-210, 0});
    auto smallAdv = MakeButton(small, "SmallAdv", "", {380, 140}, {210, 0}, kPurple);
    smallAdv.text->GetComponent<ui::RectTransform>()->SetAnchoredPosition({30, 4});
    Picture(smallAdv.rect, "AdMark", "screen_ad_badge", {64, 64}, {-140, 4});
    popup->smallCatchBtn = smallCatch.button;
    popup->smallCatchText = smallCatch.text;
    popup->smallAdvBtn = smallAdv.button;
    popup->goldCountInButton = smallAdv.text;
    auto* coinTemplate = MakeCoinTemplate(content);
    parts.chestCoins = MakeMover(content, "ChestCoins", coinTemplate, goldCounter, {0, 280});
    parts.packCoins = MakeMover(content, "PackCoins", coinTemplate, goldCounter, {0, 280});
    popup->chestMoveCoin = parts.chestCoins;
    popup->packMoveCoin = parts.packCoins;
    const auto chestSprite = GameSprite("chest"), rouletteSprite = GameSprite("roulette_chest");
    popup->smallChestSprite = popup->mediumChestSprite = popup->bigChestSprite = chestSprite;
    popup->detailChestSprite = GameSprite("screen_part_chest");
    popup->adsChestSprite = popup->rouletteRandomDetailSprite = rouletteSprite;
    popup->smallPackSprite = GameSprite("screen_pack_small");
    popup->mediumPackSprite = popup->rouletteGoldSprite = GameSprite("screen_pack_medium");
    popup->bigPackSprite = GameSprite("screen_pack_big");
    AddPopupOpenAnimator(root->GetGameObject());
    // The component was added before its parts were set, so the lookup has to run again now. It
    // needs the animator, the five elements and goldElement in place, hence its position after
    // them.
    popup->FindTexts();
    popup->ClearAll();
    root->GetGameObject()->SetActive(false);
    parts.popup = popup;
    return parts;
}

ResAlert* BuildResAlert(ui::RectTransform* parent) {
    auto* root = Board("ResAlert", parent, {760, 640}, {0, 200}, "panel_bg");
    auto* alert = root->GetGameObject()->AddComponent<ResAlert>();
    alert->alert = root->GetGameObject();
    Ribbon(root, "Title", "NEW RESOURCE", {620, 140}, {0, 310}, 50);
    Picture(root, "Rays", "screen_rays", {420, 420}, {0, 70});
    alert->resImage = Picture(root, "ResImage", "res_0", {220, 220}, {0, 70});
    alert->resName = Label(root, "ResName", "", {680, 80}, {0, -110}, 52);
    auto storage = MakeButton(root, "ToStorage", "OK", {320, 120}, {0, -230});
    // The alert component sits on the object that gets hidden, so the handler looks at self before
    // using it and at the alert again after the storage call.
    const engine::Ref<ResAlert> self(alert);
    storage.button->onClick.AddListener([self] {
        if (!self) return;
        self->PressStorageButton();
        if (self->alert) self->alert->SetActive(false);
    });
    root->GetGameObject()->SetActive(false);
    return alert;
}

// Hands the text to the storage as one of its gold displays and fills it at once from the current
// money. The StorageController object must be in the scene by now; if it is not, the text keeps
// what it had, "0" in a new MoneyPill.
void ShowMoneyIn(MoneyText where, ui::Text* text) {
    if (text == nullptr) return;
    auto* object = engine::GameObject::Find("StorageController");
    auto* storage = object != nullptr ? object->GetComponent<StorageController>() : nullptr;
    if (storage == nullptr) return;
    engine::Ref<ui::Text>* field = nullptr;
    switch (where) {
        case MoneyText::Garage: field = &storage->goldTextInGarage; break;
        case MoneyText::DonateShop: field = &storage->goldTextInDonateShop; break;
        case MoneyText::Alert: field = &storage->goldTextInAlert; break;
        case MoneyText::BeamTopBar: field = &storage->goldTextInBeamTopBar; break;
    }
    *field = engine::Ref<ui::Text>(text);
    text->SetText(DrillFormatter::MoneyKFormatter(storage->money));
}

// Builds in order of need: the gold counter before the reward popup that aims at it, the shop
// component before the widgets stored in its fields, the reward popup before the shop is given it.
// The shop screen is hidden at the end, while the Shop object itself stays active.
WorldScreens BuildWorldScreens(const WorldSettings& settings) {
    WorldScreens screens;
    ui::Canvas* canvas = ui::CreateCanvas("WorldCanvas", {1080, 1920}, 0.0f, CanvasOrder::kWindows);
    auto* root = canvas->GetComponent<ui::RectTransform>();

    // The gold counter the coins fly to: the top bar's gold.
    auto* goldCounter = ui::CreateRect("GoldCounter", root, {80, 80}, {-40, 860});

    auto* screen = Panel("ShopScreen", root, {1080, 1920}, {0, 0}, 0x2A1C14FFu);
    ui::Stretch(screen);
    screens.shopScreen = screen->GetGameObject();
    // The shop lives on an object of its own: the screen is hidden, the shop's work is not.
    // At the top level under its name, so the scene's stand-in shop sees it is there.
    auto* shop = engine::GameObject::Create("Shop")->AddComponent<Shop>();
    shop->legalHost = settings.legalHost;
    screens.shop = shop;
    Ribbon(screen, "Title", "SHOP", {560, 150}, {0, 830}, 68);
    // The shop covers the top bar: its own balance, where the player decides.
    ShowMoneyIn(MoneyText::DonateShop, MoneyPill(screen, "Money", {-400, 830}));

    auto* close = CloseButton(screen, {460, 830});
    close->GetGameObject()->SetName("GoToMine");
    shop->goToMineButton = close;
    // The handlers for closing and opening share this reference, which lets them do nothing once
    // the screen is destroyed.
    const engine::Ref<engine::GameObject> shopGo(screens.shopScreen);
    close->onClick.AddListener([shopGo] { engine::SetActiveIfAlive(shopGo, false); });

    // Boosters: the ladle booster and the roulette chest.
    auto* boost = Board("LadleBoost", screen, {500, 380}, {-262, 555}, "screen_card");
    Picture(boost, "Icon", "screen_ladle_boost", {150, 150}, {0, 90});
    auto boostBtn = MakeButton(boost, "Button", "x2 LADLE", {390, 110}, {0, -60});
    // The pulse changes the scale of the object that carries the animator, so it goes on the
    // button itself and leaves the card around it still.
    AddBoostButtonAnimator(boostBtn.rect->GetGameObject());
    shop->ladleBoostButton = boostBtn.button;
    auto* adsMark = Picture(boost, "AdsLabel", "screen_ad_badge", {76, 76}, {190, 140});
    shop->adsLabel = adsMark->GetGameObject();
    shop->ladleBoostProgress = ProgressBar(boost, "Progress", {390, 32}, {0, -148});

    auto* chest = Board("RouletteChest", screen, {500, 380}, {262, 555}, "screen_card");
    Picture(chest, "Icon", "roulette_chest", {170, 170}, {0, 90});
    // The caption starts empty because the shop is given this text as cdTextInAdsChest.
    auto rouletteBtn = MakeButton(chest, "Button", "", {390, 110}, {0, -60}, kGold);
    shop->rouletteBtn = rouletteBtn.button;
    shop->cdTextInAdsChest = rouletteBtn.text;
    auto* badge = Picture(chest, "Badge", "screen_badge", {64, 64}, {200, 150});
    shop->chestNotification = badge->GetGameObject();

    // Gold packs.
    const char* packs[] = {"SmallPack", "MediumPack", "BigPack"};
    const char* packArt[] = {"screen_pack_small", "screen_pack_medium", "screen_pack_big"};
    for (int i = 0; i < 3; ++i) {
        // x is -350, 0 and 350; cards 330 wide leave 20 between them.
        const float x = -350.0f + 350.0f * static_cast<float>(i);
        auto* card = Board(packs[i], screen, {330, 430}, {x, 130}, "screen_card");
        Picture(card, "Icon", packArt[i], {200, 200}, {0, 95});
        auto* count = Label(card, "Count", "", {300, 70}, {0, -40}, 46);
        auto buy = MakeButton(card, "Buy", "", {270, 100}, {0, -145});
        // The shop has a second count and price field for each pack. They get inactive labels of
        // size 1, so they point at real texts without showing anything.
        auto* hidden = Label(card, "Count2", "", {1, 1}, {0, 0}, 1);
        auto* hiddenPrice = Label(card, "Price2", "", {1, 1}, {0, 0}, 1);
        hidden->GetGameObject()->SetActive(false);
        hiddenPrice->GetGameObject()->SetActive(false);
        const engine::Ref<Shop> s(shop);
        // i ties the card to its shop fields and its purchase call, so a change to the order of
        // packs must be made here too.
        if (i == 0) {
            shop->smallPackCountText = count, shop->smallPackCountText2 = hidden;
            shop->smallPackPriceText = buy.text, shop->smallPackPriceText2 = hiddenPrice;
            buy.button->onClick.AddListener([s] { if (s) s->BuyGoldPack1(); });
        } else if (i == 1) {
            shop->mediumPackCountText = count, shop->mediumPackCountText2 = hidden;
            shop->mediumPackPriceText = buy.text, shop->mediumPackPriceText2 = hiddenPrice;
            buy.button->onClick.AddListener([s] { if (s) s->BuyGoldPack2(); });
        } else {
            shop->bigPackCountText = count, shop->bigPackCountText2 = hidden;
            shop->bigPackPriceText = buy.text, shop->bigPackPriceText2 = hiddenPrice;
            buy.button->onClick.AddListener([s] { if (s) s->BuyGoldPack3(); });
        }
    }

    // The part chest: the levels it adds to each part, by the part's picture.
    auto* parts = Board("PartChest", screen, {1030, 340}, {0, -280}, "screen_card");
    Picture(parts, "Icon", "screen_part_chest", {230, 230}, {-370, 0});
    const char* partNames[] = {"Engine", "Boer", "Ladles", "Storage"};
    const char* partArt[] = {"screen_part_engine", "screen_part_bit", "screen_part_ladle", "screen_part_storage"};
    for (int i = 0; i < 4; ++i) {
        // The icons and labels stand at x -160, 10, 180 and 350, one label width of 170 apart, to
        // the right of the chest picture, which ends at -255.
        const float x = -160.0f + 170.0f * static_cast<float>(i);
        Picture(parts, std::string(partNames[i]) + "Icon", partArt[i], {96, 96}, {x, 90});
        auto* t = Label(parts, partNames[i], "", {170, 50}, {x, 20}, 32);
        if (i == 0) shop->engineLvlBoost = t;
        if (i == 1) shop->boerLvlBoost = t;
        if (i == 2) shop->ladlesLvlBoost = t;
        if (i == 3) shop->storageLvlBoost = t;
    }
    auto partBuy = MakeButton(parts, "Buy", "", {320, 100}, {95, -95});
    shop->detailPackPriceText = partBuy.text;
    {
        const engine::Ref<Shop> s(shop);
        partBuy.button->onClick.AddListener([s] { if (s) s->BuyDetailChest(); });
    }

    // The monthly subscription.
    auto* sub = Board("Subscription", screen, {1030, 220}, {0, -580}, "screen_card");
    Picture(sub, "Icon", "screen_subscription", {150, 150}, {-410, 0});
    shop->subscribeStateText = Label(sub, "State", "", {340, 70}, {-160, 0}, 40);
    auto subBuy = MakeButton(sub, "Buy", "", {420, 110}, {250, 0}, kBlue, 36);
    shop->subscribeText = subBuy.text;
    shop->subscribeBuyButton = subBuy.rect->GetGameObject();

    // Restore and legal links.
    auto restore = MakeButton(screen, "Restore", "RESTORE", {310, 90}, {-340, -750}, kBrown, 30);
    auto terms = MakeButton(screen, "Terms", "TERMS", {310, 90}, {0, -750}, kBrown, 30);
    auto privacy = MakeButton(screen, "Privacy", "PRIVACY", {310, 90}, {340, -750}, kBrown, 30);
    {
        const engine::Ref<Shop> s(shop);
        subBuy.button->onClick.AddListener([s] { if (s) s->Subscribe(); });
        restore.button->onClick.AddListener([s] { if (s) s->RestorePurchase(); });
        terms.button->onClick.AddListener([s] { if (s) s->TermsOfUse(); });
        privacy.button->onClick.AddListener([s] { if (s) s->PrivacyPolicy(); });
        boostBtn.button->onClick.AddListener([s] { if (s) s->LadlesBoost(); });
        rouletteBtn.button->onClick.AddListener([s] { if (s) s->RouletteChest(); });
    }
    // Made last, so it covers the rest of the shop. Its Panel image still takes presses, which
    // keeps the buttons below it out of reach while it is active.
    auto* loader = Panel("SaleLoader", screen, {1080, 1920}, {0, 0}, 0x00000090u);
    ui::Stretch(loader);
    Label(loader, "Text", "...", {400, 100}, {0, 0}, 72);
    loader->GetGameObject()->SetActive(false);
    shop->saleLoader = loader->GetGameObject();

    // The opener of the shop (the mine screen's shop button).
    auto open = MakeButton(root, "GoToShop", "SHOP", {200, 100}, {420, -860}, kGold, 40);
    shop->goToShopButton = open.button;
    open.button->onClick.AddListener([shopGo] { engine::SetActiveIfAlive(shopGo, true); });

    // The popups over every window: a reward bought in the shop shows over the shop.
    auto* popups = ui::CreateCanvas("WorldPopups", {1080, 1920}, 0.0f, CanvasOrder::kPopups)->GetComponent<ui::RectTransform>();
    screens.reward = BuildRewardPopup(popups, goldCounter->GetGameObject());
    shop->pickUpChestAlert = screens.reward.popup;
    screens.resAlert = BuildResAlert(popups);
    const SettingsScreenParts settingsParts = BuildSettingsScreen(root, settings);
    screens.settings = settingsParts.settings;
    screens.settingsScreen = settingsParts.screen;
    auto openSettings = MakeButton(root, "GoToSettings", "SETTINGS", {260, 100}, {-400, -860}, kBrown, 36);
    const engine::Ref<engine::GameObject> settingsGo(screens.settingsScreen);
    openSettings.button->onClick.AddListener([settingsGo] { engine::SetActiveIfAlive(settingsGo, true); });
    screen->GetGameObject()->SetActive(false);
    return screens;
}

namespace {

// A settings row: its picture, its name and a switch (the off track, the on face as its mark).
ui::Toggle* Switch(ui::RectTransform* parent, const std::string& name, const std::string& text, const char* icon, float y) {
    auto* row = ui::CreateRect(name, parent, {900, 130}, {0, y});
    Picture(row, "Icon", icon, {110, 110}, {-385, 0});
    Label(row, "Text", text, {520, 100}, {-60, 0}, 48, ui::TextAnchor::MiddleLeft);
    auto* box = ui::CreateRect("Box", row, {200, 100}, {340, 0});
    ui::AddImage(box)->sprite = GameSprite("screen_toggle_off");
    auto* toggle = box->GetGameObject()->AddComponent<ui::Toggle>();
    // The on face covers the off track fully. As the toggle's graphic it is shown just while the
    // switch is on, so the track appears when it is off.
    auto* mark = ui::AddImage(ui::CreateStretchedRect("Check", box->GetGameObject()));
    mark->sprite = GameSprite("screen_toggle_on");
    mark->raycastTarget = false;
    toggle->graphic = mark;
    // Starts on without calling listeners, so building the row changes no setting.
    toggle->SetIsOnWithoutNotify(true);
    return toggle;
}

}  // namespace

// Builds the settings window and the GameSettings component behind it. The bar's parts are laid
// out from its centre at full height, then tied to its top edge, and at the end the bar shrinks to
// MenuOfflineSize. A part added to the bar must come before the step that ties them, or it will
// hang from the centre.
SettingsScreenParts BuildSettingsScreen(ui::RectTransform* parent, const WorldSettings& settings) {
    auto* screen = Panel("SettingsScreen", parent, {1080, 1920}, {0, 0}, 0x000000B0u);
    ui::Stretch(screen);
    // The bar hangs from its top: offline it loses the strip at its bottom, the rest stays put.
    constexpr float kBarHeight = 1300, kBarTop = 690;
    auto* bar = Board("SettingsBar", screen, {1000, kBarHeight}, {0, kBarTop}, "panel_bg");
    // With the pivot at the top, the bar runs from y 690 down to -610 at full height, and a
    // smaller size takes from the bottom.
    bar->SetPivot({0.5f, 1.0f});
    // The component sits on an object that stays active: its start runs at the scene's start.
    auto* game = engine::GameObject::Create("GameSettings", parent->GetGameObject())->AddComponent<GameSettings>();
    game->settingsBar = bar;
    game->supportEmail = settings.supportEmail;
    game->VKURL = settings.socialPages.size() > 0 ? settings.socialPages[0] : std::string();
    game->FBURL = settings.socialPages.size() > 1 ? settings.socialPages[1] : std::string();
    Ribbon(bar, "Title", "SETTINGS", {620, 150}, {0, 650}, 60);
    auto* close = CloseButton(bar, {440, 600});
    const engine::Ref<engine::GameObject> screenGo(screen->GetGameObject());
    close->onClick.AddListener([screenGo] { engine::SetActiveIfAlive(screenGo, false); });
    game->vibroToggle = Switch(bar, "Vibration", "VIBRATION", "screen_icon_vibration", 430);
    game->soundToggle = Switch(bar, "Sound", "SOUND", "screen_icon_sound", 280);
    game->musicToggle = Switch(bar, "Music", "MUSIC", "screen_icon_music", 130);
    const auto linkButton = [&](const std::string& name, const std::string& text, const char* icon, float x) {
        auto button = MakeButton(bar, name, text, {290, 110}, {x, -40}, kBlue, 32);
        button.text->GetComponent<ui::RectTransform>()->SetAnchoredPosition({30, 4});
        Picture(button.rect, "Icon", icon, {76, 76}, {-100, 4});
        return button;
    };
    auto mail = linkButton("Support", "SUPPORT", "screen_icon_mail", -310);
    auto vk = linkButton("Social1", "SOCIAL 1", "screen_icon_social", 0);
    auto fb = linkButton("Social2", "SOCIAL 2", "screen_icon_social", 310);
    const engine::Ref<GameSettings> self(game);
    mail.button->onClick.AddListener([self] { if (self) self->GoToSite(); });
    vk.button->onClick.AddListener([self] { if (self) self->GoToVk(); });
    fb.button->onClick.AddListener([self] { if (self) self->GoToFB(); });

    auto* strip = Board("OurGames", bar, {920, 400}, {0, -370}, "screen_card");
    Label(strip, "Title", "OUR GAMES", {600, 60}, {0, 155}, 40);
    auto* content = ui::CreateRect("Entries", strip, {880, 290}, {0, -30});
    auto* layout = content->GetGameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    layout->spacing = 20;
    layout->childAlignment = ui::TextAnchor::MiddleCenter;
    // The layout just places the entries and keeps their own size: four entries of 200 with three
    // gaps of 20 take 860 of the 880 available.
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    game->ourGames = strip->GetGameObject();
    game->scrollView = content;
    // The template sits in the strip and not in Entries, and is inactive, so the layout does not
    // count it as an entry.
    auto* entryRect = ui::CreateRect("OurGameElement", strip, {200, 270}, {0, 0});
    auto* entry = entryRect->GetGameObject()->AddComponent<OurGameElement>();
    Board("Frame", entryRect, {196, 196}, {0, 36}, "screen_game_frame")->GetComponent<ui::Image>()->raycastTarget = false;
    entry->image = Picture(entryRect, "Icon", "panel_bg", {164, 164}, {0, 36});
    entry->gameName = Label(entryRect, "Name", "", {200, 60}, {0, -100}, 28);
    entry->goToGame = ui::AddButton(entryRect);
    entryRect->GetGameObject()->SetActive(false);
    game->ourGameElement = entry;
    // Hidden until it has an entry to show: a list that never loads leaves no empty box.
    strip->GetGameObject()->SetActive(false);
    // The bar's parts were placed from its centre; they keep their place from its top.
    for (auto* child : bar->GetGameObject()->Children()) {
        // Half the bar's height comes off y: the title goes from 650 to 0, the close button from
        // 600 to -50 and the link buttons from -40 to -690. They stay where they were on the
        // screen, whatever height the bar is given next.
        auto* rect = child->GetComponent<ui::RectTransform>();
        if (rect == nullptr) continue;
        rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        rect->SetAnchoredPosition(rect->AnchoredPosition() - Vector2{0, kBarHeight / 2});
    }
    bar->SetSizeDelta(game->MenuOfflineSize);
    screen->GetGameObject()->SetActive(false);
    return {game, screen->GetGameObject()};
}

// Restyles a win window in place, with Title, Amount and WinButton looked up among its direct
// children and skipped when absent. It adds a glow and a gold picture on every call, so it is for
// a single call per window.
void DressRouletteWin(engine::GameObject* win) {
    if (win == nullptr) return;
    const auto child = [win](const std::string& name) -> ui::RectTransform* {
        for (auto* c : win->Children())
            if (c->Name() == name) return c->GetComponent<ui::RectTransform>();
        return nullptr;
    };
    const auto dress = [](ui::RectTransform* rect, const std::string& sprite) {
        if (rect == nullptr) return;
        if (auto* image = rect->GetComponent<ui::Image>()) {
            image->sprite = GameSprite(sprite);
            image->type = ui::Image::Type::Sliced;
            image->color = engine::Color{1, 1, 1, 1};
        }
    };
    auto* board = win->GetComponent<ui::RectTransform>();
    dress(board, "panel_bg");
    ui::RectTransform *title = child("Title"), *amount = child("Amount"), *button = child("WinButton");
    if (title != nullptr) {
        auto* ribbon = Board("Ribbon", board, {640, 150}, {0, 350}, "screen_ribbon");
        ribbon->GetComponent<ui::Image>()->raycastTarget = false;
        // The title keeps its object and text and just moves under the ribbon; its position and
        // size are then counted from the ribbon.
        title->GetGameObject()->SetParent(ribbon->GetGameObject(), false);
        title->SetAnchoredPosition({0, 6});
        title->SetSizeDelta({560, 150});
    }
    // The glow and the gold go under the amount.
    Picture(board, "Rays", "screen_rays", {520, 520}, {0, 110})->GetGameObject()->SetSiblingIndex(0);
    // Children are drawn in index order: the glow at 0, the gold at 1 over it, then the title,
    // amount and button.
    Picture(board, "Gold", "screen_pack_medium", {260, 260}, {0, 120})->GetGameObject()->SetSiblingIndex(1);
    if (amount != nullptr) amount->SetAnchoredPosition({0, -70});
    if (button != nullptr) {
        dress(button, kGreen);
        button->SetAnchoredPosition({0, -220});
    }
}

WorldScreens AddWorldScreens() {
    WorldScreens screens = BuildWorldScreens(WorldSettings::Current());
    // The economy's popups: rewards of chests and packs, newly studied resources.
    if (auto* storageObject = engine::GameObject::Find("StorageController")) {
        // The storage is given both popups here; if no StorageController is found, the screens are
        // built all the same.
        if (auto* storage = storageObject->GetComponent<StorageController>()) {
            storage->pickUpChestAlert = screens.reward.popup;
            storage->unlockResAlert = screens.resAlert;
        }
    }
    if (OpenScreenNamed("shop") && screens.shopScreen != nullptr)
        screens.shopScreen->SetActive(true);
    if (OpenScreenNamed("settings") && screens.settingsScreen != nullptr)
        screens.settingsScreen->SetActive(true);
    // A sample of the reward popup: a gold pack as bought.
    if (OpenScreenNamed("reward") && screens.reward.popup != nullptr)
        screens.reward.popup->OpenChestWithGold(ChestType::GoldPackMedium, false, "14.4k", [] {}, [] {}, "");
    // The part chest as bought: two levels of each part.
    if (OpenScreenNamed("partchest") && screens.reward.popup != nullptr) {
        // The call runs in a later Update, so the popup is held by a checked reference and not by
        // the raw pointer.
        const engine::Ref<PickUpChestAlert> popup(screens.reward.popup);
        OpenAfterStart([popup] {
            if (popup) popup->OpenChestWithFullDetails({2, 2, 2, 2}, [] {});
        });
    }
    // A newly unlocked resource, as the storage announces it.
    if (OpenScreenNamed("newres") && screens.resAlert != nullptr)
        screens.resAlert->ShowResAlert(
            GameSprite("res_2"), DelvmarLocalizator::GetLocalizationString("RES_IRON", Modificator::ToUpper));
    return screens;
}

}  // namespace Korvel::Delvmar
