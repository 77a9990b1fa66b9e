/*
 * Builds the chat's interface as object trees in code: one hidden template per kind of feed item,
 * and the feed screen itself. The message builders start from MessageRoot, stack fixed-height rows
 * made by Row and hand the parts they create to the fields of a view component. FillMessages keeps
 * the finished templates in a static set and puts them only into slots that are still empty.
 * BuildFeed makes the tag strip, two scroll views over the same area, the new-messages divider
 * and, through BuildInput, the bar at the bottom. All of it comes out inactive, for FeedController
 * to fill and show.
 */
#include "clans/screens/chat/ChatTemplates.h"

#include "clans/screens/ClanTemplates.h"
#include "clans/screens/dropitems/ClanDropItems.h"
#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::ChatTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

const Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const Color kDark = ColorUtils::FromHex(0x382E28FFu);
const Color kGrey = ColorUtils::FromHex(0x8A8078FFu);
const Color kOwnMark = ColorUtils::FromHex(0xF2B84B66u);

// A row of a vertical layout with a fixed preferred height.
ui::RectTransform* Row(ui::RectTransform* parent, const char* name, float height) {
    // Minimum and preferred height get the same value, so the layout group above cannot squeeze
    // the row. Offsets of a row's children count from its centre: with kMessageWidth 960 they run
    // from -480 to 480.
    auto* rect = ui::CreateRect(name, parent, {kMessageWidth, height});
    auto* element = rect->GetGameObject()->AddComponent<ui::LayoutElement>();
    element->SetPreferredHeight(height);
    element->SetMinHeight(height);
    return rect;
}

ui::Text* Left(ui::RectTransform* parent, const char* name, const char* text, Vector2 size, Vector2 at, int fontSize,
               bool localised = false) {
    ui::Text* label = BuildLabel(parent, name, text, size, at, fontSize, localised);
    label->alignment = ui::TextAnchor::MiddleLeft;
    label->SetColor(kDark);
    return label;
}

// The view's object: a vertical layout whose top padding the view switches for group heads.
template <class T>
T* MessageRoot(const char* name) {
    auto* rect = ui::CreateRect(name, ClanTemplates::Root(), {kMessageWidth, 120});
    auto* layout = rect->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    layout->padding = {20, 20, 24, 8};
    layout->spacing = 6;
    layout->childForceExpandHeight = false;
    // The view's height has to follow its rows, because FeedController::MeasureRow reads the
    // preferred height to place the item in the feed. The 120 given above is only a start value.
    rect->GetGameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    auto* view = rect->GetGameObject()->AddComponent<T>();
    rect->GetGameObject()->SetActive(false);
    return view;
}

ui::RectTransform* RectOf(engine::Component* component) { return component->GetComponent<ui::RectTransform>(); }

// A faint band behind one's own items.
void OwnMark(Message* view) {
    auto* mark = ui::CreateStretchedRect("OwnMark", view->GetGameObject());
    auto* element = mark->GetGameObject()->AddComponent<ui::LayoutElement>();
    // Without this the root's vertical layout would treat the band as one more row and push the
    // content down.
    element->ignoreLayout = true;
    ui::AddImage(mark, kOwnMark)->raycastTarget = false;
    // Siblings draw in order, so the band has to come first to lie behind the rows; rows the
    // builder adds later end up after it.
    mark->GetGameObject()->SetAsFirstSibling();
    mark->GetGameObject()->SetActive(false);
    view->playerMessageMark = mark->GetGameObject();
}

// Icon, name and (optional) subscription badge in one row; a button over the row opens the profile.
struct PlayerRow {
    // What BuildPlayerRow hands back for the caller to store under its view's own field names. The
    // pointers lead to objects under the row, so the struct owns nothing and can be dropped
    // afterwards.
    ui::Text* name;
    PredefinedIconView* icon;
    engine::GameObject* badgeContainer;
    ui::Image* badge;
    ui::Button* button;
};

// x0 is the centre of the icon and the other parts follow from it. With the default -440 and a
// height of 80 the icon is 70 wide and spans -475 to -405, the name is centred at -110 and spans
// -370 to 150, and the badge is centred at 180 and spans 156 to 204.
PlayerRow BuildPlayerRow(ui::RectTransform* parent, const char* name, float height, float x0 = -440) {
    auto* row = Row(parent, name, height);
    PlayerRow out{};
    // Fully transparent, but still a raycast target: it gives the button its tap area across the
    // whole row.
    ui::AddImage(row, {1, 1, 1, 0});
    out.button = ui::AddButton(row);
    out.icon = WidgetTemplates::BuildPredefinedIconView(row->GetGameObject(), false, {height - 10, height - 10});
    RectOf(out.icon)->SetAnchoredPosition({x0, 0});
    out.name = Left(row, "Name", "", {520, height}, {x0 + 330, 0}, 34);
    auto* badge = ui::CreateRect("Subscription", row, {48, 48}, {x0 + 620, 0});
    out.badge = ui::AddImage(badge);
    out.badge->raycastTarget = false;
    badge->GetGameObject()->SetActive(false);
    out.badgeContainer = badge->GetGameObject();
    return out;
}

// Name, icon, badge and date all sit under `header`, so one switch takes them away when the
// message is not the head of its group. The bubble is a separate row and stays.
TextMessage* BuildTextMessage() {
    auto* view = MessageRoot<TextMessage>("TextMessage");
    auto* rect = RectOf(view);
    OwnMark(view);
    auto* header = Row(rect, "Header", 80);
    view->header = header->GetGameObject();
    PlayerRow player = BuildPlayerRow(header, "Player", 80);
    RectOf(player.button)->SetSizeDelta({700, 80});
    view->nicknameText = player.name;
    view->iconView = player.icon;
    view->subsContainer = player.badgeContainer;
    view->subsImage = player.badge;
    view->playerProfileButton = player.button;
    view->dateText = BuildLabel(header, "Date", "", {220, 60}, {360, 0}, 26, false);
    view->dateText->SetColor(kGrey);
    auto* bubble = Row(rect, "Bubble", 90);
    ui::Image* bubbleImage = ui::AddImage(bubble);
    bubbleImage->SetSprite(CoreSprite(kBubbleSprite));
    bubbleImage->type = ui::Image::Type::Sliced;
    view->messageText = Left(bubble, "Text", "", {kMessageWidth - 60, 80}, {0, 0}, 34);
    view->GetGameObject()->AddComponent<MessageWithContextMenu>();
    view->GetGameObject()->AddComponent<LandscapeLayoutChanger>()->leftOffset = 20;
    return view;
}

// Has no own mark and no player row: only the centred date, kept in `header`, and the text on a
// tinted plate.
AdministrationMessage* BuildAdministrationMessage() {
    auto* view = MessageRoot<AdministrationMessage>("AdministrationMessage");
    auto* rect = RectOf(view);
    auto* header = Row(rect, "Header", 50);
    view->header = header->GetGameObject();
    view->dateText = BuildLabel(header, "Date", "", {300, 44}, {0, 0}, 26, false);
    view->dateText->SetColor(kGrey);
    auto* body = Row(rect, "Body", 90);
    ui::Image* plate = ui::AddImage(body);
    plate->SetSprite(CoreSprite(kBubbleSprite));
    plate->type = ui::Image::Type::Sliced;
    plate->SetColor(ColorUtils::FromHex(0xFFF2CCFFu));
    view->message = BuildLabel(body, "Text", "", {kMessageWidth - 60, 80}, {0, 0}, 32, false);
    view->message->SetColor(kDark);
    return view;
}

// A notice line under a player row.
void NoticeText(ui::RectTransform* parent, const char* key) {
    auto* row = Row(parent, "Notice", 44);
    ui::Text* text = Left(row, "Text", key, {kMessageWidth - 80, 44}, {0, 0}, 28, true);
    text->SetColor(kGrey);
}

// Shared by the items that concern a single player; T has to offer the five fields assigned below.
// The notice row comes last, so a caller can append rows beneath it, as BuildJoinRequestMessage
// does with its buttons.
template <class T>
T* BuildPlayerNotice(const char* name, const char* key) {
    auto* view = MessageRoot<T>(name);
    auto* rect = RectOf(view);
    OwnMark(view);
    PlayerRow player = BuildPlayerRow(rect, "Player", 80);
    view->playerName = player.name;
    view->playerIconView = player.icon;
    view->subsContainer = player.badgeContainer;
    view->subsImage = player.badge;
    view->playerProfileButton = player.button;
    NoticeText(rect, key);
    return view;
}

JoinRequestMessage* BuildJoinRequestMessage() {
    auto* view = BuildPlayerNotice<JoinRequestMessage>("JoinRequestMessage", "CLANS_CHAT_JOIN_REQUEST");
    auto* buttons = Row(RectOf(view), "Buttons", 100);
    // Both buttons are 300 wide and centred at -170 and 170, so they span -320 to -20 and 20 to
    // 320, with a gap of 40 between them.
    view->acceptButton = BuildSpriteButton(buttons, "Accept", kGiveRegularSprite, {300, 90}, {-170, 0});
    BuildLabel(RectOf(view->acceptButton.Get()), "Text", "CLANS_CHAT_ACCEPT", {280, 80}, {0, 0}, 32, true)
        ->SetColor(Color::White());
    view->denyButton = BuildSpriteButton(buttons, "Deny", "", {300, 90}, {170, 0}, kGrey);
    BuildLabel(RectOf(view->denyButton.Get()), "Text", "CLANS_CHAT_DENY", {280, 80}, {0, 0}, 32, true)->SetColor(Color::White());
    return view;
}

// For items in which one member acts on another; the notice stands between the two names. Both
// rows return the same types, so the compiler would not catch a swap: the first button has to go
// to adminProfileButton and the second to playerProfileButton, or a tap opens the wrong profile.
template <class T>
T* BuildModerated(const char* name, const char* key) {
    auto* view = MessageRoot<T>(name);
    auto* rect = RectOf(view);
    OwnMark(view);
    PlayerRow moderator = BuildPlayerRow(rect, "Moderator", 70);
    view->moderatorName = moderator.name;
    view->moderatorIcon = moderator.icon;
    view->moderatorSubsContainer = moderator.badgeContainer;
    view->moderatorSubsImage = moderator.badge;
    view->adminProfileButton = moderator.button;
    NoticeText(rect, key);
    PlayerRow user = BuildPlayerRow(rect, "User", 70);
    view->userName = user.name;
    view->userIcon = user.icon;
    view->userSubsContainer = user.badgeContainer;
    view->userSubsImage = user.badge;
    view->playerProfileButton = user.button;
    return view;
}

NewLeaderMessage* BuildNewLeaderMessage() {
    constexpr int kRows = 3;
    auto* view = MessageRoot<NewLeaderMessage>("NewLeaderMessage");
    auto* rect = RectOf(view);
    auto* title = Row(rect, "Title", 56);
    BuildLabel(title, "Text", "CLANS_CHAT_NEW_LEADERS", {kMessageWidth - 60, 56}, {0, 0}, 34, true)->SetColor(kAccent);
    for (int i = 0; i < kRows; ++i) {
        // The vectors are filled in step, so index i of each means the same row; skipping or
        // adding an entry in one of them would pair names with the wrong scores. The badge is not
        // handed to the view and stays hidden, as BuildPlayerRow left it.
        PlayerRow row = BuildPlayerRow(rect, "Leader", 70);
        view->userButtons.emplace_back(row.button);
        view->userItems.emplace_back(RectOf(row.button)->GetGameObject());
        view->icons.emplace_back(row.icon);
        view->nicknames.emplace_back(row.name);
        auto* rowRect = RectOf(row.button);
        auto* scoreIcon = ui::CreateRect("ScoreIcon", rowRect, {40, 40}, {250, 0});
        auto* pack = scoreIcon->GetGameObject()->AddComponent<SpritePackView>();
        pack->image = ui::AddImage(scoreIcon);
        pack->image->raycastTarget = false;
        view->scoreImages.emplace_back(pack);
        view->scoreTexts.emplace_back(Left(rowRect, "Score", "", {160, 50}, {360, 0}, 30));
    }
    return view;
}

// Offsets in the 220 high data row count from its centre, so y runs from -110 to 110. The name,
// the slider and the craft block share a left edge at -340: -110 less 230 for the name, -60 less
// 280 for the others.
ResourceRequestMessage* BuildResourceRequestMessage() {
    auto* view = MessageRoot<ResourceRequestMessage>("ResourceRequestMessage");
    auto* rect = RectOf(view);
    PlayerRow player = BuildPlayerRow(rect, "Player", 80);
    view->userName = player.name;
    view->userIconView = player.icon;
    player.badgeContainer->SetActive(false);

    auto* data = Row(rect, "Data", 220);
    // Row set both heights of this element to 220, so shrinking the row to the smaller bound takes
    // a lower minimum as well as a lower preferred height.
    view->dataContainerLayout = data->GetComponent<ui::LayoutElement>();
    view->minDataContainerHeight = 120;
    view->maxDataContainerHeight = 220;
    ui::Image* plate = ui::AddImage(data);
    plate->SetSprite(CoreSprite(kBubbleSprite));
    plate->type = ui::Image::Type::Sliced;
    plate->raycastTarget = false;
    auto* resource = ui::CreateRect("Resource", data, {90, 90}, {-400, 50});
    view->resourceImage = ui::AddImage(resource);
    view->resourceImage->raycastTarget = false;
    view->resourceNameText = Left(data, "Name", "", {460, 50}, {-110, 70}, 32);
    view->resourceCountText = Left(data, "Count", "", {300, 44}, {260, 70}, 28);

    auto* sliderRect = ui::CreateRect("Slider", data, {560, 24}, {-60, 10});
    ui::AddImage(sliderRect, ColorUtils::FromHex(0xD8CFC4FFu))->raycastTarget = false;
    auto* fill = ui::CreateStretchedRect("Fill", sliderRect->GetGameObject());
    ui::AddImage(fill, ColorUtils::FromHex(0x2E8B57FFu))->raycastTarget = false;
    view->slider = sliderRect->GetGameObject()->AddComponent<ui::Slider>();
    view->slider->fillRect = fill;
    // The slider only shows progress: it sizes `fill` from its value, and a drag must not change
    // that.
    view->slider->SetInteractable(false);

    // The give buttons: the active one with its loader, the greyed one beside it.
    auto* give = ui::CreateRect("Give", data, {300, 80}, {300, -50});
    give->GetGameObject()->AddComponent<ui::CanvasGroup>();
    view->giveButtonBg = ui::AddImage(give);
    view->giveButtonBg->SetSprite(CoreSprite(kGiveRegularSprite));
    view->giveButtonBg->type = ui::Image::Type::Sliced;
    view->activeButton = ui::AddButton(give);
    // The label has a canvas group of its own, and the spinner and the done mark are siblings of
    // that content. The loader can thus fade the label without fading the indicators, as it would
    // if they were children.
    auto* content = ui::CreateStretchedRect("Content", give->GetGameObject());
    auto* contentGroup = content->GetGameObject()->AddComponent<ui::CanvasGroup>();
    view->giveButtonText = BuildLabel(content, "Text", "", {280, 70}, {0, 0}, 30, false);
    view->giveButtonText->SetColor(view->regularTextGiveButtonColor);
    view->giveTexts.emplace_back(view->giveButtonText.Get());
    auto* spinnerRect = ui::CreateRect("Spinner", give, {56, 56});
    auto* spinner = ui::AddImage(spinnerRect);
    spinner->SetSprite(CoreSprite(WidgetTemplates::kSpinnerSprite));
    spinner->raycastTarget = false;
    spinnerRect->GetGameObject()->SetActive(false);
    auto* doneRect = ui::CreateRect("Done", give, {56, 56});
    auto* done = ui::AddImage(doneRect, ColorUtils::FromHex(0x2E8B57FFu));
    done->raycastTarget = false;
    doneRect->GetGameObject()->SetActive(false);
    auto* loader = give->GetGameObject()->AddComponent<Korvel::UI::StateButtonLoaderAnimator>();
    loader->content = contentGroup;
    loader->button = view->activeButton.Get();
    loader->loadingIndicator = spinner;
    loader->successIndicator = done;
    view->buttonLoader = loader;
    view->regularBgName = kGiveRegularSprite;
    view->warningBgName = kGiveWarningSprite;

    // Has the size and place of the active button, so only one of the two should be active: as the
    // later sibling this one would cover the other. It has no button component and takes no
    // raycasts.
    auto* inactive = ui::CreateRect("GiveInactive", data, {300, 80}, {300, -50});
    inactive->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::Image* grey = ui::AddImage(inactive, kGrey);
    grey->raycastTarget = false;
    ui::Text* greyText = BuildLabel(inactive, "Text", "", {280, 70}, {0, 0}, 30, false);
    greyText->SetColor(Color::White());
    view->giveTexts.emplace_back(greyText);
    inactive->GetGameObject()->SetActive(false);
    view->inactiveButton = inactive->GetGameObject();

    // What the resource is made from (the game may say nothing).
    auto* craft = ui::CreateRect("Craft", data, {560, 70}, {-60, -55});
    auto* craftLayout = craft->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    craftLayout->childForceExpandHeight = false;
    view->craftContent = craftLayout;
    view->craftContentRightOffset = 40;
    view->craftTitleText = Left(craft, "Title", "", {560, 30}, {0, 0}, 24);
    auto* icons = ui::CreateRect("Icons", craft, {560, 40});
    auto* iconsLayout = icons->GetGameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    // Keeps the cells packed instead of spread out: four of 40 with three gaps of 6 take 178 of
    // the 560 available.
    iconsLayout->childForceExpandWidth = false;
    iconsLayout->spacing = 6;
    for (int k = 0; k < 4; ++k) {
        auto* cell = ui::CreateRect("Detail", icons, {40, 40});
        auto* detail = cell->GetGameObject()->AddComponent<DetailIconController>();
        detail->icon = ui::AddImage(cell);
        detail->icon->raycastTarget = false;
        view->detailImages.emplace_back(detail);
    }
    view->craftIconsContainer = icons->GetGameObject();
    craft->GetGameObject()->SetActive(false);
    view->craftContainer = craft->GetGameObject();
    return view;
}

// Slots the builder leaves out still get their views, for hosts that show those items.
PhotoMessage* BuildPhotoMessage() {
    auto* view = MessageRoot<PhotoMessage>("PhotoMessage");
    auto* row = Row(RectOf(view), "Photo", 300);
    // The plate is also the area in which the button takes taps.
    ui::AddImage(row, ColorUtils::FromHex(0xD8CFC4FFu));
    view->photoButton = ui::AddButton(row);
    return view;
}

RatingRiseMessage* BuildRatingRiseMessage() {
    auto* view = MessageRoot<RatingRiseMessage>("RatingRiseMessage");
    auto* row = Row(RectOf(view), "Rise", 60);
    ui::Image* mark = ui::AddImage(ui::CreateRect("Mark", row, {40, 40}, {-440, 0}));
    mark->SetSprite(CoreSprite("clan_rise_mark"));
    return view;
}

// An inactive scroll view filling `parent` whose content stacks its children from the top.
ui::ScrollView Scroll(ui::RectTransform* parent, const char* name) {
    ui::ScrollView view = ui::CreateScrollView(name, parent, {0, 0}, {kMessageWidth + 60, 0});
    ui::Stretch(RectOf(view.scroll));
    view.scroll->horizontal = false;
    // The content grows upwards from the bottom, where the newest item is.
    view.content->SetAnchors({0, 0}, {1, 0});
    // With the pivot at the bottom edge, added height extends the content upwards and leaves the
    // newest row in place. FeedController::UpdateWindow depends on this when it takes minus the
    // content's y position as the distance scrolled.
    view.content->SetPivot({0.5f, 0});
    view.content->SetSizeDelta({0, 0});
    view.content->SetAnchoredPosition({0, 0});
    // FeedController reads spacing and padding from this component for its row positions, so
    // values changed here carry over to it.
    auto* layout = view.content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    layout->childForceExpandWidth = true;
    layout->padding = {0, 0, 10, 10};
    view.content->GetGameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    return view;
}

// `key` may be null for a button with an icon alone. For a size of 720 by 120 the icon is 96
// square, centred at -360 + 60 = -300, and the label is 720 - 120 - 10 = 590 wide, centred at 60,
// so it spans -235 to 355.
ui::Button* IconButton(ui::RectTransform* parent, const char* name, const char* sprite, const char* key, Vector2 size,
                       Vector2 at) {
    ui::Button* button = BuildSpriteButton(parent, name, "", size, at, kAccent);
    auto* rect = RectOf(button);
    ui::Image* icon = ui::AddImage(ui::CreateRect("Icon", rect, {size.y - 24, size.y - 24}, {-size.x / 2 + size.y / 2, 0}));
    icon->SetSprite(CoreSprite(sprite));
    icon->raycastTarget = false;
    if (key != nullptr) {
        BuildLabel(rect, "Text", key, {size.x - size.y - 10, size.y - 20}, {size.y / 2, 0}, 32, true)->SetColor(Color::White());
    }
    return button;
}

// The bar has two layers of equal size, the buttons and the text field. The buttons are active at
// first, and ChatingControl gets both containers so that it can swap them.
void BuildInput(FeedController* feed, ui::RectTransform* root) {
    auto* bar = ui::CreateRect("Input", root, {0, 150});
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    // The bar is stretched between both sides, so -40 leaves 20 free on either side. With the
    // offset of 10 below, its top is at 160.
    bar->SetSizeDelta({-40, 150});
    bar->SetAnchoredPosition({0, 10});
    auto* control = bar->GetGameObject()->AddComponent<ChatingControl>();
    feed->chatingControl = control;
    auto* receiver = bar->GetGameObject()->AddComponent<ClanDropItemReceiver>();
    receiver->dropType = ClanDropItemType::SoftCurrency;

    auto* buttons = ui::CreateStretchedRect("Buttons", bar->GetGameObject());
    control->buttonsContainer = buttons->GetGameObject();
    control->writeMessageButton = IconButton(buttons, "Write", kWriteSprite, "CLANS_CHAT_WRITE", {720, 120}, {-170, 0});

    // The request bar beside the write button: one of request, locked countdown or take.
    auto* requestRect = ui::CreateRect("RequestBar", buttons, {260, 120}, {370, 0});
    // The three states share one place and differ by which is active: request starts on, take and
    // locked start off. If two were on, they would cover each other.
    auto* request = requestRect->GetGameObject()->AddComponent<RequestController>();
    feed->requestControl = request;
    request->requestButton = BuildSpriteButton(requestRect, "Request", kRequestSprite, {110, 110}, {0, 0});
    request->takeButton = BuildSpriteButton(requestRect, "Take", kTakeSprite, {110, 110}, {0, 0});
    request->takeButton->GetGameObject()->SetActive(false);
    auto* locked = ui::CreateRect("Locked", requestRect, {260, 120});
    ui::Image* lockIcon = ui::AddImage(ui::CreateRect("Icon", locked, {90, 90}, {-80, 0}));
    lockIcon->SetSprite(CoreSprite(kLockedSprite));
    lockIcon->raycastTarget = false;
    request->timerText = Left(locked, "Timer", "", {160, 60}, {50, 0}, 30);
    locked->GetGameObject()->SetActive(false);
    request->requestLocked = locked->GetGameObject();

    auto* input = ui::CreateStretchedRect("Field", bar->GetGameObject());
    ui::AddImage(input)->SetSprite(CoreSprite(kBubbleSprite));
    input->GetComponent<ui::Image>()->type = ui::Image::Type::Sliced;
    // The typed text and the hint are separate labels with the same size and place, so the hint
    // lies exactly where the typing begins.
    auto* field = input->GetGameObject()->AddComponent<Korvel::UI::Additional::SubmitableInputField>();
    field->textComponent = Left(input, "Text", "", {960, 110}, {0, 0}, 34);
    ui::Text* hint = Left(input, "Placeholder", "CLANS_CHAT_HINT", {960, 110}, {0, 0}, 34, true);
    hint->SetColor(kGrey);
    field->placeholder = hint;
    control->messageInputField = field;
    input->GetGameObject()->SetActive(false);
    control->inputContainer = input->GetGameObject();
}

}  // namespace

void FillMessages(MessagePrefabsContainer& messages) {
    // One set for the whole program: each container filled from it refers to the same template
    // objects. No lock guards the two statics, so calls have to come from one thread at a time.
    static MessagePrefabsContainer built;
    static bool made = false;
    // textMessage stands for the whole set: when its ref is empty again, all thirteen are built
    // anew, so the templates have to live and go together.
    if (!made || !built.textMessage) {
        made = true;
        built.textMessage = BuildTextMessage()->GetGameObject();
        built.joinRequestMessage = BuildJoinRequestMessage()->GetGameObject();
        built.joinConfirmedMessage =
            BuildPlayerNotice<JoinConfirmedMessage>("JoinConfirmedMessage", "CLANS_CHAT_JOINED")->GetGameObject();
        built.userLeftMessage = BuildPlayerNotice<UserLeftMessage>("UserLeftMessage", "CLANS_CHAT_LEFT")->GetGameObject();
        built.userKickedMessage = BuildModerated<UserKickedMessage>("UserKickedMessage", "CLANS_CHAT_KICKED")->GetGameObject();
        built.userAcceptedMessage =
            BuildModerated<UserAcceptedMessage>("UserAcceptedMessage", "CLANS_CHAT_ACCEPTED")->GetGameObject();
        built.userPromotedMessage =
            BuildModerated<UserPromotedMessage>("UserPromotedMessage", "CLANS_CHAT_PROMOTED")->GetGameObject();
        built.userDemotedMessage = BuildModerated<UserDemotedMessage>("UserDemotedMessage", "CLANS_CHAT_DEMOTED")->GetGameObject();
        built.administrationMessage = BuildAdministrationMessage()->GetGameObject();
        built.newLeaderMessage = BuildNewLeaderMessage()->GetGameObject();
        built.ratingRiseMessage = BuildRatingRiseMessage()->GetGameObject();
        built.photoMessage = BuildPhotoMessage()->GetGameObject();
        built.resourceRequestMessage = BuildResourceRequestMessage()->GetGameObject();
    }
    // A slot that is already set keeps its template, so configured prefabs win over the built
    // ones.
    auto fill = [](TemplateRef& slot, const TemplateRef& value) {
        if (!slot) slot = value;
    };
    fill(messages.textMessage, built.textMessage);
    fill(messages.joinRequestMessage, built.joinRequestMessage);
    fill(messages.joinConfirmedMessage, built.joinConfirmedMessage);
    fill(messages.userLeftMessage, built.userLeftMessage);
    fill(messages.userKickedMessage, built.userKickedMessage);
    fill(messages.userAcceptedMessage, built.userAcceptedMessage);
    fill(messages.userPromotedMessage, built.userPromotedMessage);
    fill(messages.userDemotedMessage, built.userDemotedMessage);
    fill(messages.administrationMessage, built.administrationMessage);
    fill(messages.newLeaderMessage, built.newLeaderMessage);
    fill(messages.ratingRiseMessage, built.ratingRiseMessage);
    fill(messages.photoMessage, built.photoMessage);
    fill(messages.resourceRequestMessage, built.resourceRequestMessage);
}

// Returns the controller with its parts wired but without data. FeedController::Inject has to
// follow before the feed is activated, because Awake subscribes to the core only if it is already
// there.
FeedController* BuildFeed(ui::RectTransform* body, float headerHeight) {
    auto* root = ui::CreateStretchedRect("ChatFeed", body->GetGameObject(), 0, 0, headerHeight, 0);
    auto* feed = root->GetGameObject()->AddComponent<FeedController>();

    // A strip with the clan's tag and the invite button.
    auto* strip = ui::CreateTopStrip("TagStrip", root, 0, 70);
    feed->clanTagText = Left(strip, "Tag", "", {400, 60}, {-300, 0}, 30);
    feed->clanTagText->SetColor(kGrey);
    feed->inviteButton = BuildSpriteButton(strip, "Invite", "", {220, 60}, {400, 0}, kAccent);
    BuildLabel(RectOf(feed->inviteButton.Get()), "Text", "CLANS_CHAT_INVITE", {200, 50}, {0, 0}, 28, true)
        ->SetColor(Color::White());

    // The top margin of 80 clears the 70 high tag strip and the bottom margin of 170 clears the
    // input bar, which ends at 160; both leave 10 free.
    auto* area = ui::CreateStretchedRect("Area", root->GetGameObject(), 20, 20, 80, 170);
    auto* feedRect = ui::CreateStretchedRect("Feed", area->GetGameObject());
    ui::ScrollView feedView = Scroll(feedRect, "Scroll");
    feed->feedContainer = feedRect->GetGameObject();
    feed->feedScroll = feedView.scroll;

    // A child of the scrolling content, but not a message: FeedController gives it a row without
    // an item, measures it by the preferred height set below and switches it on only while that
    // row is in the window.
    auto* divider = ui::CreateRect("NewMessagesDivider", feedView.content, {kMessageWidth, 24});
    auto* dividerElement = divider->GetGameObject()->AddComponent<ui::LayoutElement>();
    dividerElement->SetPreferredHeight(24);
    divider->GetGameObject()->AddComponent<ui::RectMask2D>();
    // 1920 wide for a divider of 960, and held at the left. NewMessagesLineAnimator moves it left
    // by less than half its width, so the visible part stays covered at every offset, and the mask
    // cuts off the rest.
    auto* pattern = ui::CreateRect("Pattern", divider, {kMessageWidth * 2, 16});
    pattern->SetAnchors({0, 0.5f}, {0, 0.5f});
    pattern->SetPivot({0, 0.5f});
    ui::Image* patternImage = ui::AddImage(pattern);
    patternImage->SetSprite(CoreSprite(kDividerSprite));
    patternImage->type = ui::Image::Type::Tiled;
    patternImage->raycastTarget = false;
    pattern->GetGameObject()->AddComponent<NewMessagesLineAnimator>();
    divider->GetGameObject()->SetActive(false);
    feed->newMessagesDivider = divider;

    // Parented to the feed container and not to the scrolling content, so it keeps its corner
    // while the rows move and disappears with the feed.
    feed->scrollToBottomButton = BuildSpriteButton(feedRect, "ScrollToBottom", "clan_btn_top", {90, 90}, {0, 0});
    auto* bottomRect = RectOf(feed->scrollToBottomButton.Get());
    bottomRect->SetAnchors({1, 0}, {1, 0});
    bottomRect->SetAnchoredPosition({-60, 60});
    bottomRect->GetGameObject()->SetLocalRotationZ(180);
    feedRect->GetGameObject()->SetActive(false);

    auto* capRect = ui::CreateStretchedRect("EmptyFeed", area->GetGameObject());
    // The placeholder has a scroll view of its own, so an empty feed can be pulled to refresh too:
    // SetActiveScroll points the pull at whichever scroll is showing.
    ui::ScrollView capView = Scroll(capRect, "Scroll");
    auto* empty = Row(capView.content, "Text", 300);
    BuildLabel(empty, "Label", "CLANS_CHAT_EMPTY", {kMessageWidth - 80, 200}, {0, 0}, 36, true)->SetColor(kGrey);
    feed->emptyFeedCap = capRect->GetGameObject();
    feed->emptyFeedScroll = capView.scroll;
    capRect->GetGameObject()->SetActive(false);

    feed->pullToRefresh = WidgetTemplates::AddPullToRefresh(root->GetGameObject());
    WidgetTemplates::AddCirclePullToRefreshLoader(feedView.scroll);

    BuildInput(feed, root);
    root->GetGameObject()->SetActive(false);
    return feed;
}

}  // namespace Clans::UI::ChatTemplates
