/*
 * Builds the row of cards and its scroll view, then wires each card's component to the objects
 * made for it. BuildCardsStrip makes the scroll content first and adds the fixed cards to it
 * through BuildCard, which takes the common look from CardBody and the optional badge from
 * AddMark. A placeholder among them receives the template for game cards, and that template lives
 * under a separate inactive holder. The order of the build calls sets the order of the cards on
 * screen.
 */
#include "clans/screens/cards/CardTemplates.h"

#include "clans/widgets/ScreenHelpers.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::CardTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

const engine::Color kDark = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kBadge = ColorUtils::FromHex(0xD8432BFFu);

// Places the badge at 200 / 2 - 30 = 70 across and 220 / 2 - 30 = 80 up, near the card's upper
// right corner. Both positions follow the card size constants.
void AddMark(BaseCard* card, ui::RectTransform* rect) {
    auto* mark = rect->GetGameObject()->AddComponent<CardActivityMark>();
    auto* badge = ui::CreateRect("Badge", rect, {64, 64}, {cardWidth / 2 - 30, cardHeight / 2 - 30});
    ui::Image* image = ui::AddImage(badge, kBadge);
    image->SetSprite(CoreSprite(kBadgeSprite));
    // Lets a tap on the badge reach the button of the card under it.
    image->raycastTarget = false;
    mark->mark = badge->GetGameObject();
    mark->counter = BuildLabel(badge, "Count", "", {60, 56}, {0, 0}, 34, false);
    mark->counter->SetColor(engine::Color::White());
    // Starts hidden; CardActivityMark shows the badge again once its count is above zero.
    badge->GetGameObject()->SetActive(false);
    (void)card;
}

// Returns the card's root and hands back its button through the last parameter. The button sits on
// the root beside the background image, so the whole card area can take the tap.
ui::RectTransform* CardBody(ui::RectTransform* parent, const char* name, const char* sprite, const char* key, ui::Button*& button) {
    auto* rect = ui::CreateRect(name, parent, {cardWidth, cardHeight});
    ui::Image* back = ui::AddImage(rect, engine::Color::White());
    back->SetSprite(CoreSprite(kCardSprite));
    back->type = ui::Image::Type::Sliced;
    button = ui::AddButton(rect);
    auto* picture = ui::CreateRect("Picture", rect, {120, 120}, {0, 25});
    ui::Image* image = ui::AddImage(picture);
    image->SetSprite(CoreSprite(sprite));
    image->raycastTarget = false;
    // The key must not be null, since its first character is read here. An empty key gives an
    // empty caption and passes false as the last argument.
    ui::Text* caption = BuildLabel(rect, "Caption", key, {cardWidth - 16, 50}, {0, -78}, 26, *key != '\0');
    caption->SetColor(kDark);
    return rect;
}

// Creates the holder on first use and again if the reference has become empty. Being inactive, it
// keeps the templates below it from showing or running as live cards.
ui::RectTransform* HolderRect() {
    static engine::Ref<ui::RectTransform> holder;
    if (!holder) {
        // The cast picks the overload for a parent given as a game object; a bare nullptr would
        // not say which pointer type is meant.
        auto* rect = ui::CreateRect("~~ClanCardTemplates", static_cast<engine::GameObject*>(nullptr), {0, 0});
        rect->GetGameObject()->SetActive(false);
        engine::DontDestroyOnLoad(rect->GetGameObject());
        holder = rect;
    }
    return holder.Get();
}

}  // namespace

template <class T>
T* BuildCard(ui::RectTransform* parent, const char* name, const char* sprite, const char* key, bool marked) {
    ui::Button* button = nullptr;
    ui::RectTransform* rect = CardBody(parent, name, sprite, key, button);
    T* card = rect->GetGameObject()->AddComponent<T>();
    // Has to be set before the card starts, because BaseCard::OnCardStart attaches the click
    // listener to this button.
    card->button = button;
    // The mark must exist before the first count is set: BaseCard::Mark looks for it once and
    // remembers a miss as well.
    if (marked) AddMark(card, rect);
    return card;
}

CardsListController* BuildCardsStrip(ui::RectTransform* parent, float top, float height) {
    auto* rect = ui::CreateTopStrip("CardsStrip", parent, top, height);
    auto* strip = rect->GetGameObject()->AddComponent<CardsListController>();

    auto view = ui::CreateScrollView("Scroll", rect, {1000, height}, {1000, height});
    ui::Stretch(view.scroll->GetComponent<ui::RectTransform>(), 40, 40, 0, 0);
    view.scroll->vertical = false;
    view.scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    strip->scroll = view.scroll;
    ui::RectTransform* content = view.content;
    // Anchored to the left edge over the full height with the pivot on the left, so the content
    // grows to the right as cards are added.
    content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({0, 0});
    auto* group = content->GetGameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    group->spacing = spacing;
    // Half a gap at each end makes the width a plain multiple: three cards take 3 * 200 + 2 * 24 +
    // 2 * 12 = 672, or 224 a card.
    group->padding.left = static_cast<int>(spacing / 2);
    group->padding.right = static_cast<int>(spacing / 2);
    group->childAlignment = ui::TextAnchor::MiddleLeft;
    // The group only positions the cards; with control and expansion off they keep their own 200
    // by 220 size.
    group->childControlWidth = false;
    group->childControlHeight = false;
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    auto* fit = content->GetGameObject()->AddComponent<ui::ContentSizeFitter>();
    fit->horizontalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    strip->contentGroup = group;

    BuildCard<ClansCard>(content, "ClansCard", "clan_btn_rankings", "CLANS_CARD_CLANS", true);
    BuildCard<FriendsCard>(content, "FriendsCard", kFriendsSprite, "CLANS_CARD_FRIENDS", true);
    BuildCard<SupportCard>(content, "SupportCard", "clan_btn_support", "CLANS_CARD_SUPPORT", false);
    // Game cards go right after the placeholder, so it sits where they belong.
    auto* placeholder = ui::CreateRect("GamesCardsSetup", content, {0, 0});
    // Without this the empty placeholder would count as a child of the row and add one more gap.
    placeholder->GetGameObject()->AddComponent<ui::LayoutElement>()->ignoreLayout = true;
    auto* setup = placeholder->GetGameObject()->AddComponent<GamesCardsSetup>();
    setup->listController = strip;
    setup->startIndex = 0;
    // A negative count makes SetupCards take every banner from startIndex on.
    setup->count = -1;
    BuildCard<AppStoreCard>(content, "AppStoreCard", kStoreSprite, "CLANS_CARD_STORE", false);
    BuildCard<GPlayAchievementsCard>(content, "GPlayAchievementsCard", kStoreSprite, "", false);
    BuildCard<GPlayLeaderboardCard>(content, "GPlayLeaderboardCard", kStoreSprite, "", false);
    BuildCard<GameCenterCard>(content, "GameCenterCard", kStoreSprite, "", false);
    BuildCard<GlobalChatCard>(content, "GlobalChatCard", kStoreSprite, "", false);
    BuildCard<SocialFriendsCard>(content, "SocialFriendsCard", kFriendsSprite, "", false);
    BuildCard<VantorCard>(content, "VantorCard", kStoreSprite, "", false);

    // The game card template stays outside the strip, which takes every card below it as its own;
    // the icon fades in over a loader.
    GameCard* game = BuildCard<GameCard>(HolderRect(), "GameCard", kGameSprite, "", true);
    auto* iconRect = ui::CreateRect("Icon", game->GetComponent<ui::RectTransform>(), {150, 150}, {0, 15});
    game->icon = iconRect->GetGameObject()->AddComponent<ui::TextureImage>();
    game->icon->raycastTarget = false;
    game->icon->SetAlpha(0);
    // The picture made by CardBody serves as the loader here, and it is found by name, so the two
    // names must stay the same.
    game->loader = game->GetGameObject()->FindChild("Picture")->AddComponent<ui::CanvasGroup>();
    // SetupCards makes no cards while this is empty, yet still removes the placeholder.
    setup->cardPrefab = game;

    // The arrows are children of the strip and not of the scroll content, so they stay in place
    // while the cards move.
    strip->movePrevButton = BuildSpriteButton(rect, "MovePrev", kArrowPrevSprite, {72, 120}, {});
    auto* prev = strip->movePrevButton->GetComponent<ui::RectTransform>();
    prev->SetAnchors({0, 0.5f}, {0, 0.5f});
    prev->SetAnchoredPosition({36, 0});
    strip->moveNextButton = BuildSpriteButton(rect, "MoveNext", kArrowNextSprite, {72, 120}, {});
    auto* next = strip->moveNextButton->GetComponent<ui::RectTransform>();
    next->SetAnchors({1, 0.5f}, {1, 0.5f});
    next->SetAnchoredPosition({-36, 0});
    strip->movePrevButton->GetGameObject()->SetActive(false);
    strip->moveNextButton->GetGameObject()->SetActive(false);
    return strip;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here. Calling BuildCard elsewhere for another card type needs a further line in
// this list.
template ClansCard* BuildCard<ClansCard>(ui::RectTransform*, const char*, const char*, const char*, bool);
template FriendsCard* BuildCard<FriendsCard>(ui::RectTransform*, const char*, const char*, const char*, bool);
template SupportCard* BuildCard<SupportCard>(ui::RectTransform*, const char*, const char*, const char*, bool);
template GameCard* BuildCard<GameCard>(ui::RectTransform*, const char*, const char*, const char*, bool);

}  // namespace Clans::UI::CardTemplates
