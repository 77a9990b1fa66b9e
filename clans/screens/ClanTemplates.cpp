/*
 * Builds the object trees that clans panels and pages are copied from, and puts them into a
 * configuration's empty slots. Fill is the main entry: it builds what has not been built yet,
 * keeps it in function-level statics and hands the same objects to each configuration it is given.
 * Slots already set are left alone, so a configuration can bring its own templates. The panel
 * builders default to the inactive root as parent, which keeps the templates from showing;
 * ClansController copies the panel templates when it opens them.
 */
#include "clans/screens/ClanTemplates.h"

#include "clans/fragments/FragmentTemplates.h"
#include "clans/fragments/battle/BattleViews.h"
#include "clans/fragments/claninfo/ClanInfoTemplates.h"
#include "clans/fragments/edit/EditTemplates.h"
#include "clans/fragments/top/TopTemplates.h"
#include "clans/fragments/profile/PlayerPagesTemplates.h"
#include "clans/fragments/resources/ResourceTemplates.h"
#include "clans/screens/LandingTemplates.h"
#include "clans/screens/chat/ChatTemplates.h"
#include "clans/screens/events/BattleCard.h"
#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::ClanTemplates {

using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;

namespace {

const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kInactive = ColorUtils::FromHex(0xB9B0A8FFu);

// A null parent means a template, which goes under the inactive root; with a real parent the panel
// is built straight into it.
engine::GameObject* ParentOr(engine::GameObject* parent) { return parent != nullptr ? parent : Root(); }

// Hangs a rect from the middle of its parent's top edge: with the pivot at the top too, y = -50
// leaves 50 units above it whatever its height.
void TopCentre(ui::RectTransform* rect, float y) {
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({0, y});
}

ui::Button* TextButton(ui::RectTransform* parent, const char* name, engine::Color colour, const char* key) {
    ui::Button* button = BuildSpriteButton(parent, name, "", {640, 140}, {0, 0}, colour);
    BuildLabel(button->GetComponent<ui::RectTransform>(), "Text", key, {600, 110}, {0, 0}, 44, true)
        ->SetColor(engine::Color::White());
    return button;
}

}  // namespace

engine::GameObject* Root() {
    static engine::Ref<engine::GameObject> root;
    // The root is made on the first call and found again through the static Ref on later ones. It
    // is made inactive before it gets children, so templates built below it start out inactive in
    // the hierarchy.
    if (!root) {
        auto* object = engine::GameObject::Create("~~ClanTemplates");
        object->SetActive(false);
        engine::DontDestroyOnLoad(object);
        root = object;
    }
    return root.Get();
}

IconEditController* BuildIconEdit(ui::RectTransform* parent, engine::Vector2 at) {
    auto* rect = ui::CreateRect("IconEdit", parent, {720, 400}, at);
    auto* edit = rect->GetGameObject()->AddComponent<IconEditController>();
    auto* image = ui::CreateRect("Icon", rect, {256, 256}, {0, 60});
    edit->iconImage = ui::AddImage(image);
    edit->iconImage->raycastTarget = false;
    // Centre to centre the arrows are 260 from the icon; with half widths of 60 and 128 that
    // leaves a gap of 72 on each side.
    edit->previousButton = BuildSpriteButton(rect, "Previous", kPrevSprite, {120, 120}, {-260, 60});
    edit->nextButton = BuildSpriteButton(rect, "Next", kNextSprite, {120, 120}, {260, 60});
    edit->randomButton = BuildSpriteButton(rect, "Random", kRandomSprite, {110, 110}, {0, -140});
    return edit;
}

PlayerRegisterClanPanel* BuildPlayerRegisterPanel(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("PlayerRegisterClanPanel", ParentOr(parent));
    auto* panel = rect->GetGameObject()->AddComponent<PlayerRegisterClanPanel>();

    auto* background = ui::CreateStretchedRect("Background", rect->GetGameObject());
    ui::AddImage(background, ColorUtils::FromHex(0x1F2128CCu));
    // Background and content get separate groups: ClanPanel fades both but moves only contentRoot,
    // so the dimming stays in place while the sheet slides.
    panel->backgroundGroup = background->GetGameObject()->AddComponent<ui::CanvasGroup>();

    // The content root rests at (0, 0); the sheet inside it leaves the top of the game visible.
    auto* root = ui::CreateStretchedRect("Content", rect->GetGameObject());
    panel->contentGroup = root->GetGameObject()->AddComponent<ui::CanvasGroup>();
    panel->contentRoot = root;
    auto* content = ui::CreateStretchedRect("Sheet", root->GetGameObject());
    ui::Stretch(content, 0, 0, 120, -40);
    ui::Image* sheet = ui::AddImage(content);
    sheet->SetSprite(WidgetTemplates::CoreSprite(kPanelBackground));
    // Slicing keeps the sprite's corners at their own size while the sheet stretches with the
    // screen.
    sheet->type = ui::Image::Type::Sliced;

    auto* title = BuildLabel(content, "Title", "CLANS_REGISTER_TITLE", {800, 100}, {}, 56, true);
    TopCentre(title->GetComponent<ui::RectTransform>(), -50);
    panel->closeButton = BuildSpriteButton(content, "Close", FragmentTemplates::kCloseSprite, {110, 110}, {});
    auto* closeRect = panel->closeButton->GetComponent<ui::RectTransform>();
    // Anchors and pivot all sit in the top right corner, so the offset below puts the button 30 in
    // from the right edge and 40 down from the top at any sheet width.
    closeRect->SetAnchors({1, 1}, {1, 1});
    closeRect->SetPivot({1, 1});
    closeRect->SetAnchoredPosition({-30, -40});

    auto* settings = ui::CreateStretchedRect("Settings", content->GetGameObject());
    ui::Stretch(settings, 0, 0, 180, 300);
    panel->settingsRoot = settings;
    panel->nickSettingKeyboardOffset = 200;
    panel->fullSettingsKeyboardOffset = 0;

    ErrorInputView* nickname = WidgetTemplates::BuildErrorInputView(settings->GetGameObject());
    TopCentre(nickname->GetComponent<ui::RectTransform>(), -20);
    nickname->title->SetText("CLANS_REGISTER_NICKNAME");
    // The colour is stored in the view as well as set on the label, so the view's normal colour
    // matches what is first shown.
    nickname->titleNormalColor = ColorUtils::FromHex(0x382E28FFu);
    nickname->title->SetColor(nickname->titleNormalColor);
    nickname->title->GetGameObject()->AddComponent<LocalizationController>();
    // The text given here is a localisation key. A placeholder that is missing or is not a
    // ui::Text fails the cast and simply gets no hint.
    if (auto* hint = dynamic_cast<ui::Text*>(nickname->inputField->placeholder.Get())) {
        hint->SetText("CLANS_REGISTER_NICKNAME_HINT");
        hint->GetGameObject()->AddComponent<LocalizationController>();
    }
    panel->nameInput = nickname->inputField;
    panel->nameError = nickname;

    // The icon and country block starts a little lower and rises into place when shown.
    auto* pick = ui::CreateRect("ProfilePick", settings, {900, 1000});
    panel->fullSettingsOffset = -260;
    // Starts at -260 - 80 = -340, that is 80 below the fullSettingsOffset the panel is given.
    TopCentre(pick, panel->fullSettingsOffset - 80);
    panel->profilePickContainer = pick;
    panel->otherSettingsGroup = pick->GetGameObject()->AddComponent<ui::CanvasGroup>();
    BuildLabel(pick, "IconTitle", "CLANS_REGISTER_ICON", {800, 60}, {0, 460}, 34, true);
    panel->iconEdit = BuildIconEdit(pick, {0, 220});
    BuildLabel(pick, "CountryTitle", "CLANS_REGISTER_COUNTRY", {800, 60}, {0, -60}, 34, true);
    CountrySelector* country = WidgetTemplates::BuildCountrySelector(pick->GetGameObject());
    country->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, -200});
    panel->countrySelector = country;

    auto* next = ui::CreateRect("NextButton", content, {0, 340});
    next->SetAnchors({0, 0}, {1, 0});
    next->SetPivot({0.5f, 0});
    // With the anchors at both sides the width counts relative to the parent, so 0 means full
    // width; the size is set again because the anchors changed after the rect was made.
    next->SetSizeDelta({0, 340});
    panel->nextButtonContainer = next;
    panel->nextButtonGroup = next->GetGameObject()->AddComponent<ui::CanvasGroup>();
    panel->saveButton = TextButton(next, "Save", kAccent, "CLANS_REGISTER_SAVE");
    // The twin has the same place, size and text as the save button but another colour, and is
    // made non-interactable below so that pressing it does not save.
    panel->saveButtonInactive = TextButton(next, "SaveInactive", kInactive, "CLANS_REGISTER_SAVE")->GetGameObject();
    panel->saveButtonInactive->GetComponent<ui::Button>()->SetInteractable(false);
    LoaderAnimator* loader = WidgetTemplates::BuildLoaderAnimator(content->GetGameObject());
    auto* loaderRect = loader->GetComponent<ui::RectTransform>();
    loaderRect->SetAnchors({0.5f, 0}, {0.5f, 0});
    loaderRect->SetAnchoredPosition({0, 300});
    panel->loader = loader;
    return panel;
}

FragmentsPanel* BuildFragmentsPanel(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("FragmentsPanel", ParentOr(parent));
    auto* panel = rect->GetGameObject()->AddComponent<FragmentsPanel>();
    // No groups or content root are set, so ClanPanel::Hide finds nothing to tween here and
    // finishes at once.
    panel->fragmentsController = FragmentTemplates::BuildFragmentsController(rect->GetGameObject());
    return panel;
}

// The clan page and the join requests page.
void FillClanInfoPages(ClansConfiguration& configuration) {
    static engine::Ref<engine::GameObject> clanInfo;
    static engine::Ref<engine::GameObject> joinRequests;
    // The template is built even when this configuration has its own page, as the next
    // configuration may have an empty slot.
    if (!clanInfo) clanInfo = ClanInfoTemplates::BuildClanInfoPage(Root())->GetGameObject();
    if (!joinRequests) joinRequests = ClanInfoTemplates::BuildJoinRequestsPage(Root())->GetGameObject();
    if (!configuration.fragments.clanInfo) configuration.fragments.clanInfo = clanInfo;
    if (!configuration.fragments.clanJoinRequests) configuration.fragments.clanJoinRequests = joinRequests;
}

// Running it twice on one configuration changes nothing the second time: the statics are set and
// so are the slots. While the templates live, a second configuration gets the very objects the
// first one got, so a change to a template reaches both.
void Fill(ClansConfiguration& configuration) {
    static engine::Ref<engine::GameObject> registration;
    static engine::Ref<engine::GameObject> pages;
    static engine::Ref<engine::GameObject> landing;
    if (!registration) registration = BuildPlayerRegisterPanel()->GetGameObject();
    if (!pages) pages = BuildFragmentsPanel()->GetGameObject();
    if (!landing) landing = LandingTemplates::BuildLandingPanel()->GetGameObject();
    if (!configuration.panels.playerRegister) configuration.panels.playerRegister = registration;
    if (!configuration.panels.fragmentsPanel) configuration.panels.fragmentsPanel = pages;
    if (!configuration.panels.landing) configuration.panels.landing = landing;
    FillClanInfoPages(configuration);
    ChatTemplates::FillMessages(configuration.messages);
    // The rankings and the clan form.
    static engine::Ref<engine::GameObject> clanTop;
    static engine::Ref<engine::GameObject> clanEdit;
    if (!clanTop) clanTop = TopTemplates::BuildClanTopPage(Root())->GetGameObject();
    if (!clanEdit) clanEdit = EditTemplates::BuildClanEditPage(Root())->GetGameObject();
    if (!configuration.fragments.clanTop) configuration.fragments.clanTop = clanTop;
    if (!configuration.fragments.clanEdit) configuration.fragments.clanEdit = clanEdit;
    // The profile, profile editor, invite and support pages.
    PlayerPagesTemplates::Fill(configuration);
    FillResourcePages(configuration);
    // The battle's card in the landing header and its page.
    static engine::Ref<engine::GameObject> battleCard;
    static engine::Ref<engine::GameObject> battlePage;
    if (!battleCard) battleCard = BattleCardTemplates::BuildBattleCard()->GetGameObject();
    if (!battlePage) battlePage = BattleTemplates::BuildBattlePage()->GetGameObject();
    if (!configuration.clanEvents.battleEventCard) configuration.clanEvents.battleEventCard = battleCard;
    if (!configuration.externalFragments.battleEvent) configuration.externalFragments.battleEvent = battlePage;
}

// Can also be called alone to fill just the resource slots; the statics are its own, so calling it
// before or after Fill does not build the pages twice.
void FillResourcePages(ClansConfiguration& configuration) {
    static engine::Ref<engine::GameObject> request;
    static engine::Ref<engine::GameObject> take;
    if (!request) request = ResourceTemplates::BuildResourceRequestPage(Root())->GetGameObject();
    if (!take) take = ResourceTemplates::BuildResourceTakePage(Root())->GetGameObject();
    if (!configuration.fragments.resourceRequest) configuration.fragments.resourceRequest = request;
    if (!configuration.fragments.resourceTake) configuration.fragments.resourceTake = take;
}

}  // namespace Clans::UI::ClanTemplates
