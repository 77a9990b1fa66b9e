/*
 * Builds, in code, the object trees of the player's profile, profile editor, invites and support
 * pages. Each page builder starts with BuildPage, which makes the page object, its component and a
 * sheet, then lays widgets on the sheet and stores them in the component's fields, through which
 * the page code later reaches them. The small helpers share one way of placing things: blocks hang
 * from the top of the sheet, and their contents are placed from the block's centre. Built without
 * a parent, a page lands under one inactive holder and serves as a template. Fill builds such
 * templates once and hands them to the configuration slots that are still empty.
 */
#include "clans/fragments/profile/PlayerPagesTemplates.h"

#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::PlayerPagesTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kDark = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kMuted = ColorUtils::FromHex(0x7A6E66FFu);
// The face of the price button's inactive twin, which is otherwise built by the same steps as the
// live button.
const engine::Color kInactive = ColorUtils::FromHex(0xB9B0A8FFu);
const engine::Color kSheet = ColorUtils::FromHex(0xF3EEE8FFu);
constexpr const char* kPanelSprite = "clan_panel_bg";
constexpr const char* kPlateSprite = "clan_plate_bg";
constexpr const char* kPrivateSprite = "clan_icon_private";

// The shared parent of the templates, made on first use. It is switched off before anything is
// attached to it, so whatever is built below stays inactive in the hierarchy, and it is kept
// across scene loads because the static references in Fill outlive a scene.
engine::GameObject* Holder() {
    static engine::Ref<engine::GameObject> holder;
    if (!holder) {
        auto* object = engine::GameObject::Create("~~ClanPlayerPages");
        object->SetActive(false);
        engine::DontDestroyOnLoad(object);
        holder = object;
    }
    return holder.Get();
}

// A page: the stretched page object with its component, a sheet as its container and a title
// under the stack's controls.
template <class Page>
Page* BuildPage(engine::GameObject* parent, const char* name, const char* titleKey, ui::RectTransform*& sheet) {
    // Without a parent the page goes under the inactive holder and acts as a template; with one it
    // is built in place. The component is the return value, so the sheet comes back through the
    // reference parameter for the caller to fill.
    auto* rect = ui::CreateStretchedRect(name, parent != nullptr ? parent : Holder());
    auto* page = rect->GetGameObject()->AddComponent<Page>();
    sheet = ui::CreateStretchedRect("Container", rect->GetGameObject(), 0, 0, 120, -40);
    ui::Image* image = ui::AddImage(sheet, kSheet);
    image->SetSprite(CoreSprite(kPanelSprite));
    image->type = ui::Image::Type::Sliced;
    page->container = sheet;
    auto* title = BuildLabel(sheet, "Title", titleKey, {700, 90}, {}, 50, true);
    auto* titleRect = title->GetComponent<ui::RectTransform>();
    // Anchors and pivot both sit at the top centre, so the -40 is measured from the sheet's top
    // edge to the title's top edge, whatever height the stretched sheet ends up with.
    titleRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    titleRect->SetPivot({0.5f, 1});
    titleRect->SetAnchoredPosition({0, -40});
    title->SetColor(kDark);
    return page;
}

// Moves the anchors and the pivot to the top centre, so y becomes the distance from the parent's
// top edge to the rect's own top edge, negative downwards; x is kept. Blocks can then be stacked
// by adding heights: the profile's details plate starts at -580 and is 300 high, so it ends at
// -880, and the clan plate at -910 leaves a gap of 30. Returns the rect so that calls can be
// nested.
ui::RectTransform* TopAt(ui::RectTransform* rect, float y) {
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
    return rect;
}

// With localised set, the text is a localisation key; otherwise it is shown as given. The colour
// is applied here because BuildLabel takes none.
ui::Text* Label(ui::RectTransform* parent, const char* name, const std::string& text, engine::Vector2 size, engine::Vector2 at,
                int fontSize, bool localised = false, engine::Color colour = kDark) {
    ui::Text* label = BuildLabel(parent, name, text, size, at, fontSize, localised);
    label->SetColor(colour);
    return label;
}

// Only the text inside the box is aligned to the left: the position still refers to the box's
// centre. To line up two left edges, shift each box by half its width.
ui::Text* LeftLabel(ui::RectTransform* parent, const char* name, const std::string& text, engine::Vector2 size, engine::Vector2 at,
                    int fontSize, bool localised = false, engine::Color colour = kDark) {
    ui::Text* label = Label(parent, name, text, size, at, fontSize, localised, colour);
    label->alignment = ui::TextAnchor::MiddleLeft;
    return label;
}

ui::Button* TextButton(ui::RectTransform* parent, const char* name, const char* key, engine::Vector2 size, engine::Vector2 at,
                       engine::Color colour = kAccent) {
    ui::Button* button = BuildSpriteButton(parent, name, "", size, at, colour);
    // The label is 15 units narrower than the button on each side and 10 at top and bottom, so a
    // 480 by 96 button gets a 450 by 76 label. An empty key is not localised, which leaves the
    // text to whoever owns the button.
    Label(button->GetComponent<ui::RectTransform>(), "Text", key, {size.x - 30, size.y - 20}, {0, 0}, 34, *key != '\0',
          engine::Color::White());
    return button;
}

// The plate hangs from the parent's top edge at the given offset, while its children are placed
// from its centre. A child's y therefore has to stay within half the plate's height.
ui::RectTransform* Plate(ui::RectTransform* parent, const char* name, engine::Vector2 size, float top) {
    auto* rect = TopAt(ui::CreateRect(name, parent, size), top);
    ui::Image* image = ui::AddImage(rect, engine::Color::White());
    image->SetSprite(CoreSprite(kPlateSprite));
    image->type = ui::Image::Type::Sliced;
    return rect;
}

// A caption on the left and a value on the right of one row of a plate.
ui::Text* Row(ui::RectTransform* parent, const char* name, const char* captionKey, float y, ui::Text** caption = nullptr) {
    // An empty key yields a caption that is not localised; the caller then takes it through the
    // last parameter and lets the page write it.
    const bool localised = *captionKey != '\0';
    // The caption box spans x from -410 to 10 and the value box from 20 to 460, so both fit the
    // half width of 470 of a 940 plate without touching. The joined name is a temporary that lives
    // until this statement ends.
    ui::Text* label = LeftLabel(parent, (std::string(name) + "Caption").c_str(), captionKey, {420, 60}, {-200, y}, 32, localised, kMuted);
    if (caption != nullptr) *caption = label;
    ui::Text* value = LeftLabel(parent, name, "", {440, 60}, {240, y}, 32);
    return value;
}

// A vertical list whose height follows its rows.
ui::RectTransform* RowList(ui::RectTransform* parent, const char* name) {
    // The height starts at zero because the fitter sets it from the rows, and the group in turn
    // sizes each row by its preferred height. Three invite rows of 120 with two gaps of 12 come to
    // 384. A row without a preferred height would break this sum.
    auto* list = ui::CreateRect(name, parent, {900, 0});
    auto* group = list->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    group->spacing = 12;
    group->childForceExpandHeight = false;
    group->childControlHeight = true;
    auto* fitter = list->GetGameObject()->AddComponent<ui::ContentSizeFitter>();
    fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    list->GetGameObject()->AddComponent<ui::LayoutElement>();
    return list;
}

// An invited player's row: icon and name; the available kind has a take button.
engine::GameObject* BuildInviteRow(const char* name, bool available) {
    // Rows are templates for the lists, so they go under the holder and not under the page, even
    // when the page itself is built with a parent. The preferred height below is what RowList's
    // group reads.
    auto* rect = ui::CreateRect(name, Holder(), {900, 120});
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->preferredHeight = 120;
    ui::Image* image = ui::AddImage(rect, engine::Color::White());
    image->SetSprite(CoreSprite(kPlateSprite));
    image->type = ui::Image::Type::Sliced;
    auto* cell = rect->GetGameObject()->AddComponent<InviteCellController>();
    cell->icon = WidgetTemplates::BuildPredefinedIconView(rect->GetGameObject(), false, {90, 90});
    cell->icon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-385, 0});
    cell->nicknameText = LeftLabel(rect, "Nickname", "", {460, 70}, {-90, 0}, 34);
    // The collected kind ends here with a fixed caption. It has no RewardController and its
    // currencyIconView stays unset, so code that handles both kinds has to allow for that.
    if (!available) {
        Label(rect, "Taken", "CLANS_INVITES_TAKEN", {220, 60}, {320, 0}, 28, true, kMuted);
        return rect->GetGameObject();
    }
    auto* reward = rect->GetGameObject()->AddComponent<RewardController>();
    // The award and the taken look below share one place and size. The taken look starts
    // transparent and lets raycasts through, so at first the button is what the player sees and
    // presses.
    auto* award = ui::CreateRect("Award", rect, {240, 90}, {310, 0});
    reward->awardGroup = award->GetGameObject()->AddComponent<ui::CanvasGroup>();
    reward->button = TextButton(award, "Take", "", {240, 90}, {0, 0});
    // The row sits under the inactive holder, so the search has to include inactive objects to
    // find the label that TextButton made.
    reward->rewardText = reward->button->GetComponentInChildren<ui::Text>(true);
    auto* currency = ui::CreateRect("Currency", reward->button->GetComponent<ui::RectTransform>(), {48, 48}, {85, 0});
    cell->currencyIconView = currency->GetGameObject()->AddComponent<SpritePackView>();
    cell->currencyIconView->image = ui::AddImage(currency);
    cell->currencyIconView->image->raycastTarget = false;
    auto* animator = reward->button->GetGameObject()->AddComponent<Korvel::UI::ButtonLoaderAnimator>();
    animator->button = reward->button;
    animator->content = ui::CreateStretchedRect("Content", award->GetGameObject())->GetGameObject()->AddComponent<ui::CanvasGroup>();
    // Content covers the same area as the button and follows it among the children, so it is kept
    // from taking the button's presses.
    animator->content->blocksRaycasts = false;
    reward->buttonAnimator = animator;
    auto* taken = ui::CreateRect("TakenLook", rect, {240, 90}, {310, 0});
    reward->takenGroup = taken->GetGameObject()->AddComponent<ui::CanvasGroup>();
    reward->takenGroup->alpha = 0;
    reward->takenGroup->blocksRaycasts = false;
    Label(taken, "Text", "CLANS_INVITES_TAKEN", {240, 60}, {0, 0}, 28, true, kMuted);
    return rect->GetGameObject();
}

// The row template of the third list, lower than an invite row at 70. Its caption is fixed, and
// the time text is handed to the controller to fill.
engine::GameObject* BuildClickRow() {
    auto* rect = ui::CreateRect("LinkClick", Holder(), {900, 70});
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->preferredHeight = 70;
    auto* row = rect->GetGameObject()->AddComponent<UncollectedInviteController>();
    LeftLabel(rect, "Caption", "CLANS_INVITES_CLICK", {500, 60}, {-190, 0}, 30, true, kMuted);
    row->timeText = LeftLabel(rect, "Time", "", {360, 60}, {260, 0}, 30);
    return rect->GetGameObject();
}

}  // namespace

// The blocks follow each other down the sheet: icon from -150 to -370, nickname from -390 to -470,
// score row from -480 to -550, details from -580 to -880 and clan plate from -910 to -1170.
// Changing one height means moving everything below it.
ProfileFragment* BuildProfilePage(engine::GameObject* parent) {
    ui::RectTransform* sheet = nullptr;
    auto* page = BuildPage<ProfileFragment>(parent, "ProfileFragment", "CLANS_PROFILE_TITLE", sheet);
    page->background = sheet->GetComponent<ui::Image>();

    page->iconView = WidgetTemplates::BuildPredefinedIconView(sheet->GetGameObject(), true, {220, 220});
    TopAt(page->iconView->GetComponent<ui::RectTransform>(), -150);
    // TopAt works on and returns the rect, so the text component is fetched back from the same
    // object.
    page->nicknameText = TopAt(Label(sheet, "Nickname", "", {900, 80}, {}, 52)->GetComponent<ui::RectTransform>(), -390)
                             ->GetComponent<ui::Text>();
    auto* scoreRow = TopAt(ui::CreateRect("Score", sheet, {900, 70}), -480);
    auto* scoreIcon = ui::CreateRect("ScoreIcon", scoreRow, {56, 56}, {-120, 0});
    auto* scoreView = scoreIcon->GetGameObject()->AddComponent<SpritePackView>();
    scoreView->image = ui::AddImage(scoreIcon);
    // The view is made without a sprite: ProfileFragment::Inject gives each view in this list the
    // score icon pack from the settings.
    page->scoreImages.emplace_back(scoreView);
    page->scoreText = LeftLabel(scoreRow, "ScoreText", "", {300, 64}, {60, 0}, 40);
    page->weeklyScoreText = LeftLabel(scoreRow, "WeeklyScore", "", {200, 64}, {300, 0}, 32, false, ColorUtils::FromHex(0x3C8D2FFFu));

    auto* details = Plate(sheet, "Details", {940, 300}, -580);
    // The online and country lines each get an object of their own, because ProfileFragment::Fill
    // hides them as a whole: the first for a player without clan user data, the second when no
    // country is set. The in-game line has no such wrapper and stays visible.
    auto* online = ui::CreateRect("Online", details, {900, 70}, {0, 95});
    page->onlineContainer = online->GetGameObject();
    page->onlineText = Label(online, "OnlineText", "", {900, 64}, {0, 0}, 32, false, kMuted);
    auto* country = ui::CreateRect("Country", details, {900, 70}, {0, 10});
    page->countryContainer = country->GetGameObject();
    LeftLabel(country, "CountryCaption", "CLANS_PROFILE_COUNTRY", {420, 60}, {-200, 0}, 32, true, kMuted);
    auto* flag = ui::CreateRect("Flag", country, {64, 48}, {60, 0});
    page->countryImage = ui::AddImage(flag);
    page->countryText = LeftLabel(country, "CountryText", "", {340, 60}, {290, 0}, 32);
    page->inGameText = Row(details, "InGame", "CLANS_PROFILE_IN_GAME", -80);

    auto* plateRect = Plate(sheet, "ClanPlate", {940, 260}, -910);
    auto* plate = plateRect->GetGameObject()->AddComponent<ClanInfo>();
    page->clanInfo = plate;
    // The whole plate is the button. It stays pressable without a clan, and
    // ProfileFragment::OpenClan ignores the press in that case.
    page->clanButton = ui::AddButton(plateRect);
    // Two stretched layers cover the same plate, and ClanInfo::UpdateView shows one and hides the
    // other. A widget that needs a clan belongs in the second, or it would show through when there
    // is none.
    auto* none = ui::CreateStretchedRect("NotInClan", plateRect->GetGameObject());
    plate->notInClanContainer = none->GetGameObject();
    Label(none, "Text", "CLANS_PROFILE_NO_CLAN", {860, 80}, {0, 0}, 36, true, kMuted);
    auto* in = ui::CreateStretchedRect("InClan", plateRect->GetGameObject());
    plate->inClanContainer = in->GetGameObject();
    plate->iconView = WidgetTemplates::BuildPredefinedIconView(in->GetGameObject(), true, {160, 160});
    plate->iconView->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-350, 0});
    plate->clanNameText = LeftLabel(in, "ClanName", "", {520, 70}, {40, 60}, 42);
    // Place, score and members share the lower line: their boxes span -220 to -60, -30 to 230 and
    // 260 to 420, to the right of the icon, which ends at -270.
    plate->placeText = LeftLabel(in, "Place", "", {160, 60}, {-140, -20}, 34, false, kAccent);
    plate->scoreText = LeftLabel(in, "ClanScore", "", {260, 60}, {100, -20}, 34);
    plate->userAmountText = LeftLabel(in, "Members", "", {160, 60}, {340, -20}, 34, false, kMuted);
    auto* privacy = ui::CreateRect("Private", in, {48, 48}, {400, 60});
    ui::AddImage(privacy)->SetSprite(CoreSprite(kPrivateSprite));
    plate->privacyMarker = privacy->GetGameObject();

    SubmitControl* edit = WidgetTemplates::BuildSubmitControl(sheet->GetGameObject());
    if (auto* text = edit->submitButton->GetComponentInChildren<ui::Text>(true)) {
        // The key goes in as the text before the LocalizationController is added, so the
        // controller has a key to work from as soon as it runs.
        text->SetText("CLANS_PROFILE_EDIT");
        text->GetGameObject()->AddComponent<LocalizationController>();
    }
    page->submitControl = edit;
    return page;
}

// Builds the editor from the top down (nickname, icon, country) and fixes the price bar to the
// bottom edge. The fields set here are the ones ProfileEditFragment reads to detect changes and to
// send them.
ProfileEditFragment* BuildProfileEditPage(engine::GameObject* parent) {
    ui::RectTransform* sheet = nullptr;
    auto* page = BuildPage<ProfileEditFragment>(parent, "ProfileEditFragment", "CLANS_PROFILE_EDIT_TITLE", sheet);
    page->background = sheet->GetComponent<ui::Image>();
    // The lookup depends on the child name that BuildPage gives the title; rename it in one place
    // and the other has to follow.
    page->title = sheet->GetGameObject()->FindChild("Title")->GetComponent<ui::Text>();

    ErrorInputView* nickname = WidgetTemplates::BuildErrorInputView(sheet->GetGameObject());
    TopAt(nickname->GetComponent<ui::RectTransform>(), -150);
    nickname->title->SetText("CLANS_REGISTER_NICKNAME");
    // The colour kept as normal and the colour shown now are set to the same value, so the title
    // does not change shade when an error is cleared.
    nickname->titleNormalColor = kDark;
    nickname->title->SetColor(kDark);
    nickname->title->GetGameObject()->AddComponent<LocalizationController>();
    // Both fields point into one widget: nameInput is its text field, nameError the view around it
    // that shows the counter and the validation messages.
    page->nameInput = nickname->inputField;
    page->nameError = nickname;

    BuildLabel(sheet, "IconTitle", "CLANS_REGISTER_ICON", {800, 60}, {}, 34, true)->SetColor(kDark);
    // The label is found again by name, so this string has to match the one in the line above.
    TopAt(sheet->GetGameObject()->FindChild("IconTitle")->GetComponent<ui::RectTransform>(), -400);
    auto* iconEdit = ui::CreateRect("IconEdit", sheet, {720, 400});
    // The editor is 400 high and ends at -860, just above the country title at -880. Its children
    // count from its centre: the random button at -140 with a half height of 55 reaches -195,
    // inside the edge at -200.
    TopAt(iconEdit, -460);
    auto* editor = iconEdit->GetGameObject()->AddComponent<IconEditController>();
    auto* image = ui::CreateRect("Icon", iconEdit, {256, 256}, {0, 60});
    editor->iconImage = ui::AddImage(image);
    editor->iconImage->raycastTarget = false;
    editor->previousButton = BuildSpriteButton(iconEdit, "Previous", "clan_btn_prev", {120, 120}, {-260, 60});
    editor->nextButton = BuildSpriteButton(iconEdit, "Next", "clan_btn_next", {120, 120}, {260, 60});
    editor->randomButton = BuildSpriteButton(iconEdit, "Random", "clan_btn_random", {110, 110}, {0, -140});
    page->editController = editor;

    BuildLabel(sheet, "CountryTitle", "CLANS_REGISTER_COUNTRY", {800, 60}, {}, 34, true)->SetColor(kDark);
    TopAt(sheet->GetGameObject()->FindChild("CountryTitle")->GetComponent<ui::RectTransform>(), -880);
    CountrySelector* country = WidgetTemplates::BuildCountrySelector(sheet->GetGameObject());
    TopAt(country->GetComponent<ui::RectTransform>(), -950);
    page->countrySelector = country;

    // The price bar: balance on the left, the button with the price, or its inactive twin. It
    // keeps to the bottom band, under the stack's scroll-to-top button, which otherwise covers
    // the price.
    auto* bar = ui::CreateRect("PriceBar", sheet, {0, 200});
    // Anchored across the full width at the bottom, with the pivot on the bottom edge. Once the
    // anchors are stretched, a size delta of 0 means as wide as the sheet, so the size is set
    // again after the anchors.
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    bar->SetSizeDelta({0, 200});
    bar->SetAnchoredPosition({0, 0});
    auto* control = bar->GetGameObject()->AddComponent<ProfileCompleteEditSubmitControl>();
    auto* balanceIcon = ui::CreateRect("BalanceIcon", bar, {56, 56}, {-430, 0});
    auto* balanceView = balanceIcon->GetGameObject()->AddComponent<SpritePackView>();
    balanceView->image = ui::AddImage(balanceIcon);
    page->currencyImages.emplace_back(balanceView);
    control->balance = LeftLabel(bar, "Balance", "", {200, 60}, {-280, 0}, 36);
    // Runs once for the live button and once for its twin, at the same place and size. Each run
    // adds a price text to the control and a currency icon to the page, so both buttons get the
    // same price and icon and look alike when swapped.
    auto addPriced = [&](const char* name, engine::Color colour) {
        ui::Button* button = TextButton(bar, name, "CLANS_PROFILE_SAVE", {520, 140}, {180, 0}, colour);
        auto* buttonRect = button->GetComponent<ui::RectTransform>();
        // The caption moves left to make room for the icon and the price. The price box, 100 wide
        // at 210, ends at 260, which is the right edge of the 520 wide button.
        buttonRect->GetGameObject()->FindChild("Text")->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-60, 0});
        auto* icon = ui::CreateRect("CurrencyIcon", buttonRect, {48, 48}, {150, 0});
        auto* view = icon->GetGameObject()->AddComponent<SpritePackView>();
        view->image = ui::AddImage(icon);
        view->image->raycastTarget = false;
        page->currencyImages.emplace_back(view);
        control->neededAmountTexts.emplace_back(Label(buttonRect, "Price", "", {100, 60}, {210, 0}, 34, false, engine::Color::White()));
        return button;
    };
    control->submitButton = addPriced("Submit", kAccent);
    ui::Button* twin = addPriced("SubmitDisabled", kInactive);
    // The twin is for show and must not react to presses. Both buttons are active as built;
    // ProfileEditFragment::OnPageStart calls SetButtonActive, which leaves one of the two visible.
    twin->SetInteractable(false);
    control->disabledButton = twin->GetGameObject();
    page->submitControl = control;
    return page;
}

// Builds a scrolling column of blocks and three lists, plus the row templates for those lists. The
// children's order in the column is their order of creation, so moving a block on the page means
// moving its code.
InvitesFragment* BuildInvitesPage(engine::GameObject* parent) {
    ui::RectTransform* sheet = nullptr;
    auto* page = BuildPage<InvitesFragment>(parent, "InvitesFragment", "CLANS_INVITES_TITLE", sheet);
    page->background = sheet->GetComponent<ui::Image>();
    page->title = sheet->GetGameObject()->FindChild("Title")->GetComponent<ui::Text>();

    auto view = ui::CreateScrollView("Scroll", sheet, {1000, 1500}, {1000, 1500});
    // The scroll view is created with a fixed size and then stretched over the sheet, so it
    // follows the sheet's size and not the 1000 by 1500 given above.
    ui::Stretch(view.viewport->GetComponentInParent<ui::ScrollRect>()->GetComponent<ui::RectTransform>(), 20, 20, 150, 20);
    view.scroll->horizontal = false;
    page->scroll = view.scroll;
    auto* content = view.content;
    // The content hangs from the top across the full width, and its height is left to the fitter
    // below, so it grows downwards as rows are added.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetSizeDelta({0, 0});
    auto* column = content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    column->spacing = 24;
    column->padding.top = 10;
    column->childAlignment = ui::TextAnchor::UpperCenter;
    column->childForceExpandHeight = false;
    column->childForceExpandWidth = false;
    // Children keep their own widths, 940 for blocks and 900 for lists, and the column centres
    // them.
    column->childControlWidth = false;
    auto* fit = content->GetGameObject()->AddComponent<ui::ContentSizeFitter>();
    fit->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;

    // The height is given twice: to the rect, and as the preferred height that the column and its
    // fitter add up.
    auto block = [&](const char* name, float height) {
        auto* rect = ui::CreateRect(name, content, {940, height});
        rect->GetGameObject()->AddComponent<ui::LayoutElement>()->preferredHeight = height;
        ui::Image* image = ui::AddImage(rect, engine::Color::White());
        image->SetSprite(CoreSprite(kPlateSprite));
        image->type = ui::Image::Type::Sliced;
        return rect;
    };
    // A link of a real address is longer than a line: it gets two above the button.
    auto* link = block("LinkBlock", 300);
    // Within the half height of 150, the caption takes 80 to 140, the link -25 to 75 and the
    // button -138 to -42.
    Label(link, "Caption", "CLANS_INVITES_LINK", {880, 60}, {0, 110}, 32, true, kMuted);
    page->linkText = Label(link, "Link", "", {880, 100}, {0, 25}, 30);
    page->linkCodeButton = TextButton(link, "ShareLink", "CLANS_INVITES_SHARE_LINK", {480, 96}, {0, -90});

    auto* reward = block("RewardBlock", 130);
    LeftLabel(reward, "Caption", "CLANS_INVITES_REWARD", {600, 60}, {-140, 0}, 32, true, kMuted);
    page->rewardText = LeftLabel(reward, "Reward", "", {160, 60}, {280, 0}, 40, false, kAccent);
    auto* currency = ui::CreateRect("Currency", reward, {56, 56}, {400, 0});
    page->currencyImage = currency->GetGameObject()->AddComponent<SpritePackView>();
    page->currencyImage->image = ui::AddImage(currency);

    auto* clan = block("ClanCodeBlock", 230);
    page->clanCodeContainer = clan->GetGameObject();
    page->clanCodeDescription = Label(clan, "Description", "", {880, 100}, {0, 45}, 32);
    page->clanCodeButton = TextButton(clan, "ShareClanCode", "CLANS_INVITES_SHARE_CODE", {480, 96}, {0, -60});

    page->availableRoot = RowList(content, "Available");
    page->collectedRoot = RowList(content, "Collected");
    page->uncollectedRoot = RowList(content, "Clicks");
    auto* cap = ui::CreateRect("NoEvents", content, {900, 120});
    cap->GetGameObject()->AddComponent<ui::LayoutElement>()->preferredHeight = 120;
    Label(cap, "Text", "CLANS_INVITES_EMPTY", {900, 100}, {0, 0}, 34, true, kMuted);
    page->noEventsCap = cap->GetGameObject();

    // Each call of BuildInvitesPage makes its own three row templates under the holder, apart from
    // the page's tree.
    page->availablePrefab = BuildInviteRow("AvailableInvite", true);
    page->collectedPrefab = BuildInviteRow("CollectedInvite", false);
    page->uncollectedPrefab = BuildClickRow();
    return page;
}

// Two plates and a button, stacked from the top: details from -160 to -720, community from -760 to
// -1000, the button from -1060.
SupportFragment* BuildSupportPage(engine::GameObject* parent) {
    ui::RectTransform* sheet = nullptr;
    auto* page = BuildPage<SupportFragment>(parent, "SupportFragment", "CLANS_SUPPORT_TITLE", sheet);
    auto* plate = Plate(sheet, "Details", {940, 560}, -160);
    // The six rows are 80 apart, from 210 down to -190. With a row height of 60 they reach 240 and
    // -220, inside the plate's half height of 280.
    page->playerIdText = Row(plate, "PlayerId", "CLANS_SUPPORT_PLAYER_ID", 210);
    page->gameVersionText = Row(plate, "GameVersion", "CLANS_SUPPORT_GAME_VERSION", 130);
    // This caption is not fixed here, so Row hands it back and the page gets it as a label to
    // write. The cloud row below does the same.
    ui::Text* osCaption = nullptr;
    page->osVersionText = Row(plate, "OsVersion", "", 50, &osCaption);
    page->osVersionLabel = osCaption;
    page->deviceModelText = Row(plate, "DeviceModel", "CLANS_SUPPORT_DEVICE", -30);
    ui::Text* cloudCaption = nullptr;
    // The value is a fixed dash that the page gets no reference to; its caption is what the page
    // holds.
    Row(plate, "CloudSave", "", -110, &cloudCaption)->SetText("-");
    page->cloudNameLabel = cloudCaption;
    page->mailLinkText = Row(plate, "Mail", "CLANS_SUPPORT_MAIL", -190);

    auto* group = Plate(sheet, "Community", {940, 240}, -760);
    Label(group, "Caption", "CLANS_SUPPORT_GROUP", {880, 60}, {0, 70}, 32, true, kMuted);
    page->vkGroupLinkText = Label(group, "Link", "", {880, 60}, {0, 10}, 34, false, kAccent);
    page->vkButton = TextButton(group, "OpenGroup", "CLANS_SUPPORT_OPEN_GROUP", {480, 96}, {0, -70});

    page->supportButton = TextButton(sheet, "WriteSupport", "CLANS_SUPPORT_WRITE", {640, 140}, {});
    TopAt(page->supportButton->GetComponent<ui::RectTransform>(), -1060);
    // The address itself writes to it too.
    page->mailButton = ui::AddButton(page->mailLinkText->GetComponent<ui::RectTransform>());
    // The button sits on the text itself, so the text has to accept raycasts for a press to
    // arrive.
    page->mailLinkText->raycastTarget = true;
    page->mailLinkText->SetColor(kAccent);
    return page;
}

// The templates are static, so they are built on the first call and shared by each configuration
// passed later. All four are built even if a slot is already taken, and a taken slot is left
// alone: a configuration with its own invites page receives just the other three.
void Fill(ClansConfiguration& configuration) {
    static engine::Ref<engine::GameObject> profile, edit, invites, support;
    if (!profile) profile = BuildProfilePage()->GetGameObject();
    if (!edit) edit = BuildProfileEditPage()->GetGameObject();
    if (!invites) invites = BuildInvitesPage()->GetGameObject();
    if (!support) support = BuildSupportPage()->GetGameObject();
    auto& pages = configuration.fragments;
    if (!pages.profile) pages.profile = profile;
    if (!pages.profileEdit) pages.profileEdit = edit;
    if (!pages.invites) pages.invites = invites;
    if (!pages.support) pages.support = support;
}

}  // namespace Clans::UI::PlayerPagesTemplates
