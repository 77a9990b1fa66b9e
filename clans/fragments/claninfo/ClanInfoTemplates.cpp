/*
 * Builds the widget trees of the clan info page and the join-requests page in code, and stores
 * each part in the fields of the component that drives it. BuildClanInfoPage makes a scroll list,
 * fills it with the header, the invite and requests rows and the members title, and parks row
 * templates under an inactive holder. BuildJoinRequestsPage has the same frame and uses the same
 * request row. Texts and sprites that depend on data stay blank here for the controllers to fill.
 * Both pages are returned inactive, so the caller has to activate them.
 */
#include "clans/fragments/claninfo/ClanInfoTemplates.h"

#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::ClanInfoTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

constexpr float kWidth = 1080;
constexpr float kTopBar = 170;  // under the page stack's back and close buttons
// Doubles as the header's minimum height and the height of the summary block, so the two stay
// equal and the mask cuts exactly at the summary's lower edge.
constexpr float kSummary = 430;
constexpr float kDetails = 330;
constexpr float kRow = 190;
const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kDark = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kMuted = ColorUtils::FromHex(0x7A6E66FFu);
const engine::Color kGreen = ColorUtils::FromHex(0x2E8B57FFu);
const engine::Color kPageBackground = ColorUtils::FromHex(0xF6F1EBFFu);

ui::Image* SpriteImage(ui::RectTransform* rect, const char* sprite, bool sliced = false) {
    ui::Image* image = ui::AddImage(rect);
    image->SetSprite(CoreSprite(sprite));
    // Decoration lets clicks through to whatever lies beneath it; a caller that wants the image to
    // catch them has to turn this back on.
    image->raycastTarget = false;
    if (sliced) image->type = ui::Image::Type::Sliced;
    return image;
}

ui::Text* Label(ui::RectTransform* parent, const char* name, engine::Vector2 size, engine::Vector2 at, int fontSize,
                engine::Color colour = kDark, ui::TextAnchor anchor = ui::TextAnchor::MiddleLeft) {
    // Starts empty: the text comes from a controller at run time. Fixed captions go through
    // KeyLabel, which passes a localization key instead.
    ui::Text* label = BuildLabel(parent, name, "", size, at, fontSize, false);
    label->alignment = anchor;
    label->SetColor(colour);
    return label;
}

ui::Text* KeyLabel(ui::RectTransform* parent, const char* name, const char* key, engine::Vector2 size, engine::Vector2 at,
                   int fontSize, engine::Color colour = kMuted) {
    ui::Text* label = BuildLabel(parent, name, key, size, at, fontSize, true);
    label->SetColor(colour);
    return label;
}

ui::Button* TextButton(ui::RectTransform* parent, const char* name, const char* key, engine::Vector2 size, engine::Vector2 at,
                       engine::Color colour = kAccent) {
    ui::Button* button = BuildSpriteButton(parent, name, "", size, at, colour);
    // The caption is inset by 30 across and 20 down, so a 300 by 120 button gets a 270 by 100 text
    // area. The colour argument tints the button, while the caption stays white.
    BuildLabel(button->GetComponent<ui::RectTransform>(), "Text", key, {size.x - 30, size.y - 20}, {0, 0}, 36, true)
        ->SetColor(engine::Color::White());
    return button;
}

ui::RectTransform* Block(ui::RectTransform* parent, const char* name, float height) {
    auto* rect = ui::CreateRect(name, parent, {kWidth, height});
    // The surrounding vertical layout takes the row's height from this element, so changing a
    // block's height moves the blocks below it without further edits.
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(height);
    return rect;
}

SpritePackView* ScoreIcon(ui::RectTransform* parent, engine::Vector2 at, float size = 44) {
    auto* rect = ui::CreateRect("ScoreIcon", parent, {size, size}, at);
    auto* view = rect->GetGameObject()->AddComponent<SpritePackView>();
    // No sprite is set here; the icon stays without a picture until the view is given its score
    // pack.
    view->image = ui::AddImage(rect);
    view->image->raycastTarget = false;
    return view;
}

// A loader over a button: the button's own look fades, a spinner turns, a mark on success.
Korvel::UI::ButtonLoaderAnimator* AddButtonLoader(ui::Button* button, ui::RectTransform* contentRect, float spinner) {
    auto* rect = button->GetComponent<ui::RectTransform>();
    auto* loader = button->GetGameObject()->AddComponent<Korvel::UI::ButtonLoaderAnimator>();
    loader->button = button;
    // The canvas group sits on the content, not on the button, so fading it leaves the spinner and
    // the mark visible: both are children of the button beside the content. A part that should
    // fade with the button's look must be placed under contentRect.
    loader->content = contentRect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    auto* spin = ui::CreateRect("Loading", rect, {spinner, spinner});
    loader->loadingIndicator = SpriteImage(spin, WidgetTemplates::kSpinnerSprite);
    // The spinner and the finished mark both start transparent and stay in the tree; the animator
    // brings them in through their alpha.
    loader->loadingIndicator->color.a = 0;
    auto* done = ui::CreateRect("Loaded", rect, {spinner, spinner});
    loader->loadedIndicator = SpriteImage(done, kAcceptedSprite);
    loader->loadedIndicator->color.a = 0;
    return loader;
}

JoinButtonController* BuildJoinButton(ui::RectTransform* parent, engine::Vector2 at) {
    ui::Button* button = BuildSpriteButton(parent, "JoinButton", "", {620, 140}, at, kGreen);
    auto* rect = button->GetComponent<ui::RectTransform>();
    auto* join = button->GetGameObject()->AddComponent<JoinButtonController>();
    // Icon and texts go under this stretched child rather than straight under the button, because
    // it is the part handed to AddButtonLoader for fading.
    auto* content = ui::CreateStretchedRect("Content", rect->GetGameObject());
    auto* icon = ui::CreateRect("Icon", content, {84, 84}, {-230, 0});
    // The public icon is just a starting value; SetDataFromClan picks one of the two names stored
    // below for each clan.
    join->buttonIcon = SpriteImage(icon, kPublicIcon);
    join->title = Label(content, "Title", {440, 60}, {50, 24}, 44, engine::Color::White());
    join->subtitle = Label(content, "Subtitle", {440, 44}, {50, -30}, 30, engine::Color::White());
    join->publicClanIconName = kPublicIcon;
    join->privateClanIconName = kPrivateIcon;
    join->loaderAnimator = AddButtonLoader(button, content, 90);
    return join;
}

EngagedButtonController* BuildEngagedPlate(ui::RectTransform* parent, engine::Vector2 at) {
    auto* rect = ui::CreateRect("EngagedPlate", parent, {620, 140}, at);
    auto* plate = rect->GetGameObject()->AddComponent<EngagedButtonController>();
    // The two reasons are full-size layers on top of each other, and both are active as built.
    // EngagedButtonController has to select one before the plate is shown, which Refresh does
    // right after activating it.
    auto* full = ui::CreateStretchedRect("Full", rect->GetGameObject());
    SpriteImage(full, kScorePlateSprite, true);
    auto* fullIcon = ui::CreateRect("Icon", full, {84, 84}, {-230, 0});
    SpriteImage(fullIcon, kFullSprite);
    KeyLabel(full, "Text", "CLANS_CLAN_INFO_FULL", {440, 100}, {50, 0}, 40, kDark);
    plate->userAmountContainer = full->GetGameObject();
    auto* score = ui::CreateStretchedRect("Score", rect->GetGameObject());
    SpriteImage(score, kScorePlateSprite, true);
    KeyLabel(score, "Title", "CLANS_CLAN_INFO_NEED_SCORE", {440, 50}, {50, 26}, 32, kMuted);
    // Filled by SetBlockedByScore with the required score, not with the player's own.
    plate->scoreText = Label(score, "Value", {360, 60}, {90, -28}, 44);
    ScoreIcon(score, {-110, -28}, 52);
    plate->scoreContainer = score->GetGameObject();
    return plate;
}

// The header: the summary always shows; the details unroll below it.
ClanInfoRollable* BuildHeader(ClanInfoFragment* page, ui::RectTransform* parent) {
    auto* rect = ui::CreateRect("Header", parent, {kWidth, kSummary});
    auto* element = rect->GetGameObject()->AddComponent<ui::LayoutElement>();
    element->SetMinSize({kWidth, kSummary});
    // Clips the content to the header's current height. The content is 430 + 330 = 760 high, so at
    // the summary height of 430 the 330 of details are cut off; the header reveals them by
    // growing, without switching any object on.
    rect->GetGameObject()->AddComponent<ui::RectMask2D>();
    auto* header = rect->GetGameObject()->AddComponent<ClanInfoRollable>();
    header->layoutElement = element;
    header->unrolledHeight = kSummary;

    auto* content = ui::CreateRect("Content", rect, {kWidth, kSummary + kDetails});
    // Anchor and pivot are both the top left corner, so a change of the header's height leaves the
    // summary in place and uncovers or hides the part below it.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 0});
    auto* group = content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    // Without this the group would stretch its children to fill spare height, and the summary
    // would no longer end at the clipping edge.
    group->childForceExpandHeight = false;
    group->childControlWidth = false;
    group->childAlignment = ui::TextAnchor::UpperCenter;
    header->content = content;

    auto* summary = Block(content, "Summary", kSummary);
    header->iconView = WidgetTemplates::BuildPredefinedIconView(summary->GetGameObject(), true, {200, 200});
    header->iconView->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-390, 90});
    header->clanNameText = Label(summary, "Name", {560, 70}, {40, 150}, 50);
    auto* privacy = ui::CreateRect("Private", summary, {48, 48}, {350, 150});
    SpriteImage(privacy, kPrivateIcon);
    header->privacyMarker = privacy->GetGameObject();
    // The page collects the score icons of its header in this list, here and once more in the
    // details, so they can be given the score pack together.
    page->scoreImages.emplace_back(ScoreIcon(summary, {-210, 80}));
    header->scoreText = Label(summary, "Score", {300, 56}, {-30, 80}, 40);
    auto* world = Label(summary, "WorldPlace", {200, 56}, {280, 80}, 40, kAccent);
    // A list, because a header may show the world place in several texts; this layout adds one,
    // and Refresh writes to each entry.
    header->worldPlaceTexts.emplace_back(world);
    auto* flag = ui::CreateRect("Flag", summary, {64, 48}, {-205, 20});
    header->countryFlagImage = ui::AddImage(flag);
    header->countryFlagImage->raycastTarget = false;
    header->countryFlagImage->preserveAspect = true;
    header->localPlaceText = Label(summary, "LocalPlace", {140, 50}, {-100, 20}, 34, kAccent);
    header->localPlaceCountryText = Label(summary, "Country", {380, 50}, {170, 20}, 32, kMuted);

    // The membership buttons share one place below the summary.
    auto* in = ui::CreateRect("InClanButtons", summary, {kWidth, 150}, {0, -125});
    header->inClanButtonsContainer = in->GetGameObject();
    header->inviteButton = TextButton(in, "Invite", "CLANS_CLAN_INFO_INVITE", {300, 120}, {-340, 0}, kGreen);
    header->editButton = TextButton(in, "Edit", "CLANS_CLAN_INFO_EDIT", {300, 120}, {0, 0}, kDark);
    header->exitButton = TextButton(in, "Exit", "CLANS_CLAN_INFO_LEAVE", {300, 120}, {340, 0});
    header->joinButtonController = BuildJoinButton(summary, {0, -125});
    header->joinCancelButton = TextButton(summary, "Cancel", "CLANS_CLAN_INFO_CANCEL_REQUEST", {620, 130}, {0, -125});
    // Same size and offset as the join button, so the plate takes its place without shifting the
    // layout.
    header->engagedButton = BuildEngagedPlate(summary, {0, -125});

    auto* details = Block(content, "Details", kDetails);
    header->clanDescText = Label(details, "Description", {960, 120}, {0, 100}, 34, kDark, ui::TextAnchor::UpperLeft);
    KeyLabel(details, "MembersTitle", "CLANS_CLAN_INFO_MEMBERS", {300, 44}, {-330, -10}, 30);
    header->userAmountText = Label(details, "Members", {300, 56}, {-330, -60}, 40, kDark, ui::TextAnchor::MiddleCenter);
    KeyLabel(details, "RequirementTitle", "CLANS_CLAN_INFO_REQUIREMENT", {300, 44}, {0, -10}, 30);
    header->joinRequirementText = Label(details, "Requirement", {240, 56}, {20, -60}, 40, kDark, ui::TextAnchor::MiddleCenter);
    page->scoreImages.emplace_back(ScoreIcon(details, {-110, -60}));
    KeyLabel(details, "CreatedTitle", "CLANS_CLAN_INFO_CREATED", {300, 44}, {330, -10}, 30);
    header->createDateText = Label(details, "Created", {300, 56}, {330, -60}, 36, kDark, ui::TextAnchor::MiddleCenter);
    auto* push = ui::CreateRect("Push", details, {600, 90}, {0, -130});
    header->pushNotificationContainer = push->GetGameObject();
    header->pushToggle = push->GetGameObject()->AddComponent<ui::Toggle>();
    // Hidden from the start, and Refreshed hides the container again on each update. The toggle
    // still exists, so the code that sets it has an object to work on.
    push->GetGameObject()->SetActive(false);

    // Child of the content and last in its vertical group, so it follows the details and is
    // clipped together with them while the header is rolled up.
    auto* up = ui::CreateRect("RollupButton", content, {64, 64});
    SpriteImage(up, WidgetTemplates::kCollapseSprite);
    up->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(64);
    header->rollupButton = ui::AddButton(up);
    // Child of the header itself, not of the content: anchored to the bottom centre, it stays at
    // the header's lower edge at whatever height that is. Its own canvas group allows it to fade
    // separately from the content.
    auto* down = ui::CreateRect("RolldownButton", rect, {64, 64});
    down->SetAnchors({0.5f, 0}, {0.5f, 0});
    down->SetPivot({0.5f, 0});
    SpriteImage(down, WidgetTemplates::kExpandSprite);
    header->rolldownCanvas = down->GetGameObject()->AddComponent<ui::CanvasGroup>();
    header->rolldownButton = ui::AddButton(down);
    return header;
}

UserMarkController* BuildMarkContents(EdgeAnchoredMark* mark) {
    auto* rect = mark->GetComponent<ui::RectTransform>();
    // The controller goes on the mark's own object, next to EdgeAnchoredMark, so the contents
    // appear and move with the mark.
    auto* contents = mark->GetGameObject()->AddComponent<UserMarkController>();
    contents->userIcon = WidgetTemplates::BuildPredefinedIconView(mark->GetGameObject(), false, {90, 90});
    contents->userIcon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-400, 0});
    contents->placeText = Label(rect, "Place", {120, 60}, {-270, 0}, 38, kAccent);
    contents->nameText = Label(rect, "Name", {600, 60}, {130, 0}, 40, engine::Color::White());
    return contents;
}

}  // namespace

UserCellController* BuildUserCell(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("UserCell", parent, {kWidth, kRow});
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(kRow);
    auto* plate = ui::CreateStretchedRect("Plate", rect->GetGameObject(), 20, 20, 8, 8);
    ui::Image* background = SpriteImage(plate, kRowSprite, true);
    // SpriteImage has just switched this off, so the order matters: set earlier, it would be lost.
    background->raycastTarget = true;  // the row takes the click
    auto* cell = rect->GetGameObject()->AddComponent<UserCellController>();
    cell->placeText = Label(plate, "Place", {90, 60}, {-450, 0}, 40, kAccent, ui::TextAnchor::MiddleCenter);
    cell->iconView = WidgetTemplates::BuildPredefinedIconView(plate->GetGameObject(), false, {130, 130});
    cell->iconView->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-330, 0});
    cell->nameText = Label(plate, "Name", {440, 56}, {-20, 42}, 40);
    // As wide as the name and just under it: the name box is 56 high around 42 and ends at 14,
    // while the line is 6 high around 10 and reaches up to 13.
    auto* underline = ui::CreateRect("Underline", plate, {440, 6}, {-20, 10});
    cell->moderatolUnderline = ui::AddImage(underline);
    cell->moderatolUnderline->raycastTarget = false;
    auto* role = ui::CreateRect("Role", plate, {40, 40}, {225, 42});
    cell->roleMark = SpriteImage(role, kAdminMark);
    // Both sprite names are stored in the cell so that it can swap the mark by role; the admin
    // sprite set above is just the initial picture.
    cell->roleAdminSpriteName = kAdminMark;
    cell->roleModeratorSpriteName = kModeratorMark;
    auto* subscription = ui::CreateRect("Subscription", plate, {48, 48}, {275, 42});
    cell->subscriptionContainer = subscription->GetGameObject();
    // Left without a sprite; the container around it allows the whole badge to be hidden for
    // players who have none.
    cell->subscriptionIcon = ui::AddImage(subscription);
    cell->subscriptionIcon->raycastTarget = false;
    cell->onlineDateText = Label(plate, "Online", {440, 40}, {-20, -22}, 28, kMuted);
    cell->joinDateText = Label(plate, "InClan", {440, 40}, {-20, -60}, 28, kMuted);
    cell->scoreImage = ScoreIcon(plate, {250, -10});
    cell->scoreText = Label(plate, "Score", {190, 50}, {380, -10}, 36);
    cell->weeklyScoreText = Label(plate, "Weekly", {190, 40}, {380, -55}, 28, kGreen);

    // The own-row mark slides in from the right edge; the container clips it.
    auto* markContainer = ui::CreateRect("PlayerMarkContainer", rect, {24, kRow - 16});
    markContainer->SetAnchors({1, 0.5f}, {1, 0.5f});
    markContainer->SetPivot({1, 0.5f});
    markContainer->SetAnchoredPosition({-20, 0});
    markContainer->GetGameObject()->AddComponent<ui::RectMask2D>();
    cell->playerMarkContainer = markContainer->GetGameObject();
    auto* mark = ui::CreateRect("PlayerMark", markContainer, {24, kRow - 16});
    // Anchor and pivot are on the container's left edge, so x = 0 shows the mark in full and x =
    // 24, its own width, puts it wholly outside the mask on the right.
    mark->SetAnchors({0, 0.5f}, {0, 0.5f});
    mark->SetPivot({0, 0.5f});
    cell->playerMark = mark;
    SpriteImage(mark, kOwnMarkSprite, true);
    // Off in the template, so a new row carries no mark until it turns out to be the player's own.
    markContainer->GetGameObject()->SetActive(false);
    return cell;
}

ClanInfoFragment* BuildClanInfoPage(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("ClanInfoPage", parent);
    // Created before the header, because BuildHeader writes its score icons straight into the
    // page.
    auto* page = rect->GetGameObject()->AddComponent<ClanInfoFragment>();
    ui::RectTransform* container = ui::CreateStretchedRect("Container", rect->GetGameObject());
    page->container = container;
    page->background = ui::AddImage(container, kPageBackground);
    KeyLabel(ui::CreateTopStrip("Title", container, 24, 120), "Text", "CLANS_CLAN_INFO_TITLE", {640, 110}, {0, 0}, 48, kDark);

    auto view = ui::CreateScrollView("Scroll", container, {kWidth, 1920 - kTopBar}, {kWidth, 1920});
    // The scroll area fills the container except for the top 170, which stay free for the title
    // strip; on a 1920 high page that leaves 1750.
    ui::Stretch(view.scroll->GetComponent<ui::RectTransform>(), 0, 0, kTopBar, 0);
    view.scroll->horizontal = false;
    page->scroll = view.scroll;
    auto* list = view.content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    list->childForceExpandHeight = false;
    list->spacing = 6;
    // The content's height follows the sum of its rows, so the scroll range adapts when the header
    // rolls or a row is hidden or added.
    view.content->GetGameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;

    // Built first so that it is the first child of the list; the layout group places the rows in
    // creation order, and the member rows go below the title block created last.
    page->headerRollable = BuildHeader(page, view.content);

    // Members see the clan's code and invite button, moderators the applications.
    auto* invite = Block(view.content, "Invite", 130);
    page->inviteContainer = invite->GetGameObject();
    KeyLabel(invite, "Title", "CLANS_CLAN_INFO_INVITE_CODE", {360, 50}, {-300, 0}, 32);
    page->inviteCodeText = Label(invite, "Code", {300, 60}, {-20, 0}, 44, kAccent);
    page->inviteButton = TextButton(invite, "InviteButton", "CLANS_CLAN_INFO_INVITE", {300, 110}, {340, 0}, kGreen);
    // The requests button is its own row of the list, so hiding it closes the gap.
    auto* requests = Block(view.content, "Requests", 130);
    // Fully transparent, but needed: it gives the row's button a surface that receives clicks.
    ui::AddImage(requests, {1, 1, 1, 0});
    page->requestsButton = ui::AddButton(requests);
    ui::Button* look = TextButton(requests, "Look", "CLANS_CLAN_INFO_REQUESTS", {900, 110}, {0, 0}, kDark);
    // The visible button is for looks only. With its image out of the raycast, a tap passes
    // through to the row's own button, which is the one the page holds as requestsButton.
    if (auto* image = look->GetComponent<ui::Image>()) image->raycastTarget = false;
    auto* count = ui::CreateRect("Count", requests, {80, 80}, {390, 0});
    // The badge lies over the button, so it must let taps through as well.
    ui::AddImage(count, ColorUtils::FromHex(0xC54343FFu))->raycastTarget = false;
    page->requestsCountText = Label(count, "Text", {80, 80}, {0, 0}, 40, engine::Color::White(), ui::TextAnchor::MiddleCenter);
    KeyLabel(Block(view.content, "MembersTitle", 80), "Text", "CLANS_CLAN_INFO_MEMBERS", {kWidth - 80, 70}, {0, 0}, 36);

    auto* users = rect->GetGameObject()->AddComponent<UsersListController>();
    users->scroll = view.scroll;
    auto* holder = ui::CreateRect("Templates", rect, {0, 0});
    // Keeps the templates from being drawn or run, whatever their own active flags say. Activating
    // the holder would put the bare templates on screen.
    holder->GetGameObject()->SetActive(false);
    users->cellPrefab = BuildUserCell(holder->GetGameObject());
    users->cellPrefab->GetGameObject()->SetActive(true);  // active inside the inactive holder
    // Parented to the scroll object, not to its content, so the marks stay at the edges of the
    // view while the rows move.
    auto* marks = ui::CreateStretchedRect("EdgeMarks", view.scroll->GetGameObject());
    users->userTopMark = WidgetTemplates::BuildEdgeAnchoredMark(marks->GetGameObject(), true, 110);
    users->userBottomMark = WidgetTemplates::BuildEdgeAnchoredMark(marks->GetGameObject(), false, 110);
    // The order counts: top mark first, then bottom, matching userTopMark and userBottomMark.
    users->markControllers.emplace_back(BuildMarkContents(users->userTopMark.Get()));
    users->markControllers.emplace_back(BuildMarkContents(users->userBottomMark.Get()));
    page->usersController = users;
    // Shares the inactive holder with the user cell; the join-requests page builds a template of
    // its own with the same function.
    page->cellPrefab = BuildJoinRequestCell(holder->GetGameObject());
    rect->GetGameObject()->SetActive(false);
    return page;
}

JoinRequestCell* BuildJoinRequestCell(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("JoinRequestCell", parent, {kWidth, kRow});
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(kRow);
    auto* plate = ui::CreateStretchedRect("Plate", rect->GetGameObject(), 20, 20, 8, 8);
    SpriteImage(plate, kRowSprite, true);
    auto* cell = rect->GetGameObject()->AddComponent<JoinRequestCell>();
    // The plate has two columns. The profile is 620 wide around -190 and ends at 120; the buttons
    // are 320 wide around 330 and start at 170, so 50 remain between them and a tap on one does
    // not hit the other.
    auto* profile = ui::CreateRect("Profile", plate, {620, 170}, {-190, 0});
    // Transparent surface that makes the whole profile area clickable, including the space between
    // its texts.
    ui::AddImage(profile, {1, 1, 1, 0});
    cell->profileButton = ui::AddButton(profile);
    cell->playerIcon = WidgetTemplates::BuildPredefinedIconView(profile->GetGameObject(), false, {130, 130});
    cell->playerIcon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-220, 0});
    cell->nameText = Label(profile, "Name", {440, 56}, {80, 40}, 40);
    cell->scoreImage = ScoreIcon(profile, {-120, -10});
    cell->scoreText = Label(profile, "Score", {200, 50}, {10, -10}, 34);
    cell->weeklyScoreText = Label(profile, "Weekly", {160, 44}, {200, -10}, 28, kGreen);
    cell->onlineDateText = Label(profile, "Online", {440, 40}, {80, -55}, 28, kMuted);

    auto* buttons = ui::CreateRect("Buttons", plate, {320, 170}, {330, 0});
    // One canvas group for both buttons, so they can be faded out together once a request is
    // decided.
    cell->buttonsGroup = buttons->GetGameObject()->AddComponent<ui::CanvasGroup>();
    // The two buttons are 130 wide and centred 150 apart, which leaves 20 between them.
    cell->acceptButton = BuildSpriteButton(buttons, "Accept", kAcceptSprite, {130, 130}, {-75, 0});
    auto* acceptLook = ui::CreateStretchedRect("Look", cell->acceptButton->GetGameObject());
    // Each button has its own loader, so the spinner turns on the one that was pressed.
    cell->acceptLoader = AddButtonLoader(cell->acceptButton.Get(), acceptLook, 90);
    cell->declineButton = BuildSpriteButton(buttons, "Decline", kDeclineSprite, {130, 130}, {75, 0});
    auto* declineLook = ui::CreateStretchedRect("Look", cell->declineButton->GetGameObject());
    cell->declineLoader = AddButtonLoader(cell->declineButton.Get(), declineLook, 90);

    // Same size and position as the button area, so the result mark replaces the buttons in place.
    auto* complete = ui::CreateRect("Complete", plate, {320, 170}, {330, 0});
    cell->completeGroup = complete->GetGameObject()->AddComponent<ui::CanvasGroup>();
    // Starts invisible through alpha while its object stays active; a fade-in needs no activation
    // first.
    cell->completeGroup->alpha = 0;
    auto* accepted = ui::CreateRect("Accepted", complete, {120, 120});
    SpriteImage(accepted, kAcceptedSprite);
    // Accepted and declined marks lie on the same spot and are both active here, so the cell has
    // to switch one off before the group fades in.
    cell->acceptedIcon = accepted->GetGameObject();
    auto* declined = ui::CreateRect("Declined", complete, {120, 120});
    SpriteImage(declined, kDeclinedSprite);
    cell->declinedIcon = declined->GetGameObject();
    return cell;
}

ClanJoinRequestsFragment* BuildJoinRequestsPage(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("JoinRequestsPage", parent);
    auto* page = rect->GetGameObject()->AddComponent<ClanJoinRequestsFragment>();
    ui::RectTransform* container = ui::CreateStretchedRect("Container", rect->GetGameObject());
    page->container = container;
    page->background = ui::AddImage(container, kPageBackground);
    // Unlike the clan info page, this page keeps its title label, so the caption can be changed
    // later.
    page->title = KeyLabel(ui::CreateTopStrip("Title", container, 24, 120), "Text", "CLANS_JOIN_REQUESTS_TITLE",
                           {640, 110}, {0, 0}, 48, kDark);
    auto view = ui::CreateScrollView("Scroll", container, {kWidth, 1920 - kTopBar}, {kWidth, 1920});
    ui::Stretch(view.scroll->GetComponent<ui::RectTransform>(), 0, 0, kTopBar, 0);
    view.scroll->horizontal = false;
    page->scroll = view.scroll;
    auto* list = view.content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    list->childForceExpandHeight = false;
    list->spacing = 6;
    // The list starts empty and grows with the request rows; the fitter derives its height from
    // them, and the scroll range with it.
    view.content->GetGameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    auto* holder = ui::CreateRect("Templates", rect, {0, 0});
    // The inactive parent keeps the template row out of the visible list.
    holder->GetGameObject()->SetActive(false);
    page->cellPrefab = BuildJoinRequestCell(holder->GetGameObject());
    rect->GetGameObject()->SetActive(false);
    return page;
}

}  // namespace Clans::UI::ClanInfoTemplates
