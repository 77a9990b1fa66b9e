/*
 * Builds the clan rankings page and its row by creating rects, adding components and storing
 * pointers to the made parts in the controllers' public fields. BuildClanTopPage puts together the
 * title, the header and the list, takes the list's row template from BuildClanCell and its two
 * edge marks from EdgeMark. No data is loaded here; the controllers fill and switch the parts
 * later. Several header rows share the same space and start hidden, and creation order matters
 * because later siblings draw on top and follow in the list layout. Both public builders return an
 * inactive object that the caller has to activate.
 */
#include "clans/fragments/top/TopTemplates.h"

#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::TopTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

const engine::Color kPaper = ColorUtils::FromHex(0xF6F1EBFFu);
const engine::Color kRow = ColorUtils::FromHex(0xFFFFFFFFu);
const engine::Color kInk = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kMuted = ColorUtils::FromHex(0x8A7F76FFu);

// Rows are 1000 wide against the 1080 of the header rows, which leaves 40 on each side when they
// are centred.
constexpr float kWidth = 1000;
constexpr float kRowHeight = 150;
constexpr float kTitleHeight = 150;
constexpr float kHeaderHeight = 300;

// Pins a rect to its parent's top edge at the parent's full width. y is negative downwards: the
// header, with y -150 and height 300, covers 150 to 450 below the top. Size and position are both
// overwritten, so own values must be set after this call.
void TopAnchored(ui::RectTransform* rect, float y, float height) {
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, height});
    rect->SetAnchoredPosition({0, y});
}

ui::Text* Left(ui::Text* text) {
    text->alignment = ui::TextAnchor::MiddleLeft;
    return text;
}

// A tab: its off look, with the on look as the toggle's graphic.
ui::Toggle* Tab(ui::RectTransform* parent, const char* name, const char* key, float x, ui::ToggleGroup* group) {
    // Tabs are 300 wide and their centres 310 apart, so they span -520 to -220, -210 to 90 and 100
    // to 400. In a 1080 wide header the search button starts at 410, so wider tabs would run under
    // it.
    auto* rect = ui::CreateRect(name, parent, {300, 96}, {x, 0});
    ui::Image* off = ui::AddImage(rect);
    off->SetSprite(CoreSprite(kTabSprite));
    off->type = ui::Image::Type::Sliced;
    auto* onRect = ui::CreateStretchedRect("On", rect->GetGameObject());
    ui::Image* on = ui::AddImage(onRect);
    on->SetSprite(CoreSprite(kTabOnSprite));
    on->type = ui::Image::Type::Sliced;
    // The on look covers the whole tab, so it lets taps through to the off plate, which sits on
    // the toggle's own object.
    on->raycastTarget = false;
    // Made after the on look so that the text draws over both looks.
    BuildLabel(rect, "Text", key, {280, 80}, {0, 0}, 32, true)->SetColor(kInk);
    on->CrossFadeAlpha(0, 0, true);  // off until the toggle turns on
    auto* toggle = rect->GetGameObject()->AddComponent<ui::Toggle>();
    toggle->graphic = on;
    toggle->SetGroup(group);
    return toggle;
}

// A filter toggle with its label; starts on.
ui::Toggle* Filter(ui::RectTransform* parent, const char* name, const char* key, engine::Vector2 at) {
    auto* rect = ui::CreateRect(name, parent, {360, 80}, at);
    // The box spans -180 to -116, flush with the left edge of the 360 wide row, and the label runs
    // from -95 to 175.
    auto* box = ui::CreateRect("Box", rect, {64, 64}, {-148, 0});
    ui::AddImage(box, ColorUtils::FromHex(0xE4DCD3FFu));
    auto* check = ui::CreateRect("Check", box, {40, 40});
    ui::Image* mark = ui::AddImage(check, kAccent);
    mark->raycastTarget = false;
    Left(BuildLabel(rect, "Text", key, {270, 70}, {40, 0}, 30, true))->SetColor(kInk);
    auto* toggle = rect->GetGameObject()->AddComponent<ui::Toggle>();
    toggle->graphic = mark;
    // Sets the starting state without raising the change event.
    toggle->SetIsOnWithoutNotify(true);
    return toggle;
}

ui::Text* Plain(ui::RectTransform* parent, const char* name, engine::Vector2 size, engine::Vector2 at, int fontSize) {
    return BuildLabel(parent, name, "", size, at, fontSize, false);
}

}  // namespace

// Makes one row as an inactive template. Its views hold no clan until ClanCellController is given
// one through SetData.
ClanCellController* BuildClanCell(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("ClanCell", parent, {kWidth, kRowHeight});
    // Gives the list's vertical layout the row height. The spacers stand for rows without a view,
    // so rows of differing heights would upset the length of the content.
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(kRowHeight);
    auto* cell = rect->GetGameObject()->AddComponent<ClanCellController>();
    auto* plate = ui::CreateStretchedRect("Plate", rect->GetGameObject(), 10, 10, 8, 8);
    ui::AddImage(plate, kRow);
    // Clips the move mark while it is parked beside the row; without the mask it would show to the
    // right of the plate.
    rect->GetGameObject()->AddComponent<ui::RectMask2D>();
    cell->button = ui::AddButton(plate);

    // The own clan's mark slides in from the right edge under the texts.
    auto* move = ui::CreateRect("UserClanMoveMark", rect, {kWidth, kRowHeight - 16});
    ui::Image* moveImage = ui::AddImage(move, ColorUtils::FromHex(0xF3D9C9FFu));
    // Once slid in, the mark lies over the plate that carries the button, so it must not take the
    // tap.
    moveImage->raycastTarget = false;
    // Parked one full width to the right: the row spans -500 to 500 and the mark 500 to 1500. At x
    // 0 it covers the row, and its height of 134 matches the plate, which is inset by 8 at top and
    // bottom.
    move->SetAnchoredPosition({kWidth, 0});
    cell->userClanMoveMark = move;

    // The columns run from the left: place -490 to -350, icon -342 to -238, title -220 to 220.
    // Widening one means moving its neighbours.
    cell->placeText = Plain(rect, "Place", {140, 80}, {-420, 0}, 38);
    cell->placeText->SetColor(kAccent);
    cell->iconView = WidgetTemplates::BuildPredefinedIconView(rect->GetGameObject(), false, {104, 104});
    cell->iconView->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-290, 0});
    cell->titleText = Left(Plain(rect, "Title", {440, 60}, {0, 22}, 36));
    cell->userAmountText = Left(Plain(rect, "Members", {300, 44}, {-70, -34}, 28));
    cell->userAmountText->SetColor(kMuted);
    cell->scoreText = Plain(rect, "Score", {220, 60}, {360, 0}, 34);
    auto* scoreIcon = ui::CreateRect("ScoreIcon", rect, {44, 44}, {470, 0});
    // Despite its name this is the view component on the icon, not the SpritePack that the cell
    // receives in Inject.
    auto* scorePack = scoreIcon->GetGameObject()->AddComponent<SpritePackView>();
    scorePack->image = ui::AddImage(scoreIcon);
    scorePack->image->raycastTarget = false;
    cell->scoreImage = scorePack;

    auto* privacy = ui::CreateRect("Privacy", rect, {44, 44}, {250, 22});
    ui::Image* lock = ui::AddImage(privacy);
    lock->SetSprite(CoreSprite(kPrivacySprite));
    lock->raycastTarget = false;
    cell->privacyMarker = privacy->GetGameObject();
    auto* own = ui::CreateRect("UserClanMarker", rect, {56, 56}, {250, -30});
    ui::Image* star = ui::AddImage(own);
    star->SetSprite(CoreSprite(kOwnClanSprite));
    star->raycastTarget = false;
    cell->userClanMarker = own->GetGameObject();
    // Hidden at first, so a fresh row does not pass for the player's own clan.
    own->GetGameObject()->SetActive(false);
    rect->GetGameObject()->SetActive(false);
    return cell;
}

namespace {

// Hands back two things: the mark itself goes into slot, which refers to a field of the list, and
// the controller of its texts is returned for markControllers.
TopMarkController* EdgeMark(engine::GameObject* parent, bool top, engine::Ref<EdgeAnchoredMark>& slot) {
    EdgeAnchoredMark* mark = WidgetTemplates::BuildEdgeAnchoredMark(parent, top, 120);
    slot = mark;
    auto* rect = mark->GetComponent<ui::RectTransform>();
    // The tint is the colour of the row's move mark. A mark without an image is left untinted.
    if (auto* image = mark->GetComponent<ui::Image>()) image->SetColor(ColorUtils::FromHex(0xF3D9C9FFu));
    auto* contents = mark->GetGameObject()->AddComponent<TopMarkController>();
    contents->placeText = Plain(rect, "Place", {160, 80}, {-400, 0}, 38);
    contents->placeText->SetColor(kAccent);
    contents->nameText = Left(Plain(rect, "Name", {640, 80}, {60, 0}, 36));
    return contents;
}

}  // namespace

// Builds the page from the top down: title band 0 to 150, header 150 to 450, list from 450 to the
// bottom. The list's inset is the sum of the two height constants, so it follows when either
// changes.
ClanTopFragment* BuildClanTopPage(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("ClanTopFragment", parent);
    auto* page = rect->GetGameObject()->AddComponent<ClanTopFragment>();
    auto* container = ui::CreateStretchedRect("Container", rect->GetGameObject());
    page->container = container;
    page->background = ui::AddImage(container, kPaper);

    page->title = BuildLabel(container, "Title", "CLANS_TOP_TITLE", {700, 100}, {}, 52, true);
    TopAnchored(page->title->GetComponent<ui::RectTransform>(), -20, 100);
    // Narrows the title to leave 200 free on each side. It has to follow TopAnchored, which resets
    // the width to the parent's.
    page->title->GetComponent<ui::RectTransform>()->SetSizeDelta({-400, 100});

    // ---- header
    auto* headerRect = ui::CreateRect("Header", container, {0, kHeaderHeight});
    TopAnchored(headerRect, -kTitleHeight, kHeaderHeight);
    headerRect->GetGameObject()->AddComponent<ui::LayoutElement>()->SetMinSize({1080, kHeaderHeight});
    auto* headerContent = ui::CreateStretchedRect("Content", headerRect->GetGameObject());
    auto* header = headerRect->GetGameObject()->AddComponent<ClanTopRollable>();
    // Picks up the LayoutElement added above, so that one must exist first.
    header->layoutElement = headerRect->GetComponent<ui::LayoutElement>();
    header->unrolledHeight = 130;
    header->content = headerContent;

    auto* tabsRect = ui::CreateRect("Tabs", headerContent, {1080, 110});
    TopAnchored(tabsRect, 0, 110);
    // One group for the three tabs makes them exclusive: turning one on turns the others off.
    auto* group = tabsRect->GetGameObject()->AddComponent<ui::ToggleGroup>();
    auto* tabs = tabsRect->GetGameObject()->AddComponent<ClanTop::TopSwitchController>();
    tabs->localTop = Tab(tabsRect, "Local", "CLANS_TOP_LOCAL", -370, group);
    tabs->worldTop = Tab(tabsRect, "World", "CLANS_TOP_WORLD", -60, group);
    tabs->newTop = Tab(tabsRect, "Recommended", "CLANS_TOP_RECOMMENDED", 250, group);
    // The lit tab, topType and the list's initial currentTop must agree; here they are all Local.
    // The tab is set without a change event.
    tabs->localTop->SetIsOnWithoutNotify(true);
    tabs->topType = TopType::Local;
    header->topSwitch = tabs;
    header->topTabsContainer = tabsRect->GetGameObject();

    // Search and its disabled twin stay at the header's right edge.
    SearchingController* searching = rect->GetGameObject()->AddComponent<SearchingController>();
    ui::Button* search = BuildSpriteButton(headerContent, "SearchButton", kSearchSprite, {110, 110}, {});
    auto* searchRect = search->GetComponent<ui::RectTransform>();
    searchRect->SetAnchors({1, 1}, {1, 1});
    searchRect->SetPivot({1, 1});
    searchRect->SetAnchoredPosition({-20, 0});
    searching->searchButton = search;
    auto* inactive = ui::CreateRect("InactiveSearchButton", headerContent, {110, 110});
    // Same anchor, pivot, size and offset as the search button, so swapping the two moves nothing
    // on screen. They overlap fully, which is why this one starts inactive.
    inactive->SetAnchors({1, 1}, {1, 1});
    inactive->SetPivot({1, 1});
    inactive->SetAnchoredPosition({-20, 0});
    ui::AddImage(inactive)->SetSprite(CoreSprite(kSearchOffSprite));
    inactive->GetGameObject()->SetActive(false);
    searching->inactiveSearchButton = inactive->GetGameObject();

    auto* flagRow = ui::CreateRect("FlagRow", headerContent, {1080, 120});
    TopAnchored(flagRow, -130, 120);
    // The player's flag sits in the flag row but belongs to the tabs: the search form's filters
    // take its place while the form is open, and hide with the tabs.
    auto* playerFlag = ui::CreateRect("PlayerCountry", tabsRect, {120, 90}, {-440, -135});
    // The offset of -135 counts from the centre of the tabs row, which is 55 below the header's
    // top. That puts the flag's centre at 190, the middle of the flag row, which spans 130 to 250.
    header->playerCountryImage = ui::AddImage(playerFlag);
    header->playerCountryImage->preserveAspect = true;
    auto* countryTop = ui::CreateRect("CountryTop", flagRow, {420, 110}, {-130, 0});
    for (int i = 0; i < kCountryViews; ++i) {
        CountryTopView* view = WidgetTemplates::BuildCountryTopView(countryTop->GetGameObject());
        auto* viewRect = view->GetComponent<ui::RectTransform>();
        viewRect->SetSizeDelta({120, 90});
        // Views 0, 1 and 2 centre on -140, 0 and 140 and, at 120 wide, span -200 to 200 of the 420
        // wide container. A fourth would land outside it.
        viewRect->SetAnchoredPosition({-140.0f + 140.0f * static_cast<float>(i), 0});
        view->image->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, 0});
        view->image->GetComponent<ui::RectTransform>()->SetSizeDelta({110, 80});
        view->nameCountry->GetGameObject()->SetActive(false);
        header->countryTopViews.emplace_back(view);
    }
    countryTop->GetGameObject()->SetActive(false);
    header->countryTopContainer = countryTop->GetGameObject();
    // The flag row is shared out as player's flag -500 to -380, country top -340 to 80 and this
    // button 150 to 510.
    auto* create = ui::CreateRect("CreateClan", flagRow, {360, 100}, {330, 0});
    ui::Button* createButton = BuildSpriteButton(create, "CreateClanButton", "", {360, 100}, {}, kAccent);
    BuildLabel(createButton->GetComponent<ui::RectTransform>(), "Text", "CLANS_CREATE_CLAN", {340, 80}, {}, 32, true)
        ->SetColor(engine::Color::White());
    header->createClanButton = createButton;
    header->createClanContainer = create->GetGameObject();

    // ---- search form rows, shown only while it is open
    auto* nameRow = ui::CreateRect("SearchName", headerContent, {1080, 110});
    // Takes the same band as the tabs, 0 to 110, so the two must not be shown together.
    TopAnchored(nameRow, 0, 110);
    StateExtendedInputField* name = WidgetTemplates::BuildInputField(nameRow->GetGameObject(), {820, 96});
    // The field spans -500 to 320 and leaves the right end to the search button.
    name->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-90, 0});
    // The placeholder is not typed as a text, so the hint is set only when the cast succeeds.
    if (auto* hint = dynamic_cast<ui::Text*>(name->placeholder.Get())) {
        hint->SetText("CLANS_SEARCH_HINT");
        hint->GetGameObject()->AddComponent<LocalizationController>();
    }
    // The field is switched off apart from its row, so both have to be active before it shows. The
    // row is reached through the header's searchContainers, the field through the searching
    // controller.
    name->GetGameObject()->SetActive(false);
    searching->clanNameInputField = name;
    nameRow->GetGameObject()->SetActive(false);
    auto* filterRow = ui::CreateRect("SearchFilters", headerContent, {1080, 180});
    // Spans 115 to 295, between the name row, which ends at 110, and the rollup line at 296 to
    // 300, the bottom of the header.
    TopAnchored(filterRow, -115, 180);
    searching->publicClanToggle = Filter(filterRow, "PublicOnly", "CLANS_SEARCH_PUBLIC", {-330, 40});
    searching->canJoinToggle = Filter(filterRow, "CanJoin", "CLANS_SEARCH_CAN_JOIN", {-330, -50});
    SearchCountrySelector* country = WidgetTemplates::BuildSearchCountrySelector(filterRow->GetGameObject());
    country->GetComponent<ui::RectTransform>()->SetAnchoredPosition({250, 0});
    searching->countrySelector = country;
    filterRow->GetGameObject()->SetActive(false);
    // Both form rows sit in one list so that the header can show and hide them together.
    header->searchContainers = {nameRow->GetGameObject(), filterRow->GetGameObject()};
    auto* rollup = ui::CreateRect("Rollup", headerContent, {0, 4});
    TopAnchored(rollup, -296, 4);
    ui::AddImage(rollup, ColorUtils::FromHex(0xE4DCD3FFu))->raycastTarget = false;
    rollup->GetGameObject()->SetActive(false);
    header->rollupContainer = rollup->GetGameObject();
    page->rollable = header;
    page->searching = searching;

    // ---- list
    auto* listRect = ui::CreateStretchedRect("List", container->GetGameObject(), 0, 0, kTitleHeight + kHeaderHeight, 0);
    auto view = ui::CreateScrollView("Scroll", listRect, {1080, 1400}, {1080, 0});
    // Replaces the fixed size given above with that of the list area.
    ui::Stretch(view.scroll->GetComponent<ui::RectTransform>());
    view.scroll->horizontal = false;
    auto* content = view.content;
    content->SetAnchors({0, 1}, {1, 1});
    // With the pivot at the top, the content grows downwards as rows are added and its top edge
    // stays put.
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    auto* layout = content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    // Children keep their own width of 1000 and are centred, instead of being stretched to the
    // content.
    layout->childControlWidth = false;
    layout->childAlignment = ui::TextAnchor::UpperCenter;
    // Sets the content's height to the sum of its children's preferred heights, spacers included.
    // The scroll range depends on it, since the content starts with a height of 0.
    content->GetGameObject()->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    page->scroll = view.scroll;

    auto* list = listRect->GetGameObject()->AddComponent<TopListController>();
    list->root = content;
    list->scroll = view.scroll;
    auto* notFound = BuildLabel(content, "NotFound", "CLANS_TOP_NOT_FOUND", {kWidth, 110}, {}, 34, true);
    notFound->SetColor(kMuted);
    notFound->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(110);
    // An inactive child takes no room in the layout, so the alert and the title below leave no gap
    // while hidden.
    notFound->GetGameObject()->SetActive(false);
    list->clansNotFoundedAlert = notFound->GetGameObject();
    auto* recommended = BuildLabel(content, "RecommendationsTitle", "CLANS_TOP_RECOMMENDED_TITLE", {kWidth, 90}, {}, 36, true);
    recommended->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(90);
    recommended->GetGameObject()->SetActive(false);
    list->recomendationsTitle = recommended->GetGameObject();
    // The template hangs beside the scroll view and not in the content, so the layout does not
    // count it as a row.
    list->cellPrefab = BuildClanCell(listRect->GetGameObject());

    // Last child of the content when built. Rows and spacers put in later must go before it for
    // the loader to stay at the bottom.
    auto* end = ui::CreateRect("ListEnd", content, {kWidth, TopListController::loaderBaseHeightDefault});
    list->loaderLayoutElement = end->GetGameObject()->AddComponent<ui::LayoutElement>();
    // The same constant is the default of the list's loaderBaseHeight, so the two start out equal.
    // The 56 high loader leaves 6 above and below.
    list->loaderLayoutElement->SetMinHeight(TopListController::loaderBaseHeightDefault);
    list->loaderTransform = end;
    list->loader = WidgetTemplates::BuildCircleLoader(end->GetGameObject(), {56, 56});

    // The marks are children of the list area, made after the scroll view: they stay in place
    // while rows scroll and draw over them. The top mark comes first in markControllers.
    list->markControllers.emplace_back(EdgeMark(listRect->GetGameObject(), true, list->topEdgeMark));
    list->markControllers.emplace_back(EdgeMark(listRect->GetGameObject(), false, list->bottomEdgeMark));
    page->topList = list;
    rect->GetGameObject()->SetActive(false);
    return page;
}

}  // namespace Clans::UI::TopTemplates
