/*
 * Adds the guide lines and the first-visit popup to a garage window that is already built.
 * PlaceGaragePieces draws three coloured lines for each garage cell present, up to four, and files
 * them with the cell's state objects in a LinesToDetailManager. PartButtonGuide then watches the
 * cell buttons every frame and passes presses and releases to that manager by index. Cell, part
 * point, line set and button are tied together by sharing the same index.
 */
#include "game/scene/GaragePieces.h"

#include <string>

#include "game/core/garage/Garage.h"
#include "game/core/garage/GarageCell.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/world/hud/GameUiPieces.h"
#include "game/world/play/PlayScene.h"
#include "game/world/screens/ScreenArt.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

std::string UpperText(const char* key) { return DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper); }

// Where each part sits on the garage's drill picture, in the window's frame (engine, drill bit,
// ladles, storage), and where its cell's button starts the line.
constexpr engine::Vector2 kPartPoints[4] = {{-120, 600}, {0, 330}, {170, 470}, {60, 650}};
constexpr float kCellLeft = -470.0f;
constexpr float kLineWidth = 10.0f;

// One guide line: along the window's left margin from the cell up to the part's height, then
// across to the part, with a dot on the part.
engine::GameObject* GuideLine(ui::RectTransform* window, const std::string& name, engine::Vector2 from,
                              engine::Vector2 to, engine::Color color) {
    // A 1 by 1 root at the window's centre, so the segments' positions are in the window's frame,
    // and switching the root shows or hides the three together.
    auto* root = ui::CreateRect(name, window, {1, 1}, {0, 0});
    const auto segment = [&](const char* part, engine::Vector2 size, engine::Vector2 at) {
        auto* image = ui::AddImage(ui::CreateRect(part, root, size, at), color);
        image->raycastTarget = false;
    };
    // From (-458, 100) to (0, 330) the upright is 230 + 10 = 240 high, centred at y 215. The extra
    // line width adds half a width past each end, which fills the corner where Across begins. The
    // height must stay positive, so a part has to lie above its cell.
    segment("Up", {kLineWidth, to.y - from.y + kLineWidth}, {from.x, (from.y + to.y) * 0.5f});
    segment("Across", {to.x - from.x, kLineWidth}, {(from.x + to.x) * 0.5f, to.y});
    segment("Dot", {34, 34}, to);
    root->GetGameObject()->SetActive(false);
    return root->GetGameObject();
}

}  // namespace

// Compares each button with its state in down_ and reports just the changes, so a held button
// sends one down event and not one a frame. A button that is gone counts as released, so a press
// already reported still gets its up event.
void PartButtonGuide::Update() {
    auto* manager = lines.Get();
    if (manager == nullptr) return;
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* button = buttons[i].Get();
        const bool down = button != nullptr && button->IsPressed();
        if (down == down_[i]) continue;
        down_[i] = down;
        if (down) manager->ButtonDownEvent(static_cast<int>(i));
        else manager->ButtonUpEvent(static_cast<int>(i));
    }
}

GaragePieces PlaceGaragePieces(const PlayPieces& play) {
    GaragePieces pieces;
    // Without a garage window, a garage or the window's rect nothing is added, and the pieces come
    // back as constructed.
    if (play.garageWindow == nullptr || play.garage == nullptr) return pieces;
    auto* window = play.garageWindow->GetComponent<ui::RectTransform>();
    if (window == nullptr) return pieces;

    // The guide lines, over the cells and the picture.
    auto* lines = play.garageWindow->AddComponent<UI::LinesToDetailManager>();
    auto* guide = play.garageWindow->AddComponent<PartButtonGuide>();
    guide->lines = lines;
    const engine::Color green = ScreenArt::Hex(0x5BD15EFFu), yellow = ScreenArt::Hex(0xF8C630FFu), gray = ScreenArt::Hex(0x9A9A9AFFu);
    for (size_t i = 0; i < 4 && i < play.garage->cells.size(); ++i) {
        GarageCell* cell = play.garage->cells[i].Get();
        // A missing cell leaves its slots unset but does not shift the others, whose index must
        // keep matching kPartPoints.
        if (cell == nullptr) continue;
        const auto* cellRect = cell->GetGameObject()->GetComponent<ui::RectTransform>();
        const float y = cellRect != nullptr ? cellRect->AnchoredPosition().y : 0.0f;
        // Starts are 12 apart (-470, -458, -446, -434), so uprights 10 wide keep a gap of 2 when
        // several lines show.
        const engine::Vector2 from{kCellLeft + 12.0f * static_cast<float>(i), y};
        const engine::Vector2 to = kPartPoints[i];
        const std::string n = std::to_string(i);
        lines->greenLinesToDetails[i] = GuideLine(window, "GreenLine" + n, from, to, green);
        lines->yellowLinesToDetails[i] = GuideLine(window, "YellowLine" + n, from, to, yellow);
        lines->grayLinesToDetails[i] = GuideLine(window, "GrayLine" + n, from, to, gray);
        lines->inactiveFields[i] = cell->inactiveBtnState;
        lines->adsFields[i] = cell->adsBtnState;
        guide->buttons[i] = engine::Ref<ui::Selectable>(cell->button.Get());
    }

    // The first-visit popup over the whole window; its button closes it.
    auto* dim = ScreenArt::Panel("GarageInfoAlert", window, {1080, 1920}, {0, 0}, 0x000000A0u);
    ui::Stretch(dim);
    auto* board = ScreenArt::Board("Board", dim, {900, 760}, {0, 0}, "panel_bg");
    ScreenArt::Ribbon(board, "Title", UpperText("GARAGE_INFO_TITLE"), {560, 140}, {0, 330}, 56);
    auto* text = ScreenArt::Label(board, "Text", DelvmarLocalizator::GetLocalizationString("GARAGE_INFO_TEXT", Modificator::DontModify),
                       {780, 380}, {0, 40}, 40);
    text->GetGameObject()->AddComponent<UI::SwapFontColors>()->ColorIsBlack(false);
    // Its button tints its face and caption together when pressed.
    auto* okRect = ScreenArt::Board("Ok", board, {360, 130}, {0, -270}, ScreenArt::kGreen);
    ScreenArt::Label(okRect, "Text", UpperText("GARAGE_INFO_OK"), {360, 130}, {0, 4}, 40);
    auto* ok = okRect->GetGameObject()->AddComponent<UI::MyButton>();
    ok->targetGraphic = okRect->GetComponent<ui::Graphic>();
    // The listener holds a handle, not a raw pointer, so a click after the popup is destroyed does
    // nothing.
    const engine::Ref<engine::GameObject> alert(dim->GetGameObject());
    ok->onClick.AddListener([alert] { engine::SetActiveIfAlive(alert, false); });
    dim->GetGameObject()->SetActive(false);
    pieces.infoAlert = dim->GetGameObject();
    auto* hook = play.garageWindow->AddComponent<UI::OnEnabledScreenEventScript>();
    hook->screen = Screens::garage;
    hook->garageInfoAlert = engine::Ref<engine::GameObject>(pieces.infoAlert);
    pieces.lines = lines;
    return pieces;
}

}  // namespace Korvel::Delvmar
