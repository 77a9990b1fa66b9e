/*
 * Builds the clan form as a tree of UI objects and wires the refs of the components it adds. Small
 * helpers make a row, a row title, an input field, a toggle and the icon picker; BuildClanEditPage
 * stacks their results in one column and adds the submit bar beneath. The score stepper and the
 * submit bar have builders of their own. Nothing here loads clan data or adds listeners: the page
 * comes back hidden, with placeholder or empty texts for its components to fill.
 */
#include "clans/fragments/edit/EditTemplates.h"

#include "clans/fragments/FragmentTemplates.h"

#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::EditTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

const engine::Color kPaper = ColorUtils::FromHex(0xF6F1EBFFu);
const engine::Color kInk = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kInactive = ColorUtils::FromHex(0xB9B0A8FFu);
const char* const kPrevIconSprite = "clan_btn_prev";
const char* const kNextIconSprite = "clan_btn_next";
const char* const kRandomIconSprite = "clan_btn_random";

// The layout element tells the column how much height to reserve, while the width stays at 1080
// because the column does not control the width of its children.
ui::RectTransform* Row(ui::RectTransform* column, const char* name, float height) {
    auto* rect = ui::CreateRect(name, column, {1080, height});
    rect->GetGameObject()->AddComponent<ui::LayoutElement>()->SetPreferredHeight(height);
    return rect;
}

// The label is 50 high and centred on y, so half the row height minus 25 puts it flush with the
// top edge. For the icon row that is 280 / 2 - 25 = 115, and for the privacy row 160 / 2 - 25 =
// 55.
void RowTitle(ui::RectTransform* row, const char* key, float y) {
    BuildLabel(row, "Title", key, {900, 50}, {0, y}, 30, true)->SetColor(kInk);
}

ErrorInputView* Field(ui::RectTransform* row, const char* key, const char* hintKey) {
    ErrorInputView* view = WidgetTemplates::BuildErrorInputView(row->GetGameObject());
    view->title->SetText(key);
    // The normal colour is stored along with the current one, so the view's idea of a title
    // without an error matches the ink drawn now.
    view->titleNormalColor = kInk;
    view->title->SetColor(kInk);
    // Added after the key has been set as the text, because that text is all the controller is
    // given to work from. The hint below follows the same order.
    view->title->GetGameObject()->AddComponent<LocalizationController>();
    // The placeholder need not be a text. If the cast gives null, the field simply keeps whatever
    // placeholder it has.
    if (auto* hint = dynamic_cast<ui::Text*>(view->inputField->placeholder.Get())) {
        hint->SetText(hintKey);
        hint->GetGameObject()->AddComponent<LocalizationController>();
    }
    return view;
}

// The accent image lies over the inactive plate and serves as the toggle's graphic, so turning the
// toggle on covers the grey with the accent colour. The label is created after both and therefore
// draws on top of them.
ui::Toggle* Choice(ui::RectTransform* row, const char* name, const char* key, float x, ui::ToggleGroup* group) {
    auto* rect = ui::CreateRect(name, row, {380, 90}, {x, -20});
    ui::AddImage(rect, kInactive);
    auto* onRect = ui::CreateStretchedRect("On", rect->GetGameObject());
    ui::Image* on = ui::AddImage(onRect, kAccent);
    // The overlay covers the whole plate, so it must let taps through to the object that carries
    // the toggle.
    on->raycastTarget = false;
    ui::Text* text = BuildLabel(rect, "Text", key, {360, 80}, {}, 32, true);
    text->SetColor(engine::Color::White());
    on->CrossFadeAlpha(0, 0, true);  // off until the toggle turns on
    auto* toggle = rect->GetGameObject()->AddComponent<ui::Toggle>();
    toggle->graphic = on;
    toggle->SetGroup(group);
    return toggle;
}

// The arrows are 100 wide and centred 220 from the middle, so their inner edges lie at 170, which
// leaves 80 units to the edge of the 180 wide icon at 90.
IconEditController* IconPicker(ui::RectTransform* row) {
    auto* rect = ui::CreateRect("IconEdit", row, {720, 220}, {0, -20});
    auto* edit = rect->GetGameObject()->AddComponent<IconEditController>();
    auto* image = ui::CreateRect("Icon", rect, {180, 180}, {0, 0});
    edit->iconImage = ui::AddImage(image);
    edit->iconImage->raycastTarget = false;
    edit->previousButton = BuildSpriteButton(rect, "Previous", kPrevIconSprite, {100, 100}, {-220, 0});
    edit->nextButton = BuildSpriteButton(rect, "Next", kNextIconSprite, {100, 100}, {220, 0});
    edit->randomButton = BuildSpriteButton(rect, "Random", kRandomIconSprite, {90, 90}, {330, 0});
    return edit;
}

}  // namespace

// Builds the view only. The label reads 0 and the limits are unset until the stepper's Inject and
// SetScore are used.
ScoreRequirementEditController* BuildScoreStepper(engine::GameObject* parent) {
    auto* rect = ui::CreateRect("ScoreRequirement", parent, {560, 110});
    auto* stepper = rect->GetGameObject()->AddComponent<ScoreRequirementEditController>();
    ui::Button* prev = BuildSpriteButton(rect, "Previous", kStepPrevSprite, {100, 100}, {-220, 0});
    ui::Button* next = BuildSpriteButton(rect, "Next", kStepNextSprite, {100, 100}, {220, 0});
    stepper->prevScoreButton = prev;
    stepper->nextScoreButton = next;
    // The stepper gets the images as well as the buttons so that it can recolour an arrow at
    // either end of the range. This needs the image to sit on the same object as the button.
    stepper->prevButtonImages.emplace_back(prev->GetComponent<ui::Image>());
    stepper->nextButtonImages.emplace_back(next->GetComponent<ui::Image>());
    auto* plate = ui::CreateRect("Value", rect, {300, 90});
    ui::AddImage(plate, engine::Color::White())->raycastTarget = false;
    // Shifted 20 to the left to make room for the score icon that BuildClanEditPage adds at x 105.
    // That icon is 48 wide and spans 81 to 129, inside the plate's right edge at 150.
    stepper->selectedScore = BuildLabel(plate, "Text", "0", {240, 80}, {-20, 0}, 40, false);
    stepper->selectedScore->SetColor(kInk);
    return stepper;
}

// Both lists are optional and are appended to, never cleared, so passing a list that already has
// entries keeps them in front.
ClanEditSubmitControl* BuildSubmitControl(engine::GameObject* parent, std::vector<engine::Ref<ui::Text>>* titles,
                                          std::vector<engine::Ref<SpritePackView>>* currencyImages) {
    auto* rect = ui::CreateRect("SubmitControl", parent, {0, FragmentTemplates::kBottomBarHeight});
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetPivot({0.5f, 0});
    // Size is measured against the anchors, so it is set again once they stretch across the bottom
    // edge: a width of 0 now means as wide as the parent.
    rect->SetSizeDelta({0, FragmentTemplates::kBottomBarHeight});
    ui::AddImage(rect, engine::Color::White());
    auto* control = rect->GetGameObject()->AddComponent<ClanEditSubmitControl>();
    BuildLabel(rect, "BalanceTitle", "CLANS_BALANCE", {300, 50}, {-300, 70}, 28, true)->SetColor(kInk);
    control->balance = BuildLabel(rect, "Balance", "", {300, 50}, {-300, 20}, 36, false);
    control->balance->SetColor(kInk);
    // Both twins get the same place and size, so swapping them does not move the layout. The live
    // one is built first, which puts it at index 0 of each list and the disabled one at index 1.
    for (const bool active : {true, false}) {
        ui::Button* button =
            BuildSpriteButton(rect, active ? "Submit" : "SubmitDisabled", "", {560, 130}, {170, -20}, active ? kAccent : kInactive);
        auto* buttonRect = button->GetComponent<ui::RectTransform>();
        ui::Text* title = BuildLabel(buttonRect, "Title", "", {360, 100}, {-70, 0}, 40, false);
        title->SetColor(engine::Color::White());
        if (titles != nullptr) titles->emplace_back(title);
        ui::Text* cost = BuildLabel(buttonRect, "Cost", "", {140, 100}, {170, 0}, 36, false);
        cost->SetColor(engine::Color::White());
        control->neededAmountTexts.emplace_back(cost);
        auto* currency = ui::CreateRect("Currency", buttonRect, {48, 48}, {250, 0});
        auto* pack = currency->GetGameObject()->AddComponent<SpritePackView>();
        pack->image = ui::AddImage(currency);
        pack->image->raycastTarget = false;
        if (currencyImages != nullptr) currencyImages->emplace_back(pack);
        // Only the live button is kept as a button. The twin is never interactable, so its object
        // is enough to show or hide it, and it starts hidden so that just one of the two is
        // visible.
        if (active) {
            control->submitButton = button;
        } else {
            button->SetInteractable(false);
            control->disabledButton = button->GetGameObject();
            button->GetGameObject()->SetActive(false);
        }
    }
    return control;
}

ClanEditFragment* BuildClanEditPage(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("ClanEditFragment", parent);
    auto* page = rect->GetGameObject()->AddComponent<ClanEditFragment>();
    auto* container = ui::CreateStretchedRect("Container", rect->GetGameObject());
    page->container = container;
    page->background = ui::AddImage(container, kPaper);
    page->title = BuildLabel(container, "Title", "", {700, 100}, {}, 52, false);
    auto* titleRect = page->title->GetComponent<ui::RectTransform>();
    // Anchors and pivot are both at the top centre, so the position below means 20 units under the
    // top edge. With its height of 100 the title ends 120 below that edge, and the column has to
    // start lower than that.
    titleRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    titleRect->SetPivot({0.5f, 1});
    titleRect->SetAnchoredPosition({0, -20});
    page->title->SetColor(kInk);

    auto* content = ui::CreateStretchedRect("Content", container->GetGameObject(), 0, 0, 150, 230);
    auto* column = content->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    // Rows keep their own width and are not stretched to fill spare height. Together with the
    // upper alignment this packs them from the top, however many are hidden.
    column->childControlWidth = false;
    column->childForceExpandHeight = false;
    column->childAlignment = ui::TextAnchor::UpperCenter;
    // With all seven rows shown the column needs 230 + 230 + 280 + 250 + 170 + 160 + 130 = 1450
    // units plus six gaps of 10, so 1510 in total. Check this sum when adding a row or making one
    // taller.
    column->spacing = 10;
    page->contentRectTransform = content;
    page->fullSettingsOffset = 0;

    auto* nameRow = Row(content, "Name", 230);
    ErrorInputView* name = Field(nameRow, "CLANS_CLAN_NAME", "CLANS_CLAN_NAME_HINT");
    page->nameError = name;
    page->nameInput = name->inputField;
    page->clanNameContainer = nameRow->GetGameObject();

    auto* descRow = Row(content, "Description", 230);
    ErrorInputView* desc = Field(descRow, "CLANS_CLAN_DESCRIPTION", "CLANS_CLAN_DESCRIPTION_HINT");
    page->descError = desc;
    page->descInput = desc->inputField.Get();
    page->clanDescContainer = descRow->GetGameObject();

    auto* iconRow = Row(content, "Icon", 280);
    RowTitle(iconRow, "CLANS_CLAN_ICON", 115);
    page->iconEdit = IconPicker(iconRow);
    page->clanIconContainer = iconRow->GetGameObject();

    auto* countryRow = Row(content, "Country", 250);
    RowTitle(countryRow, "CLANS_CLAN_COUNTRY", 100);
    CountrySelector* country = WidgetTemplates::BuildCountrySelector(countryRow->GetGameObject());
    // Moved down to leave the top of the row to its title; the stepper in the requirement row is
    // shifted for the same reason.
    country->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, -20});
    page->countrySelector = country;
    page->countryContainer = countryRow->GetGameObject();

    auto* entryRow = Row(content, "Requirement", 170);
    RowTitle(entryRow, "CLANS_CLAN_REQUIREMENT", 60);
    page->scoreEdit = BuildScoreStepper(entryRow->GetGameObject());
    page->scoreEdit->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, -25});
    // A child of the stepper and not of the value plate, but the plate is centred in the stepper,
    // so x means the same in both. Being created later, it draws above the plate.
    auto* scoreIcon = ui::CreateRect("ScoreIcon", page->scoreEdit->GetComponent<ui::RectTransform>(), {48, 48}, {105, 0});
    page->scoreImage = scoreIcon->GetGameObject()->AddComponent<SpritePackView>();
    page->scoreImage->image = ui::AddImage(scoreIcon);
    page->scoreImage->image->raycastTarget = false;
    page->entryContainer = entryRow->GetGameObject();

    auto* privacyRow = Row(content, "Privacy", 160);
    RowTitle(privacyRow, "CLANS_CLAN_PRIVACY", 55);
    auto* group = privacyRow->GetGameObject()->AddComponent<ui::ToggleGroup>();
    page->clanPublicToggle = Choice(privacyRow, "Public", "CLANS_CLAN_PUBLIC", -200, group);
    page->clanPrivateToggle = Choice(privacyRow, "Private", "CLANS_CLAN_PRIVATE", 200, group);
    // Public is the starting choice. It is set without notifying, so building the page does not
    // look like a change made by the player.
    page->clanPublicToggle->SetIsOnWithoutNotify(true);
    page->privacyContainer = privacyRow->GetGameObject();

    auto* disbandRow = Row(content, "Disband", 130);
    page->disbandClanButton = BuildSpriteButton(disbandRow, "DisbandButton", "", {560, 110}, {}, ColorUtils::FromHex(0xC54343FFu));
    BuildLabel(page->disbandClanButton->GetComponent<ui::RectTransform>(), "Text", "CLANS_DISBAND_CLAN", {520, 90}, {}, 36, true)
        ->SetColor(engine::Color::White());
    page->disbandClanContainer = disbandRow->GetGameObject();

    // Attached to the container and not to the column, so hidden rows never shift the bar. The
    // page's own lists are passed in and receive the refs directly.
    page->submitControl = BuildSubmitControl(container->GetGameObject(), &page->submitButtonTitles, &page->currencyImages);
    // The finished page stays inactive, so the code that opens the form has to activate it.
    rect->GetGameObject()->SetActive(false);
    return page;
}

}  // namespace Clans::UI::EditTemplates
