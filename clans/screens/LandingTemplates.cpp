/*
 * Builds the landing panel's object tree in code and stores the created components in the fields
 * of LandingClanPanel and its controllers. BuildLandingPanel creates the background, the content
 * and the body. The body receives the header, the no-clan views, the chat feed, the game section
 * and the cards strip, while the pages, the context menu, the loader, the error plate and the
 * photo overlay go straight onto the content. Texts and sprites that depend on player or clan data
 * are left empty here for the controllers to fill.
 */
#include "clans/screens/LandingTemplates.h"

#include "clans/fragments/FragmentTemplates.h"
#include "clans/screens/ClanTemplates.h"
#include "clans/screens/chat/ChatTemplates.h"
#include "clans/screens/cards/CardTemplates.h"
#include "clans/screens/events/EventCards.h"
#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::LandingTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

// Hex colours are written as red, green, blue, alpha. The badge's 0xC54343FF, for example, gives
// 197/255 = 0.77 red, 67/255 = 0.26 green and blue, and full alpha; an ending of 00 is fully
// transparent.
const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kDark = ColorUtils::FromHex(0x382E28FFu);

// For decoration only: raycasts are switched off so that the image does not take taps meant for
// the button it lies on.
ui::Image* SpriteImage(ui::RectTransform* rect, const char* sprite, bool sliced = false) {
    ui::Image* image = ui::AddImage(rect);
    image->SetSprite(CoreSprite(sprite));
    image->raycastTarget = false;
    if (sliced) image->type = ui::Image::Type::Sliced;
    return image;
}

// The position is that of the box's centre, so the text starts half a width to the left of it. The
// clan name, 480 wide at x -10, starts at -250, just right of the 130 wide icon centred at -330,
// which ends at -265. Keep this in mind when changing a width.
ui::Text* LeftLabel(ui::RectTransform* parent, const char* name, engine::Vector2 size, engine::Vector2 at, int fontSize) {
    ui::Text* label = BuildLabel(parent, name, "", size, at, fontSize, false);
    label->alignment = ui::TextAnchor::MiddleLeft;
    return label;
}

// The label is inset by 20 on the left and right and 10 above and below, so a 640 by 130 button
// gets a 600 by 110 text box. BuildLabel's last argument is true where the text is a localization
// key, and false where the text starts empty and is set at run time.
ui::Button* TextButton(ui::RectTransform* parent, const char* name, const char* key, engine::Vector2 size, engine::Vector2 at,
                       engine::Color colour = kAccent) {
    ui::Button* button = BuildSpriteButton(parent, name, "", size, at, colour);
    BuildLabel(button->GetComponent<ui::RectTransform>(), "Text", key, {size.x - 40, size.y - 20}, {0, 0}, 40, true)
        ->SetColor(engine::Color::White());
    return button;
}

// The header: title and buttons, the player info and the clan plate with its badge.
// The header (clan plate, player info) and the cards strip under it, top down.
constexpr float kHeaderHeight = 450;
// Together with the header height this gives 450 + 260 = 710, the top inset of both the chat feed
// and the no-clan views. Changing either constant moves them along with the cards strip.
constexpr float kCardsHeight = 260;

// The rows are placed by top offset and height: menu 0 to 100, player info 110 to 240, clan plate
// 250 to 420, all within the 430 high strip. A taller row means moving the rows below it and
// enlarging the strip.
void BuildHeader(LandingClanPanel* panel, ui::RectTransform* body) {
    auto* header = ui::CreateTopStrip("Header", body, 0, 430);
    auto* controller = header->GetGameObject()->AddComponent<HeaderController>();
    panel->header = controller;

    auto* menu = ui::CreateTopStrip("HeaderMenu", header, 0, 100);
    controller->headerMenu = menu;
    BuildLabel(menu, "Title", "CLANS_LANDING_TITLE", {560, 90}, {0, 0}, 50, true);
    panel->clansButton = BuildSpriteButton(menu, "Rankings", kRankingsSprite, {96, 96}, {-470, 0});
    panel->supportButton = BuildSpriteButton(menu, "Support", kSupportSprite, {96, 96}, {-360, 0});
    panel->closeButtons.emplace_back(BuildSpriteButton(menu, "Close", FragmentTemplates::kCloseSprite, {96, 96}, {470, 0}));

    // The player info: icon, nickname and subscription mark; a tap opens the profile.
    auto* info = ui::CreateTopStrip("PlayerInfo", header, 110, 130);
    auto* player = info->GetGameObject()->AddComponent<PlayerInfoController>();
    panel->playerInfo = player;
    // Draws nothing, but gives the strip a graphic that can catch taps for the button over its
    // whole area.
    ui::AddImage(info, ColorUtils::FromHex(0xFFFFFF00u));
    panel->profileButton = ui::AddButton(info);
    player->profileIcon = WidgetTemplates::BuildPredefinedIconView(info->GetGameObject(), false, {110, 110});
    player->profileIcon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-440, 0});
    player->nickname = LeftLabel(info, "Nickname", {640, 70}, {-40, 0}, 44);
    player->nickname->SetColor(kDark);
    auto* subscription = ui::CreateRect("Subscription", info, {72, 72}, {330, 0});
    player->subscriptionImage = ui::AddImage(subscription);
    player->subscriptionImage->raycastTarget = false;
    // Inactive at first, as no sprite is assigned here.
    subscription->GetGameObject()->SetActive(false);
    // The clan-event card slot; empty while the configuration names no card.
    auto* eventSlot = ui::CreateRect("EventSlot", info, {180, 130}, {420, 0});
    controller->eventCardsContainer = eventSlot->GetGameObject()->AddComponent<EventCardsContainer>();

    // The clan plate: the data block folds out sideways, the badge sits at its right end.
    auto* fold = ui::CreateTopStrip("Fold", header, 250, 170);
    auto* plateRect = ui::CreateStretchedRect("ClanPlate", fold->GetGameObject(), 30, 30, 0, 0);
    auto* plate = plateRect->GetGameObject()->AddComponent<ClanInfoPlate>();
    panel->clanPlate = plate;
    ui::Image* plateImage = ui::AddImage(plateRect);
    plateImage->SetSprite(CoreSprite(kPlateSprite));
    plateImage->type = ui::Image::Type::Sliced;
    panel->clanButton = ui::AddButton(plateRect);

    // Two nested rects, because two controllers move this content: the fold controller moves Data,
    // and the badge shifts Info inside it. With a single rect each would overwrite the other's
    // position.
    auto* data = ui::CreateStretchedRect("Data", plateRect->GetGameObject(), 0, 0, 0, 0);
    controller->foldController = data->GetGameObject()->AddComponent<ClanPlateDataFoldController>();
    auto* infoBlock = ui::CreateStretchedRect("Info", data->GetGameObject(), 0, 0, 0, 0);
    plate->iconController = WidgetTemplates::BuildPlayerClanIcon(infoBlock->GetGameObject(), false);
    auto* iconRect = plate->iconController->GetComponent<ui::RectTransform>();
    iconRect->SetSizeDelta({130, 130});
    iconRect->SetAnchoredPosition({-330, 0});
    plate->nameText = LeftLabel(infoBlock, "Name", {480, 60}, {-10, 45}, 42);
    plate->nameText->SetColor(kDark);
    auto* scoreIcon = ui::CreateRect("ScoreIcon", infoBlock, {44, 44}, {-225, -8});
    plate->scoreImage = scoreIcon->GetGameObject()->AddComponent<SpritePackView>();
    plate->scoreImage->image = ui::AddImage(scoreIcon);
    plate->scoreImage->image->raycastTarget = false;
    plate->scoreText = LeftLabel(infoBlock, "Score", {200, 50}, {-95, -8}, 34);
    plate->placeText = LeftLabel(infoBlock, "Place", {120, 50}, {75, -8}, 34);
    plate->placeText->SetColor(kAccent);
    auto* rise = ui::CreateRect("RiseMark", infoBlock, {34, 34}, {150, -8});
    plate->placeChangeIcon = SpriteImage(rise, kRiseSprite);
    plate->playerPlaceText = LeftLabel(infoBlock, "PlayerPlace", {480, 44}, {-10, -55}, 28);

    // The join-request badge: shifting the info block aside uncovers its count.
    auto* badgeRect = ui::CreateRect("JoinRequests", plateRect, {110, 110}, {400, 0});
    auto* badge = badgeRect->GetGameObject()->AddComponent<ClanRequestController>();
    // Equal to the badge's width, so the block moves aside by exactly one badge. Change both
    // together.
    badge->buttonHorizontalShift = 110;
    badge->noRequestsColor = ColorUtils::FromHex(0xFFFFFF00u);  // hidden under the info block at rest
    badge->hasRequestsColor = ColorUtils::FromHex(0xC54343FFu);
    badge->clanInfoRect = infoBlock;
    badge->backgroundImage = ui::AddImage(badgeRect);
    badge->backgroundImage->SetSprite(CoreSprite(kBadgeSprite));
    panel->clanJoinRequestsButton = ui::AddButton(badgeRect);
    // Starts at y -55, half the badge's height below its centre and the same point as the glare
    // controller's default start; the sweep ends at 55.
    auto* glare = ui::CreateRect("Glare", badgeRect, {110, 36}, {0, -55});
    SpriteImage(glare, kGlareSprite);
    glare->GetGameObject()->AddComponent<JoinRequestsGlareController>();
    glare->GetGameObject()->SetActive(false);
    badge->animationImage = glare->GetComponent<ui::Image>();
    badge->requestCountText = BuildLabel(badgeRect, "Count", "", {110, 80}, {0, 0}, 48, false);
    badge->requestCountText->SetColor(engine::Color::White());
    // The plate and the panel both hold the same badge, so its state is shared between them.
    plate->clanRequestController = badge;
    panel->clanRequests = badge;

    auto* shadow = ui::CreateRect("Shadow", header, {0, 24});
    // Anchored along the header's bottom edge with the pivot at its own top, so the shadow hangs
    // below the header. With stretched anchors the size delta is relative to the parent: 0 means
    // the full width, 24 is the real height.
    shadow->SetAnchors({0, 0}, {1, 0});
    shadow->SetPivot({0.5f, 1});
    shadow->SetSizeDelta({0, 24});
    controller->shadow = SpriteImage(shadow, kShadowSprite);
    // The header's lower edge drops a little once the menu is folded away.
    controller->foldRect = shadow;
}

// Returns the inner views, not the rect that holds the titles. Callers reach that outer rect
// through ParentRect and use it as the panel to switch on and off, so the views must remain its
// direct child.
NoClanViewsContainer* StatusViews(ui::RectTransform* parent, const char* name, const char* title, const char* text) {
    auto* rect = ui::CreateStretchedRect(name, parent->GetGameObject());
    BuildLabel(rect, "Title", title, {960, 80}, {0, 470}, 50, true);
    BuildLabel(rect, "Text", text, {960, 130}, {0, 380}, 34, true);
    NoClanViewsContainer* views = WidgetTemplates::BuildNoClanViews(rect->GetGameObject());
    views->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 80});
    return views;
}

void BuildNoClan(LandingClanPanel* panel, ui::RectTransform* body) {
    auto* rect = ui::CreateStretchedRect("NoClan", body->GetGameObject(), 0, 0, kHeaderHeight + kCardsHeight, 0);
    // Alpha 0, together with the deactivation at the end, matches the controller's initial state
    // of not showed, so the first show fades in from nothing.
    rect->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0;
    auto* part = rect->GetGameObject()->AddComponent<NoClanController>();
    panel->noClan = part;

    auto* newbie = ui::CreateStretchedRect("Newbie", rect->GetGameObject());
    BuildLabel(newbie, "Title", "CLANS_NEWBIE_TITLE", {960, 80}, {0, 470}, 50, true);
    BuildLabel(newbie, "Text", "CLANS_NEWBIE_TEXT", {960, 200}, {0, 330}, 34, true);
    part->newbiePanel = newbie->GetGameObject();

    part->kickedViews = StatusViews(rect, "Kicked", "CLANS_KICKED_TITLE", "CLANS_KICKED_TEXT");
    part->kickedPanel = part->kickedViews->GetComponent<ui::RectTransform>()->ParentRect()->GetGameObject();
    part->clanDisbandedViews = StatusViews(rect, "Disbanded", "CLANS_DISBANDED_TITLE", "CLANS_DISBANDED_TEXT");
    // Without a kicker label FillViews stops after the names and the icon, and requests no kicker
    // profile for a disbanded clan.
    part->clanDisbandedViews->kickerName = nullptr;
    part->disbandedPanel = part->clanDisbandedViews->GetComponent<ui::RectTransform>()->ParentRect()->GetGameObject();

    auto* request = ui::CreateStretchedRect("Request", rect->GetGameObject());
    BuildLabel(request, "Title", "CLANS_REQUEST_TITLE", {960, 80}, {0, 470}, 50, true);
    BuildLabel(request, "Text", "CLANS_REQUEST_TEXT", {960, 130}, {0, 380}, 34, true);
    part->requestClanViews = WidgetTemplates::BuildRequestClanViews(request->GetGameObject());
    part->requestClanViews->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 0});
    part->cancelClanRequestButton = TextButton(request, "Cancel", "CLANS_REQUEST_CANCEL", {640, 130}, {0, -400}, kDark);
    part->clanRequestPanel = request->GetGameObject();

    // A sibling of the status panels, so the newcomer, kicked and disbanded views share one pair
    // of buttons. The buttons are 130 high at y 80 and -80, which leaves a gap of 30 between them.
    auto* search = ui::CreateRect("SearchButtons", rect, {700, 320}, {0, -400});
    part->createClanButton = TextButton(search, "Create", "CLANS_CREATE_CLAN", {640, 130}, {0, 80});
    part->findClanButton = TextButton(search, "Find", "CLANS_FIND_CLAN", {640, 130}, {0, -80}, kDark);
    part->searchButtonsContainer = search->GetGameObject();
    rect->GetGameObject()->SetActive(false);
}

// Both overlays hang on the content and not on the body, so they stay put when the body rises over
// the keyboard. Each starts inactive with alpha 0, as its controller expects.
void BuildOverlays(LandingClanPanel* panel, ui::RectTransform* content) {
    auto* loaderRect = ui::CreateStretchedRect("Loader", content->GetGameObject());
    loaderRect->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0;
    // A sheet at 0x99, or 153/255 = 0.6 alpha. Its raycasts are left on, so it takes the taps
    // while the loader is shown.
    ui::AddImage(loaderRect, ColorUtils::FromHex(0xF6F1EB99u));
    WidgetTemplates::BuildRotator(loaderRect->GetGameObject(), {120, 120});
    panel->loader = loaderRect->GetGameObject()->AddComponent<LoaderController>();
    loaderRect->GetGameObject()->SetActive(false);

    auto* errorRect = ui::CreateRect("Error", content, {900, 520}, {0, 0});
    errorRect->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0;
    ui::Image* plate = ui::AddImage(errorRect);
    plate->SetSprite(CoreSprite(ClanTemplates::kPanelBackground));
    plate->type = ui::Image::Type::Sliced;
    auto* error = errorRect->GetGameObject()->AddComponent<ErrorController>();
    error->errorDescription = BuildLabel(errorRect, "Description", "", {800, 220}, {0, 80}, 36, false);
    error->repeatButton = TextButton(errorRect, "Repeat", "CLANS_ERROR_REPEAT", {520, 130}, {0, -150});
    // Fits the plate's corner: the right edge is at 400 + 45 = 445 of 450, the top at 210 + 45 =
    // 255 of 260.
    error->closeButton = BuildSpriteButton(errorRect, "Close", FragmentTemplates::kCloseSprite, {90, 90}, {400, 210});
    panel->error = error;
    errorRect->GetGameObject()->SetActive(false);
}

}  // namespace

// Only creates and links the objects; no core, settings or player data enter here.
LandingClanPanel* BuildLandingPanel(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("LandingClanPanel", parent != nullptr ? parent : ClanTemplates::Root());
    auto* panel = rect->GetGameObject()->AddComponent<LandingClanPanel>();

    auto* background = ui::CreateStretchedRect("Background", rect->GetGameObject());
    ui::AddImage(background, ColorUtils::FromHex(0x1F2128CCu));
    // The background and the content have separate groups, so each can be faded without the other.
    panel->backgroundGroup = background->GetGameObject()->AddComponent<ui::CanvasGroup>();

    auto* content = ui::CreateStretchedRect("Content", rect->GetGameObject());
    panel->contentGroup = content->GetGameObject()->AddComponent<ui::CanvasGroup>();
    panel->contentRoot = content;
    // The body rises over the soft keyboard; the content root slides the whole panel.
    auto* body = ui::CreateStretchedRect("Body", content->GetGameObject(), 0, 0, 120, -40);
    panel->contentRectTransform = body;
    ui::Image* sheet = ui::AddImage(body);
    sheet->SetSprite(CoreSprite(ClanTemplates::kPanelBackground));
    sheet->type = ui::Image::Type::Sliced;
    // Has no graphic: a full-width, 420 high rect at the body's bottom edge that the panel refers
    // to for its keyboard offset.
    auto* keyboardOffset = ui::CreateRect("KeyboardOffset", body, {0, 420});
    keyboardOffset->SetAnchors({0, 0}, {1, 0});
    keyboardOffset->SetSizeDelta({0, 420});
    panel->keyboardOffsetRect = keyboardOffset;

    BuildHeader(panel, body);
    BuildNoClan(panel, body);
    panel->feed = ChatTemplates::BuildFeed(body, kHeaderHeight + kCardsHeight);
    auto* section = ui::CreateStretchedRect("GameSection", body->GetGameObject(), 0, 0, 450, 0);
    panel->gameSectionRoot = section;
    // The cards strip right under the header; the chat or the no-clan views below it.
    panel->cardsList = CardTemplates::BuildCardsStrip(body, kHeaderHeight, kCardsHeight);

    panel->fragmentsController = FragmentTemplates::BuildFragmentsController(content->GetGameObject());
    panel->contextController = WidgetTemplates::BuildContextMenu(content->GetGameObject());
    BuildOverlays(panel, content);
    panel->photoController = BuildPhotoOverlay(content->GetGameObject());
    // The chat uses the panel's own photo overlay. It is linked here because the feed is built
    // before the overlay exists.
    if (auto* chat = panel->feed.Get()) chat->photoController = panel->photoController;
    return panel;
}

}  // namespace Clans::UI::LandingTemplates
