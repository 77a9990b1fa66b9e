#include "game/world/screens/WorldScreens.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <utility>

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DelvmarLocalizator.h"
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

engine::Color Hex(uint32_t rgba) { return ColorUtils::FromHex(rgba); }

ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

ui::RectTransform* Panel(const std::string& name, ui::RectTransform* parent, Vector2 size, Vector2 at, uint32_t color) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::AddImage(rect, Hex(color));
    return rect;
}

ui::Text* Label(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size, Vector2 at,
                int fontSize, ui::TextAnchor anchor = ui::TextAnchor::MiddleCenter) {
    auto* label = ui::CreateRect(name, parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = anchor;
    label->raycastTarget = false;
    return label;
}

ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, Vector2 size, Vector2 at) {
    auto* image = ui::AddImage(ui::CreateRect(name, parent, size, at));
    image->sprite = GameSprite(sprite);
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

struct LabelledButton {
    ui::Button* button;
    ui::Text* text;
    ui::RectTransform* rect;
};

LabelledButton MakeButton(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size,
                          Vector2 at, uint32_t color = 0x3FA34DFFu, int fontSize = 40) {
    auto* rect = Panel(name, parent, size, at, color);
    auto* button = ui::AddButton(rect);
    auto* label = Label(rect, "Text", text, size, {0, 0}, fontSize);
    return {button, label, rect};
}

engine::GameObject* MakeCoinTemplate(ui::RectTransform* parent) {
    auto* coin = Picture(parent, "CoinTemplate", "icon_gold", {64, 64}, {0, 0})->GetGameObject();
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
        return [s](render2d::Animator& a) { a.GetGameObject()->SetLocalScale({s, s, 1.0f}); };
    };
    animator->AddState(render2d::AnimationClip("Idle", 0.0f)).Call(0.0f, scale(1.0f));
    render2d::AnimationClip pulse("Active", kPulse, true);
    for (int i = 0; i < kSteps; ++i) {
        const float phase = static_cast<float>(i) / kSteps;
        pulse.Call(phase * kPulse, scale(1.0f + kGrow * std::sin(phase * 2.0f * std::numbers::pi_v<float>)));
    }
    animator->AddState(std::move(pulse));
    animator->AddTransition({"Idle", "Active", "", {{Shop::kBoostActiveParameter, true}}, false});
    animator->AddTransition({"Active", "Idle", "", {{Shop::kBoostActiveParameter, false}}, false});
}

// Runs a sample opening once the scene's first frame has passed, when the garage has set the
// part levels and their cap.
class OpenSampleAfterStart : public engine::Component {
public:
    Block<> open;
    void Update() override {
        if (open) std::exchange(open, nullptr)();
        engine::Destroy(this);
    }
};

void OpenAfterStart(Block<> open) {
    engine::GameObject::Create("OpenSample")->AddComponent<OpenSampleAfterStart>()->open = std::move(open);
}

}  // namespace

WorldSettings WorldSettings::From(const nlohmann::ordered_json& game) {
    WorldSettings s;
    if (!game.is_object()) return s;
    const auto text = [&](const char* key, std::string& out) {
        if (auto it = game.find(key); it != game.end() && it->is_string()) out = it->get<std::string>();
    };
    text("legalHost", s.legalHost);
    text("supportEmail", s.supportEmail);
    if (auto it = game.find("socialPages"); it != game.end() && it->is_array()) {
        std::vector<std::string> pages;
        for (const auto& page : *it)
            if (page.is_string()) pages.push_back(page.get<std::string>());
        if (pages.size() == 2) s.socialPages = std::move(pages);
    }
    return s;
}

WorldSettings& WorldSettings::Current() {
    static WorldSettings current;
    return current;
}

RewardPopupParts BuildRewardPopup(ui::RectTransform* parent, engine::GameObject* goldCounter) {
    RewardPopupParts parts;
    auto* root = Panel("RewardPopup", parent, {1080, 1920}, {0, 0}, 0x000000B0u);
    ui::Stretch(root);
    auto* popup = root->GetGameObject()->AddComponent<PickUpChestAlert>();
    popup->alert = root->GetGameObject();
    auto* bar = Panel("InnerBar", root, {860, 1100}, {0, 40}, 0x5B3A24FFu);
    popup->innerBar = bar->GetGameObject();
    auto* top = Label(root, "MoneyTopLabel", "REWARD", {800, 90}, {0, 520}, 60);
    popup->moneyTopLabel = top->GetGameObject();
    popup->chestImage = Picture(root, "ChestImage", "chest", popup->usualSize, {0, 240});
    popup->ChestImageAnim = popup->chestImage->GetGameObject();
    popup->ChestImageGold = Picture(root, "ChestImageGold", "chest", popup->usualSize, {0, 240})->GetGameObject();
    auto* goldElement = ui::CreateRect("GoldElement", root, {500, 100}, {0, -20});
    Label(goldElement, "Count", "", {500, 100}, {0, 0}, 56);
    popup->goldElement = goldElement->GetGameObject();
    static const char* kIcons[] = {"icon_battery", "icon_battery", "icon_battery", "icon_battery", "icon_gold"};
    for (size_t i = 0; i < popup->elementsInChest.size(); ++i) {
        // The four parts in a row, the gold centred below them.
        const bool gold = i == 4;
        const float x = gold ? 0.0f : -240.0f + 160.0f * static_cast<float>(i);
        auto* element = ui::CreateRect("Element" + std::to_string(i), root, {150, 190}, {x, gold ? -200.0f : -20.0f});
        Label(element, "Count", "", {150, 60}, {0, -70}, 30);
        Picture(element, "Icon", kIcons[i], {110, 110}, {0, 20});
        popup->elementsInChest[i] = element->GetGameObject();
    }
    auto catchBtn = MakeButton(root, "CatchButton", "CATCH", {420, 130}, {0, -380});
    popup->catchButton = catchBtn.button;
    auto* small = ui::CreateRect("SmallButtons", root, {860, 140}, {0, -380});
    popup->smallBtnContainer = small->GetGameObject();
    auto smallCatch = MakeButton(small, "SmallCatch", "CATCH", {380, 130}, {-210, 0});
    auto smallAdv = MakeButton(small, "SmallAdv", "", {380, 130}, {210, 0}, 0xE0A020FFu);
    popup->smallCatchBtn = smallCatch.button;
    popup->smallCatchText = smallCatch.text;
    popup->smallAdvBtn = smallAdv.button;
    popup->goldCountInButton = smallAdv.text;
    auto* coinTemplate = MakeCoinTemplate(root);
    parts.chestCoins = MakeMover(root, "ChestCoins", coinTemplate, goldCounter, {0, 240});
    parts.packCoins = MakeMover(root, "PackCoins", coinTemplate, goldCounter, {0, 240});
    popup->chestMoveCoin = parts.chestCoins;
    popup->packMoveCoin = parts.packCoins;
    const auto chestSprite = GameSprite("chest"), goldSprite = GameSprite("icon_gold");
    popup->smallChestSprite = popup->mediumChestSprite = popup->bigChestSprite = chestSprite;
    popup->detailChestSprite = popup->adsChestSprite = popup->rouletteRandomDetailSprite = chestSprite;
    popup->smallPackSprite = popup->mediumPackSprite = popup->bigPackSprite = popup->rouletteGoldSprite = goldSprite;
    popup->FindTexts();
    popup->ClearAll();
    root->GetGameObject()->SetActive(false);
    parts.popup = popup;
    return parts;
}

ResAlert* BuildResAlert(ui::RectTransform* parent) {
    auto* root = Panel("ResAlert", parent, {700, 600}, {0, 200}, 0x5B3A24FFu);
    auto* alert = root->GetGameObject()->AddComponent<ResAlert>();
    alert->alert = root->GetGameObject();
    alert->resImage = Picture(root, "ResImage", "res_0", {220, 220}, {0, 80});
    alert->resName = Label(root, "ResName", "", {640, 80}, {0, -90}, 48);
    auto storage = MakeButton(root, "ToStorage", "OK", {300, 110}, {0, -220});
    const engine::Ref<ResAlert> self(alert);
    storage.button->onClick.AddListener([self] {
        if (!self) return;
        self->PressStorageButton();
        if (self->alert) self->alert->SetActive(false);
    });
    root->GetGameObject()->SetActive(false);
    return alert;
}

WorldScreens BuildWorldScreens(const WorldSettings& settings) {
    WorldScreens screens;
    ui::Canvas* canvas = ui::CreateCanvas("WorldCanvas", {1080, 1920}, 0.0f, 10);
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
    Label(screen, "Title", "SHOP", {600, 100}, {0, 820}, 72);

    auto close = MakeButton(screen, "GoToMine", "X", {110, 110}, {450, 820}, 0xB03A2EFFu, 56);
    shop->goToMineButton = close.button;
    auto* shopGo = screens.shopScreen;
    close.button->onClick.AddListener([shopGo] { shopGo->SetActive(false); });

    // Boosters: the ladle booster and the roulette chest.
    auto* boost = Panel("LadleBoost", screen, {480, 360}, {-260, 560}, 0x5B3A24FFu);
    Picture(boost, "Icon", "icon_battery", {120, 120}, {0, 80});
    auto boostBtn = MakeButton(boost, "Button", "x2 LADLE", {380, 100}, {0, -60});
    AddBoostButtonAnimator(boostBtn.rect->GetGameObject());
    shop->ladleBoostButton = boostBtn.button;
    auto* adsMark = Label(boost, "AdsLabel", "AD", {80, 60}, {180, 150}, 34);
    shop->adsLabel = adsMark->GetGameObject();
    auto* sliderRect = Panel("Progress", boost, {380, 26}, {0, -145}, 0x1C1410FFu);
    shop->ladleBoostProgress = sliderRect->GetGameObject()->AddComponent<ui::Slider>();

    auto* chest = Panel("RouletteChest", screen, {480, 360}, {260, 560}, 0x5B3A24FFu);
    Picture(chest, "Icon", "chest", {140, 140}, {0, 80});
    auto rouletteBtn = MakeButton(chest, "Button", "", {380, 100}, {0, -60}, 0xE0A020FFu);
    shop->rouletteBtn = rouletteBtn.button;
    shop->cdTextInAdsChest = rouletteBtn.text;
    auto* badge = Panel("Badge", chest, {50, 50}, {190, 150}, 0xD03030FFu);
    shop->chestNotification = badge->GetGameObject();

    // Gold packs.
    const char* packs[] = {"SmallPack", "MediumPack", "BigPack"};
    for (int i = 0; i < 3; ++i) {
        const float x = -340.0f + 340.0f * static_cast<float>(i);
        auto* card = Panel(packs[i], screen, {320, 420}, {x, 120}, 0x5B3A24FFu);
        Picture(card, "Icon", "icon_gold", {130 + 20.0f * static_cast<float>(i), 130 + 20.0f * static_cast<float>(i)}, {0, 90});
        auto* count = Label(card, "Count", "", {300, 70}, {0, -40}, 44);
        auto buy = MakeButton(card, "Buy", "", {260, 90}, {0, -150});
        auto* hidden = Label(card, "Count2", "", {1, 1}, {0, 0}, 1);
        auto* hiddenPrice = Label(card, "Price2", "", {1, 1}, {0, 0}, 1);
        hidden->GetGameObject()->SetActive(false);
        hiddenPrice->GetGameObject()->SetActive(false);
        const engine::Ref<Shop> s(shop);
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

    // The part chest.
    auto* parts = Panel("PartChest", screen, {1000, 330}, {0, -290}, 0x5B3A24FFu);
    Picture(parts, "Icon", "chest", {180, 180}, {-380, 20});
    const char* partNames[] = {"Engine", "Boer", "Ladles", "Storage"};
    for (int i = 0; i < 4; ++i) {
        auto* t = Label(parts, partNames[i], "", {300, 56}, {-90 + 300.0f * static_cast<float>(i % 2), 100 - 70.0f * static_cast<float>(i / 2)}, 36);
        if (i == 0) shop->engineLvlBoost = t;
        if (i == 1) shop->boerLvlBoost = t;
        if (i == 2) shop->ladlesLvlBoost = t;
        if (i == 3) shop->storageLvlBoost = t;
    }
    auto partBuy = MakeButton(parts, "Buy", "", {300, 90}, {60, -100});
    shop->detailPackPriceText = partBuy.text;
    {
        const engine::Ref<Shop> s(shop);
        partBuy.button->onClick.AddListener([s] { if (s) s->BuyDetailChest(); });
    }

    // The monthly subscription.
    auto* sub = Panel("Subscription", screen, {1000, 220}, {0, -590}, 0x5B3A24FFu);
    shop->subscribeStateText = Label(sub, "State", "", {460, 70}, {-230, 50}, 40);
    auto subBuy = MakeButton(sub, "Buy", "", {420, 100}, {240, 0}, 0x3F7BC0FFu, 36);
    shop->subscribeText = subBuy.text;

    // Restore and legal links.
    auto restore = MakeButton(screen, "Restore", "RESTORE", {300, 80}, {-330, -735}, 0x6E4529FFu, 30);
    auto terms = MakeButton(screen, "Terms", "TERMS", {300, 80}, {0, -735}, 0x6E4529FFu, 30);
    auto privacy = MakeButton(screen, "Privacy", "PRIVACY", {300, 80}, {330, -735}, 0x6E4529FFu, 30);
    {
        const engine::Ref<Shop> s(shop);
        subBuy.button->onClick.AddListener([s] { if (s) s->Subscribe(); });
        restore.button->onClick.AddListener([s] { if (s) s->RestorePurchase(); });
        terms.button->onClick.AddListener([s] { if (s) s->TermsOfUse(); });
        privacy.button->onClick.AddListener([s] { if (s) s->PrivacyPolicy(); });
        boostBtn.button->onClick.AddListener([s] { if (s) s->LadlesBoost(); });
        rouletteBtn.button->onClick.AddListener([s] { if (s) s->RouletteChest(); });
    }
    auto* loader = Panel("SaleLoader", screen, {1080, 1920}, {0, 0}, 0x00000090u);
    ui::Stretch(loader);
    Label(loader, "Text", "...", {400, 100}, {0, 0}, 72);
    loader->GetGameObject()->SetActive(false);
    shop->saleLoader = loader->GetGameObject();

    // The opener of the shop (the mine screen's shop button).
    auto open = MakeButton(root, "GoToShop", "SHOP", {200, 100}, {420, -860}, 0xE0A020FFu, 40);
    shop->goToShopButton = open.button;
    open.button->onClick.AddListener([shopGo] { shopGo->SetActive(true); });

    screens.reward = BuildRewardPopup(root, goldCounter->GetGameObject());
    shop->pickUpChestAlert = screens.reward.popup;
    screens.resAlert = BuildResAlert(root);
    const SettingsScreenParts settingsParts = BuildSettingsScreen(root, settings);
    screens.settings = settingsParts.settings;
    screens.settingsScreen = settingsParts.screen;
    auto openSettings = MakeButton(root, "GoToSettings", "SETTINGS", {260, 100}, {-400, -860}, 0x6E4529FFu, 36);
    auto* settingsGo = screens.settingsScreen;
    openSettings.button->onClick.AddListener([settingsGo] { settingsGo->SetActive(true); });
    screen->GetGameObject()->SetActive(false);
    return screens;
}

namespace {

ui::Toggle* Switch(ui::RectTransform* parent, const std::string& name, const std::string& text, float y) {
    auto* row = ui::CreateRect(name, parent, {900, 120}, {0, y});
    Label(row, "Text", text, {560, 100}, {-160, 0}, 48, ui::TextAnchor::MiddleLeft);
    auto* box = Panel("Box", row, {110, 110}, {360, 0}, 0x1C1410FFu);
    auto* toggle = box->GetGameObject()->AddComponent<ui::Toggle>();
    auto* mark = Panel("Check", box, {80, 80}, {0, 0}, 0x3FA34DFFu);
    toggle->graphic = mark->GetGameObject()->GetComponent<ui::Image>();
    toggle->SetIsOnWithoutNotify(true);
    return toggle;
}

}  // namespace

SettingsScreenParts BuildSettingsScreen(ui::RectTransform* parent, const WorldSettings& settings) {
    auto* screen = Panel("SettingsScreen", parent, {1080, 1920}, {0, 0}, 0x000000B0u);
    ui::Stretch(screen);
    auto* bar = Panel("SettingsBar", screen, {1000, 1300}, {0, 60}, 0x5B3A24FFu);
    // The component sits on an object that stays active: its start runs at the scene's start.
    auto* game = engine::GameObject::Create("GameSettings", parent->GetGameObject())->AddComponent<GameSettings>();
    game->settingsBar = bar;
    game->supportEmail = settings.supportEmail;
    game->VKURL = settings.socialPages.size() > 0 ? settings.socialPages[0] : std::string();
    game->FBURL = settings.socialPages.size() > 1 ? settings.socialPages[1] : std::string();
    Label(bar, "Title", "SETTINGS", {600, 100}, {0, 560}, 64);
    auto close = MakeButton(bar, "Close", "X", {100, 100}, {430, 560}, 0xB03A2EFFu, 52);
    auto* screenGo = screen->GetGameObject();
    close.button->onClick.AddListener([screenGo] { screenGo->SetActive(false); });
    game->vibroToggle = Switch(bar, "Vibration", "VIBRATION", 400);
    game->soundToggle = Switch(bar, "Sound", "SOUND", 260);
    game->musicToggle = Switch(bar, "Music", "MUSIC", 120);
    auto mail = MakeButton(bar, "Support", "SUPPORT", {280, 100}, {-310, -40}, 0x3F7BC0FFu, 34);
    auto vk = MakeButton(bar, "Social1", "SOCIAL 1", {280, 100}, {0, -40}, 0x3F7BC0FFu, 34);
    auto fb = MakeButton(bar, "Social2", "SOCIAL 2", {280, 100}, {310, -40}, 0x3F7BC0FFu, 34);
    const engine::Ref<GameSettings> self(game);
    mail.button->onClick.AddListener([self] { if (self) self->GoToSite(); });
    vk.button->onClick.AddListener([self] { if (self) self->GoToVk(); });
    fb.button->onClick.AddListener([self] { if (self) self->GoToFB(); });

    auto* strip = Panel("OurGames", bar, {940, 380}, {0, -360}, 0x3A261AFFu);
    Label(strip, "Title", "OUR GAMES", {600, 60}, {0, 150}, 40);
    auto* content = ui::CreateRect("Entries", strip, {900, 280}, {0, -30});
    auto* layout = content->GetGameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    layout->spacing = 20;
    layout->childAlignment = ui::TextAnchor::MiddleCenter;
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    game->ourGames = strip->GetGameObject();
    game->scrollView = content;
    auto* entryRect = ui::CreateRect("OurGameElement", strip, {200, 260}, {0, 0});
    auto* entry = entryRect->GetGameObject()->AddComponent<OurGameElement>();
    entry->image = Picture(entryRect, "Icon", "panel_bg", {180, 180}, {0, 30});
    entry->gameName = Label(entryRect, "Name", "", {200, 60}, {0, -100}, 28);
    entry->goToGame = ui::AddButton(entryRect);
    entryRect->GetGameObject()->SetActive(false);
    game->ourGameElement = entry;
    screenGo->SetActive(false);
    return {game, screenGo};
}

WorldScreens AddWorldScreens() {
    WorldScreens screens = BuildWorldScreens(WorldSettings::Current());
    // The economy's popups: rewards of chests and packs, newly studied resources.
    if (auto* storageObject = engine::GameObject::Find("StorageController")) {
        if (auto* storage = storageObject->GetComponent<StorageController>()) {
            storage->pickUpChestAlert = screens.reward.popup;
            storage->unlockResAlert = screens.resAlert;
        }
    }
    const char* open = std::getenv("DELVMAR_OPEN_SCREEN");
    if (open != nullptr && std::string_view(open) == "shop" && screens.shopScreen != nullptr)
        screens.shopScreen->SetActive(true);
    if (open != nullptr && std::string_view(open) == "settings" && screens.settingsScreen != nullptr)
        screens.settingsScreen->SetActive(true);
    // A sample of the reward popup: a gold pack as bought.
    if (open != nullptr && std::string_view(open) == "reward" && screens.reward.popup != nullptr)
        screens.reward.popup->OpenChestWithGold(ChestType::GoldPackMedium, false, "14.4k", [] {}, [] {}, "");
    // The part chest as bought: two levels of each part.
    if (open != nullptr && std::string_view(open) == "partchest" && screens.reward.popup != nullptr) {
        const engine::Ref<PickUpChestAlert> popup(screens.reward.popup);
        OpenAfterStart([popup] {
            if (popup) popup->OpenChestWithFullDetails({2, 2, 2, 2}, [] {});
        });
    }
    // A newly unlocked resource, as the storage announces it.
    if (open != nullptr && std::string_view(open) == "newres" && screens.resAlert != nullptr)
        screens.resAlert->ShowResAlert(
            GameSprite("res_2"), DelvmarLocalizator::GetLocalizationString("RES_IRON", Modificator::ToUpper));
    return screens;
}

}  // namespace Korvel::Delvmar
