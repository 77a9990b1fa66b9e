/*
 * Builds the object trees of the resource request page and the resource take page in code and
 * wires the fields of their components. BuildPage lays down the common part: the page component,
 * sheet, title and scroll list. Each builder then puts a list controller on the scroll object,
 * makes its row templates with Row and hands them over with Hold, whose call order decides the
 * type numbers. The take page also gets a panel with two buttons at its foot. Pages and templates
 * are left inactive, so the caller has to show the page.
 */
#include "clans/fragments/resources/ResourceTemplates.h"

#include "clans/widgets/CommonViews.h"
#include "clans/widgets/ScreenHelpers.h"
#include "clans/widgets/WidgetTemplates.h"
#include "foundation/core/ColorUtils.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI::ResourceTemplates {

using Korvel::UI::Additional::VerticalInfiniteController;
using WidgetTemplates::BuildLabel;
using WidgetTemplates::BuildSpriteButton;
using WidgetTemplates::CoreSprite;

namespace {

const engine::Color kAccent = ColorUtils::FromHex(0x8D2109FFu);
const engine::Color kDark = ColorUtils::FromHex(0x382E28FFu);
const engine::Color kInactive = ColorUtils::FromHex(0xB9B0A8FFu);
const engine::Color kSheet = ColorUtils::FromHex(0xF6F1EBFFu);

// A row spanning the list's width, hanging from the content's top.
ui::RectTransform* Row(const char* name, engine::GameObject* parent, float height) {
    // The anchors stretch the row between the parent's left and right edges, so the size delta's x
    // of 0 means exactly the parent's width, while y stays a fixed height. The size is set again
    // after the anchors because they change what a size delta means. In a parent 1020 wide, a row
    // of height 170 comes out as 1020 by 170.
    auto* rect = ui::CreateRect(name, parent, {0, height});
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0, 1});
    rect->SetSizeDelta({0, height});
    return rect;
}

ui::Image* Sliced(ui::RectTransform* rect, const char* sprite) {
    ui::Image* image = ui::AddImage(rect);
    image->SetSprite(CoreSprite(sprite));
    image->type = ui::Image::Type::Sliced;
    // Keeps a decorative image from catching touches meant for controls or the scroll list. A
    // background that must react to taps can't be made with this helper.
    image->raycastTarget = false;
    return image;
}

// The text starts empty and is filled when a row gets its data. Left alignment keeps names of
// different lengths starting at the same x.
ui::Text* Left(ui::RectTransform* parent, const char* name, engine::Vector2 size, engine::Vector2 at, int fontSize) {
    ui::Text* label = BuildLabel(parent, name, "", size, at, fontSize, false);
    label->alignment = ui::TextAnchor::MiddleLeft;
    label->SetColor(kDark);
    return label;
}

// The page: a sheet with its title and a list under it, stopping `bottom` above the page's foot.
struct Page {
    // Plain pointers into the tree just built, kept only so that the builder can go on adding to
    // it. The objects belong to the hierarchy under parent.
    ui::RectTransform* rect;
    ui::RectTransform* container;
    ui::ScrollView list;
};

// P has to be a component with container and scroll members that accept the objects made here. The
// component comes back through the page argument, because the return value carries the layout
// pieces.
template <class P>
Page BuildPage(engine::GameObject* parent, const char* name, const char* title, float bottom, P** page) {
    auto* rect = ui::CreateStretchedRect(name, parent);
    *page = rect->GetGameObject()->AddComponent<P>();
    auto* container = ui::CreateStretchedRect("Container", rect->GetGameObject());
    ui::AddImage(container, kSheet);
    (*page)->container = container;
    auto* titleLabel = BuildLabel(container, "Title", title, {760, 100}, {}, 50, true);
    auto* titleRect = titleLabel->GetComponent<ui::RectTransform>();
    // Anchored and pivoted at the top centre, so the title hangs 34 below the sheet's top. At 100
    // high it ends at 134, which leaves 36 before the list begins at 170.
    titleRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    titleRect->SetPivot({0.5f, 1});
    titleRect->SetAnchoredPosition({0, -34});
    titleLabel->SetColor(kDark);

    ui::ScrollView list = ui::CreateScrollView("List", container, {1080, 1600}, {1080, 1600});
    // Replaces the fixed size passed to CreateScrollView, so the list follows the sheet's size
    // with margins of 30 at the sides.
    ui::Stretch(list.scroll->GetComponent<ui::RectTransform>(), 30, 30, 170, bottom);
    list.content->SetAnchors({0, 0}, {1, 1});
    // With the pivot at the top left, extra content height grows downwards and the first row stays
    // in place.
    list.content->SetPivot({0, 1});
    list.content->SetSizeDelta({0, 0});
    list.content->SetAnchoredPosition({0, 0});
    (*page)->scroll = list.scroll;
    // The builders go on wiring fields after this, and neither of them switches the page on again.
    rect->GetGameObject()->SetActive(false);
    return {rect, container, list};
}

void Hold(VerticalInfiniteController* list, ui::RectTransform* row) {
    row->GetGameObject()->SetActive(false);
    // The position in prefabs is the row's type number: the first row held is type 0, the second
    // type 1. Reordering the Hold calls would give rows the wrong template.
    list->prefabs.emplace_back(row->GetGameObject());
}

}  // namespace

ResourceRequestFragment* BuildResourceRequestPage(engine::GameObject* parent) {
    ResourceRequestFragment* page = nullptr;
    Page built = BuildPage(parent, "ResourceRequestFragment", "CLANS_RESOURCES_REQUEST_TITLE", 40, &page);
    auto* list = built.list.scroll->GetGameObject()->AddComponent<VerticalInfiniteController>();
    page->controller = list;

    // Type 0: the title row.
    auto* title = Row("TitleRow", built.rect->GetGameObject(), 130);
    BuildLabel(title, "Text", "CLANS_RESOURCES_REQUEST_TEXT", {960, 110}, {0, 0}, 34, true)->SetColor(kDark);
    Hold(list, title);

    // Type 1: a resource row, one tap sends the request.
    auto* row = Row("ResourceRow", built.rect->GetGameObject(), kRequestRowHeight);
    auto* item = row->GetGameObject()->AddComponent<GameResourceItem>();
    // Insets of 10 above and below leave a plate 140 high in the 160 row, enough for the icon of
    // 110.
    auto* plate = ui::CreateStretchedRect("Plate", row->GetGameObject(), 0, 0, 10, 10);
    // Set up by hand instead of through Sliced, which turns raycastTarget off: this image is the
    // button's touch area.
    ui::Image* plateImage = ui::AddImage(plate);
    plateImage->SetSprite(CoreSprite("clan_plate_bg"));
    plateImage->type = ui::Image::Type::Sliced;
    item->button = ui::AddButton(plate);
    auto* icon = ui::CreateRect("Icon", plate, {110, 110}, {-400, 0});
    item->resourceImage = ui::AddImage(icon);
    item->resourceImage->raycastTarget = false;
    item->nameText = Left(plate, "Name", {520, 70}, {-60, 0}, 40);
    item->amountText = BuildLabel(plate, "Amount", "", {220, 70}, {360, 0}, 40, false);
    item->amountText->SetColor(kAccent);
    Hold(list, row);
    return page;
}

ResourceTakeFragment* BuildResourceTakePage(engine::GameObject* parent) {
    ResourceTakeFragment* page = nullptr;
    // The list's bottom margin is the same constant as the panel's height below, so the last rows
    // end where the panel starts.
    Page built = BuildPage(parent, "ResourceTakeFragment", "CLANS_RESOURCES_TAKE_TITLE", kTakePanelHeight, &page);
    auto* list = built.list.scroll->GetGameObject()->AddComponent<VerticalInfiniteController>();
    page->infiniteController = list;
    page->scrollCanvasGroup = built.list.scroll->GetGameObject()->AddComponent<ui::CanvasGroup>();

    // Type 0: a donation row with its normal and locked looks.
    auto* row = Row("DonationRow", built.rect->GetGameObject(), kTakeRowHeight);
    auto* item = row->GetGameObject()->AddComponent<ResourceTakeItem>();
    // The plates have canvas groups of their own, and the icon and texts hang from the row
    // instead. Fading one plate into the other therefore leaves the donor and amount visible.
    auto* normal = ui::CreateStretchedRect("Default", row->GetGameObject(), 0, 0, 10, 10);
    item->defaultCanvas = normal->GetGameObject()->AddComponent<ui::CanvasGroup>();
    Sliced(normal, "clan_plate_bg");
    auto* locked = ui::CreateStretchedRect("Locked", row->GetGameObject(), 0, 0, 10, 10);
    item->lockedCanvas = locked->GetGameObject()->AddComponent<ui::CanvasGroup>();
    // Fully transparent at first, otherwise the locked plate would cover the normal one, which is
    // created before it.
    item->lockedCanvas->alpha = 0;
    Sliced(locked, kRowLockedSprite);
    item->playerIcon = WidgetTemplates::BuildPredefinedIconView(row->GetGameObject(), false, {120, 120});
    item->playerIcon->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-420, 0});
    item->nicknameText = Left(row, "Nickname", {420, 60}, {-130, 28}, 38);
    item->timerText = Left(row, "Timer", {420, 50}, {-130, -32}, 30);
    item->timerText->SetColor(kInactive);
    auto* resource = ui::CreateRect("Resource", row, {96, 96}, {200, 0});
    item->resourceImage = ui::AddImage(resource);
    item->resourceImage->raycastTarget = false;
    item->amountText = BuildLabel(row, "Amount", "", {200, 70}, {370, 0}, 40, false);
    item->amountText->SetColor(kAccent);
    Hold(list, row);

    // Type 1: the divider before the newer donations; its canvas group fades it at the take.
    auto* divider = Row("NewDivider", built.rect->GetGameObject(), kDividerHeight);
    divider->GetGameObject()->AddComponent<ui::CanvasGroup>();
    auto* line = ui::CreateStretchedRect("Line", divider->GetGameObject(), 40, 40, 28, 28);
    ui::AddImage(line, ColorUtils::FromHex(0xC54343FFu))->raycastTarget = false;
    auto* mark = ui::CreateRect("Mark", divider, {128, 32});
    ui::Image* markImage = ui::AddImage(mark);
    markImage->SetSprite(CoreSprite(kNewDividerSprite));
    markImage->raycastTarget = false;
    Hold(list, divider);

    // The take panel along the page's foot: the take button and its inactive stand-in.
    auto* panel = ui::CreateRect("TakePanel", built.container, {0, kTakePanelHeight});
    panel->SetAnchors({0, 0}, {1, 0});
    // The pivot on the bottom edge makes the panel grow upwards from the page's foot.
    panel->SetPivot({0.5f, 0});
    panel->SetSizeDelta({0, kTakePanelHeight});
    Sliced(panel, kTakePanelSprite);
    page->takeContainer = panel;
    page->takeActiveButton = BuildSpriteButton(panel, "Take", "", {640, 140}, {0, 0}, kAccent);
    BuildLabel(page->takeActiveButton->GetComponent<ui::RectTransform>(), "Text", "CLANS_RESOURCES_TAKE", {600, 110},
               {0, 0}, 44, true)
        ->SetColor(engine::Color::White());
    // Has the size and place of the active button, so exactly one of the two should be active at a
    // time. The template starts with this one hidden.
    page->takeInactiveButton = BuildSpriteButton(panel, "TakeInactive", "", {640, 140}, {0, 0}, kInactive);
    page->takeInactiveButton->SetInteractable(false);
    BuildLabel(page->takeInactiveButton->GetComponent<ui::RectTransform>(), "Text", "CLANS_RESOURCES_TAKE", {600, 110},
               {0, 0}, 44, true)
        ->SetColor(engine::Color::White());
    page->takeInactiveButton->GetGameObject()->SetActive(false);
    return page;
}

}  // namespace Clans::UI::ResourceTemplates
