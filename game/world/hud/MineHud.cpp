/*
 * Builds the mine HUD in code and connects it to the game's controllers. BuildMineHud lays out the
 * top bar, the depth digits and the buttons for a 1080 by 1920 frame, pins them to the screen
 * edges and returns their pointers in a MineHud. ConnectMineHud needs that result: it hands the
 * widgets to the storage, battery, depth and spawner objects and attaches the button actions. At
 * run time small components follow the counters, fill the storage bar, roll digits, hide pieces
 * while a beam stands and keep pinned pieces inside the safe area.
 */
#include "game/world/hud/MineHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/DeepController.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/timers/TimerUnitWithAnimationController.h"
#include "game/world/CanvasOrder.h"
#include "game/world/hud/GameUiPieces.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/popups/MoveCoin.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/play/PlayScene.h"
#include "game/world/screens/WorldScreens.h"
#include "platform/engine/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/AudioSource.h"
#include "platform/render2d/Camera.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

constexpr float kDigitScale = 2.0f;  // the digit row is laid out in the counter's own units

// Gives null when the atlas is not available, so the widget is still built, just without a sprite.
ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

// Leaves raycastTarget alone, unlike the captions and stretched pieces, because PictureButton puts
// a button on this image and needs touches to hit it.
ui::Image* Picture(ui::RectTransform* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                   engine::Vector2 at) {
    auto* image = ui::AddImage(ui::CreateRect(name, parent, size, at));
    image->sprite = GameSprite(sprite);
    image->preserveAspect = true;
    return image;
}

ui::Button* PictureButton(ui::RectTransform* parent, const std::string& name, const std::string& sprite,
                          engine::Vector2 size, engine::Vector2 at) {
    return Picture(parent, name, sprite, size, at)->GetGameObject()->AddComponent<ui::Button>();
}

ui::Text* Caption(ui::RectTransform* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                  engine::Vector2 at, int fontSize, ui::TextAnchor alignment = ui::TextAnchor::MiddleLeft) {
    auto* label = ui::CreateRect(name, parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    // A caption must not catch a touch meant for a button beneath it.
    label->raycastTarget = false;
    return label;
}

ui::Image* Stretched(const std::string& name, engine::GameObject* parent, const std::string& sprite) {
    auto* image = ui::AddImage(ui::CreateStretchedRect(name, parent));
    image->SetSprite(GameSprite(sprite));
    // Slicing keeps the sprite's borders at their own size while the piece stretches with its
    // parent.
    image->type = ui::Image::Type::Sliced;
    image->raycastTarget = false;
    return image;
}

// A bar that takes no taps: the dark track and the fill rectangle the slider sizes.
ui::Slider* Bar(ui::RectTransform* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    auto* slider = rect->GetGameObject()->AddComponent<ui::Slider>();
    slider->SetInteractable(false);
    auto* track = ui::AddImage(rect);
    track->SetSprite(GameSprite("depth_track"));
    track->type = ui::Image::Type::Sliced;
    track->raycastTarget = false;
    // Two nested rectangles: the area covers the whole bar and the slider sizes the fill inside
    // it. Art added under the fill is stretched, so it follows the value without code of its own.
    auto* fill = ui::CreateStretchedRect("Fill", ui::CreateStretchedRect("FillArea", rect->GetGameObject())->GetGameObject());
    slider->fillRect = engine::Ref<ui::RectTransform>(fill);
    slider->SetMinValue(0.0f);
    // The range is 0 to 100, so percentages can be set without conversion.
    slider->SetMaxValue(100.0f);
    slider->SetValue(0.0f);
    return slider;
}

engine::GameObject* FillOf(ui::Slider* slider) { return slider->fillRect->GetGameObject(); }

void BuildTopBar(ui::RectTransform* root, MineHud& hud) {
    auto* bar = ui::CreateRect("TopBar", root, {0, 190});
    // The anchors span the top edge, so the width in SizeDelta is relative to the parent: -24 on a
    // 1080 wide canvas gives 1056, 12 units free at each side. With the pivot at the top, y of -12
    // leaves the same gap above.
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({-24, 190});
    bar->SetAnchoredPosition({0, -12});
    auto* barImage = ui::AddImage(bar);
    barImage->sprite = GameSprite("panel_bg");
    barImage->type = ui::Image::Type::Sliced;

    // The money (the game's gold): the storage writes it.
    hud.goldCounter = Picture(bar, "MoneyCounter", "icon_money", {78, 78}, {-400, -6})->GetComponent<ui::RectTransform>();
    hud.moneyText = Caption(bar, "MoneyText", "0", {230, 80}, {-220, -6}, 44);

    // The storage fill: its percentage over a bar that turns red when full.
    auto* storage = ui::CreateRect("StorageCounter", bar, {340, 160}, {40, -6});
    auto* fullBack = ui::AddImage(ui::CreateRect("FullStorageBack", storage, {330, 130}, {0, 0}),
                                  ColorUtils::FromHex(0xC22A2666u));
    fullBack->raycastTarget = false;
    hud.storageCounter = Picture(storage, "StorageIcon", "icon_storage", {78, 78}, {-120, 0})->GetComponent<ui::RectTransform>();
    auto* percent = Caption(storage, "StorageText", "0%", {200, 60}, {50, 22}, 40, ui::TextAnchor::MiddleCenter);
    hud.storageFill = Bar(storage, "StorageBar", {200, 34}, {50, -30});
    auto* usual = Stretched("UsualProgress", FillOf(hud.storageFill), "depth_fill");
    // Both fills lie in the same rectangle and so have the same length; StorageProgressManager
    // shows one of them at a time.
    auto* red = Stretched("RedProgress", FillOf(hud.storageFill), "bar_fill_red");
    // The bar's length has its own listener for the storage event, while StorageProgressManager
    // handles the text, the colours and the alert.
    auto* fill = hud.storageFill->GetGameObject()->AddComponent<StorageFillBar>();
    fill->slider = engine::Ref<ui::Slider>(hud.storageFill);

    auto* progress = storage->GetGameObject()->AddComponent<UI::StorageProgressManager>();
    progress->storageText = engine::Ref<ui::Text>(percent);
    progress->usualProgress = engine::Ref<engine::GameObject>(usual->GetGameObject());
    progress->redProgress = engine::Ref<engine::GameObject>(red->GetGameObject());
    progress->fullStorageBack = engine::Ref<engine::GameObject>(fullBack->GetGameObject());
    // Sets the starting look: without this call the red fill and the red back would show until the
    // first storage event. It runs after the references above are filled, and it also resets the
    // shared full flag.
    progress->CheckStorageState(0);
    hud.storageProgress = progress;
    // Under the depth digits, clear of the big-chest button at the left.
    hud.storageAlert = BuildStorageAlert(root, {0, 500});
    // A standing beam lifts the drill to where the alert stands, and its bar takes the screen.
    hud.storageAlert.alert->AddComponent<HiddenWhileBeamStands>();
    // Can be set after the first CheckStorageState call, since 0 percent leaves the alert state
    // unchanged and sets no trigger.
    progress->storageAlertAnimator = engine::Ref<render2d::Animator>(hud.storageAlert.animator);

    // The battery: its charge on a bar.
    auto* battery = ui::CreateRect("Battery", bar, {280, 160}, {380, -6});
    Picture(battery, "BatteryIcon", "icon_battery", {78, 78}, {-90, 0});
    hud.battery = Bar(battery, "BatteryBar", {170, 34}, {45, 0});
    Stretched("Charge", FillOf(hud.battery), "depth_fill");
    hud.batteryElement = battery->GetGameObject();
}

// The depth: digit cells from the units leftwards, and a template of a rolling digit.
void BuildDepth(ui::RectTransform* root, const MainSceneSettings& settings, MineHud& hud) {
    auto* depth = ui::CreateRect("Depth", root, {600, 100}, {0, 640});
    // At least one cell is built, even if the settings give zero or a negative count.
    const int cells = std::max(1, settings.digitCells);
    const float step = settings.newUnitPos;
    auto* row = ui::CreateRect("DepthDigits", depth, {step * static_cast<float>(cells), 40}, {-20, 0});
    row->GetGameObject()->SetLocalScale({kDigitScale, kDigitScale, 1});
    // Two units narrower than the step, which leaves a gap between neighbouring cards.
    const engine::Vector2 cellSize{step - 2, 32};
    for (int i = 0; i < cells; ++i) {
        // Centres the cells in the row, with the units at the right. For a step of 20 and 5 cells,
        // cell 0 stands at 20 * (2.5 - 0.5 - 0) = 40 and cell 4 at -40.
        const float x = step * (static_cast<float>(cells) * 0.5f - 0.5f - static_cast<float>(i));
        auto* cell = ui::CreateRect("Unit" + std::to_string(i), row, cellSize, {x, 0});
        // Clips a rolling digit while it is still outside the cell.
        cell->GetGameObject()->AddComponent<ui::RectMask2D>();
        cell->GetGameObject()->AddComponent<PlacedCell>();
        auto* card = ui::AddImage(cell);
        card->SetSprite(GameSprite("digit_card"));
        card->raycastTarget = false;
        auto* digit = cell->GetGameObject()->AddComponent<ui::Text>();
        digit->text = "0";
        digit->fontSize = 24;
        digit->alignment = ui::TextAnchor::MiddleCenter;
        digit->raycastTarget = false;
        // Index 0 is the units digit. MoveDepthToHud passes the cells on in this order, so it must
        // stay from right to left.
        hud.depthCells.push_back(digit);
    }
    // The right edge of the digits in the units of the depth rectangle: half the row, scaled, less
    // the row's shift of 20. For 5 cells of step 20 this is 50 * 2 - 20 = 80, which puts the
    // centre of the "m" at 130.
    const float right = step * static_cast<float>(cells) * 0.5f * kDigitScale - 20;
    Caption(depth, "Metres", "m", {80, 80}, {right + 50, 0}, 48);

    // The template is active under a hidden holder: its copies under the cells roll at once.
    auto* holder = ui::CreateRect("DigitTemplates", row, cellSize, {0, 0});
    holder->GetGameObject()->SetActive(false);
    auto* roll = ui::CreateRect("FakeUnit", holder, cellSize, {0, 0});
    auto* card = ui::AddImage(roll);
    card->raycastTarget = false;
    auto* digit = roll->GetGameObject()->AddComponent<ui::Text>();
    digit->fontSize = 24;
    digit->alignment = ui::TextAnchor::MiddleCenter;
    digit->raycastTarget = false;
    roll->GetGameObject()->AddComponent<render2d::Animator>()->AddState(
        TimerUnitWithAnimationController::SlideDownClip(settings.slideDownClip));
    roll->GetGameObject()->AddComponent<TimerUnitWithAnimationController>();
    // Takes the same duration as the animator's clip above, so the slide and the clip end
    // together. Change both or neither.
    auto* slide = roll->GetGameObject()->AddComponent<RollingDigit>();
    slide->height = settings.fakeUnitPos;
    slide->seconds = settings.slideDownClip;
    // Kept so that MoveDepthToHud can give the template to the depth controller.
    hud.rollingDigit = digit;
}

// A null button is ignored, so callers can pass optional buttons directly.
void Listen(ui::Button* button, std::function<void()> action) {
    if (button != nullptr) button->onClick.AddListener(std::move(action));
}

// The click-boost button in the HUD's look: the round button over its caption and bar.
void StyleBoostButton(Drop::Managers::BoostManager* boost) {
    // Restyles the button that the boost manager already owns instead of making a new one, so the
    // manager's references stay valid. Each part is looked up separately and skipped when absent.
    auto* button = boost != nullptr ? boost->clickBoostButton.Get() : nullptr;
    if (button == nullptr) return;
    if (auto* image = button->GetGameObject()->GetComponent<ui::Image>()) {
        image->SetSprite(GameSprite("btn_boost"));
        // White leaves the sprite's own colours unchanged; an earlier tint would otherwise colour
        // it.
        image->SetColor({1, 1, 1, 1});
        image->preserveAspect = true;
    }
    if (auto* label = button->GetGameObject()->FindChild("Text")) {
        label->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, -118});
        if (auto* text = label->GetComponent<ui::Text>()) text->fontSize = 36;
    }
    if (auto* progress = boost->clickBoostProgress.Get()) {
        auto* rect = progress->GetComponent<ui::RectTransform>();
        rect->SetSizeDelta({170, 28});
        // 42 units below the caption's anchored position of -118, so the order from top to bottom
        // is button, caption, bar.
        rect->SetAnchoredPosition({0, -160});
        if (auto* track = progress->GetGameObject()->GetComponent<ui::Image>()) {
            track->SetSprite(GameSprite("depth_track"));
            track->type = ui::Image::Type::Sliced;
            track->SetColor({1, 1, 1, 1});
        }
        if (auto* fill = progress->fillRect.Get())
            if (auto* image = fill->GetGameObject()->GetComponent<ui::Image>()) {
                image->SetSprite(GameSprite("depth_fill"));
                image->type = ui::Image::Type::Sliced;
                image->SetColor({1, 1, 1, 1});
            }
    }
}

// A world point under `counter`, at the top level of the scene.
engine::GameObject* TargetUnder(const std::string& name, ui::RectTransform* counter) {
    auto* target = engine::GameObject::Create(name)->AddComponent<CounterTarget>();
    target->targetTransform = engine::Ref<ui::RectTransform>(counter);
    // Run once by hand so that the target is placed before its first regular update; something may
    // fly to it straight away.
    target->Update();
    return target->GetGameObject();
}

// The depth rolls the HUD's digits: the loop's own cells and template go.
void MoveDepthToHud(const MineHud& hud, DeepController* depth) {
    // Without HUD cells the controller keeps its own digits, so it is not left with an empty list.
    if (depth == nullptr || hud.depthCells.empty()) return;
    // The old objects are gathered before the list is cleared, because afterwards the controller
    // no longer leads to them.
    std::vector<engine::GameObject*> old;
    for (const auto& cell : depth->unitList)
        if (cell) old.push_back(cell->GetGameObject());
    if (depth->fakeUnit) old.push_back(depth->fakeUnit->GetGameObject());
    depth->unitList.clear();
    for (auto* cell : hud.depthCells) depth->unitList.emplace_back(cell);
    depth->fakeUnit = engine::Ref<ui::Text>(hud.rollingDigit);
    depth->goldCard = GameSprite("digit_card");
    // Destroyed last, when the controller already refers to the HUD's cells and template.
    for (auto* object : old) engine::Destroy(object);
}

}  // namespace

void CounterTarget::Update() {
    // The drawing camera may change while the scene lives (the cave's, then the mine's).
    cam = engine::Ref<render2d::Camera>(render2d::Camera::Main());
    // The camera is refreshed before the base update runs, so the target is not placed with the
    // previous scene camera.
    UnderUITargeter::Update();
}

// Switches the whole object off when a beam spawns and on again when it crashes. The two flags of
// the spawn event are ignored, and the crash activates the object whatever hid it before.
void HiddenWhileBeamStands::Awake() {
    // The subscriptions are the component's: an inactive object still hears the crash.
    Managers::EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { GetGameObject()->SetActive(false); });
    Managers::EventManager::BeamCrash.Subscribe(this, [this] { GetGameObject()->SetActive(true); });
}

void StorageFillBar::Awake() { Managers::EventManager::FullStorage.Subscribe(this, &StorageFillBar::Show); }

// The slider built by Bar runs from 0 to 100, so the percentage goes in unscaled.
void StorageFillBar::Show(int32_t perc) {
    if (auto* s = slider.Get()) s->SetValue(static_cast<float>(perc));
}

namespace {
// How far the object's position has moved from where its rectangle puts it.
engine::Vector2 Displacement(const engine::GameObject* object, const ui::RectTransform* rect) {
    const engine::Vector3 at = object->LocalPosition();
    const engine::Vector2 placed = rect->LocalPositionInParent();
    return {at.x - placed.x, at.y - placed.y};
}
}  // namespace

// Writes a direct move of the object back into its rectangle, so that the two agree. If the
// rectangle puts the cell at x 40 and the object stands at 45, the anchored position grows by 5,
// and the next update finds no difference.
void PlacedCell::Update() {
    auto* rect = GetGameObject()->GetComponent<ui::RectTransform>();
    if (rect == nullptr) return;
    const engine::Vector2 d = Displacement(GetGameObject(), rect);
    // The tolerance keeps rounding noise from rewriting the rectangle every frame.
    if (std::fabs(d.x) > 1e-3f || std::fabs(d.y) > 1e-3f) rect->SetAnchoredPosition(rect->AnchoredPosition() + d);
}

// Slides the digit in a straight line from an offset of height to its resting place. With height
// 32 and seconds 0.5, the offset is 16 after 0.25 s and zero from 0.5 s on.
void RollingDigit::Update() {
    auto* rect = GetGameObject()->GetComponent<ui::RectTransform>();
    if (rect == nullptr) return;
    // The resting place is read at the first update, not at creation, so a position given to a
    // fresh copy before then is respected.
    if (!started_) {
        started_ = true;
        base_ = rect->AnchoredPosition();
    }
    elapsed_ += engine::Time::DeltaTime();
    // A duration of zero or less puts the digit at rest at once and avoids the division. The clamp
    // stops it from sliding past its place when a frame runs over the end.
    const float left = seconds > 0 ? std::max(0.0f, 1.0f - static_cast<float>(elapsed_) / seconds) : 0.0f;
    rect->SetAnchoredPosition({base_.x, base_.y + height * left});
}

namespace {
// Half of the 1920 high design frame: the distance from its centre to the top or bottom edge.
constexpr float kFrameHalfHeight = 960.0f;

// Climbs from the object itself through its parents and passes over nested canvases; the result is
// null when no root canvas is above it.
ui::Canvas* RootCanvasOf(const engine::GameObject* object) {
    for (const engine::GameObject* o = object; o != nullptr; o = o->Parent())
        if (auto* canvas = o->GetComponent<ui::Canvas>(); canvas != nullptr && canvas->IsRootCanvas()) return canvas;
    return nullptr;
}
}  // namespace

// Repeated every frame, because the safe area, the screen height and the canvas scale can change
// while the HUD is shown.
void EdgePin::Update() { Apply(); }

void EdgePin::Apply() {
    // Versions are never reused and every change of components or parents makes a new one.
    const uint64_t version = GetGameObject()->Root()->HierarchyVersion();
    // The component lookups are repeated only when the hierarchy's version has changed; zero means
    // nothing has been looked up yet.
    if (foundIn_ == 0 || version != foundIn_) {
        rect_ = GetGameObject()->GetComponent<ui::RectTransform>();
        canvas_ = RootCanvasOf(GetGameObject());
        foundIn_ = version;
    }
    ui::RectTransform* rect = rect_.Get();
    if (rect == nullptr) return;
    const engine::Rect safe = engine::Screen::SafeArea();
    const ui::Canvas* canvas = canvas_.Get();
    const float factor = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    // A factor of zero would make the division below fail, so it is replaced by 1.
    const float scale = factor > 0.0f ? factor : 1.0f;
    // The safe area is measured from the bottom of the screen, so the top inset is the height less
    // its upper edge. With height 2400, an upper edge at 2300 and a scale of 1.25, the inset is
    // 100 pixels and the shift 80 canvas units.
    const float inset = edge == Edge::Top ? static_cast<float>(engine::Screen::Height()) - safe.YMax() : safe.YMin();
    // Clamped at zero, so a piece moves inwards from its edge and not out of the screen.
    const float shift = std::max(0.0f, inset) / scale;
    const engine::Vector2 at{position.x, edge == Edge::Top ? position.y - shift : position.y + shift};
    // Written only when it differs, so a steady layout is not touched every frame.
    if (rect->AnchoredPosition() != at) rect->SetAnchoredPosition(at);
}

// Turns the piece's present place into an offset from the top or bottom edge and keeps it there
// with an EdgePin. A piece that already has a pin is left alone: its position includes the inset,
// and reading it again would add the inset twice.
void PinToEdge(ui::RectTransform* piece) {
    if (piece == nullptr || piece->GetGameObject()->GetComponent<EdgePin>() != nullptr) return;
    const engine::Vector2 min = piece->AnchorMin(), max = piece->AnchorMax();
    auto* pin = piece->GetGameObject()->AddComponent<EdgePin>();
    if (min.y == 1.0f && max.y == 1.0f) {  // already hangs from the top
        pin->edge = EdgePin::Edge::Top;
        pin->position = piece->AnchoredPosition();
    } else if (min.y == 0.0f && max.y == 0.0f) {
        pin->edge = EdgePin::Edge::Bottom;
        pin->position = piece->AnchoredPosition();
    } else {
        const engine::Vector2 at = piece->AnchoredPosition();
        // The sign of y picks the nearer edge for a piece placed from the centre; exactly zero
        // goes to the top.
        const bool top = at.y >= 0.0f;
        pin->edge = top ? EdgePin::Edge::Top : EdgePin::Edge::Bottom;
        // Only the vertical anchors change; the horizontal ones are kept, so the piece stays in
        // its column.
        piece->SetAnchors({min.x, top ? 1.0f : 0.0f}, {max.x, top ? 1.0f : 0.0f});
        // Moves the origin from the frame's centre to the chosen edge. The settings button at y
        // 690 becomes 690 - 960 = -270 from the top, and the button row at -760 becomes 200 from
        // the bottom. This holds for pieces laid out in the 1920 high frame.
        pin->position = {at.x, top ? at.y - kFrameHalfHeight : at.y + kFrameHalfHeight};
    }
    // Applied at once, so the piece is already in place before its first update.
    pin->Apply();
}

void PinToScreenEdges(engine::GameObject* canvas) {
    if (canvas == nullptr) return;
    // Expand keeps the whole 1080 by 1920 frame visible and gives a longer screen extra canvas
    // space, which is why the pieces must be tied to edges and not to the centre.
    if (auto* scaler = canvas->GetComponent<ui::CanvasScaler>())
        scaler->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::Expand;
    // Only direct children are pinned. The buttons inside the "Buttons" row move with the row, and
    // pinning them too would shift them twice.
    for (auto* child : canvas->Children())
        if (auto* rect = child->GetComponent<ui::RectTransform>()) {
            // A piece that covers the whole screen stays stretched.
            if (rect->AnchorMin() == engine::Vector2{0, 0} && rect->AnchorMax() == engine::Vector2{1, 1}) continue;
            PinToEdge(rect);
        }
}

MineHud BuildMineHud(const MainSceneSettings& settings) {
    MineHud hud;
    ui::Canvas* canvas = ui::CreateCanvas("GameCanvas", {1080, 1920}, 0.0f, CanvasOrder::kMineHud);
    hud.canvas = canvas->GetGameObject();
    auto* root = canvas->GetComponent<ui::RectTransform>();
    // Must run before the garage badge is built below, because it creates the storageProgress that
    // the badge is attached to.
    BuildTopBar(root, hud);
    BuildDepth(root, settings, hud);

    hud.settings = PictureButton(root, "Settings", "btn_settings", {130, 130}, {450, 690});
    auto* clans = Picture(root, "Clans", "btn_clans", {130, 130}, {-450, 690});
    hud.clans = clans->GetGameObject()->AddComponent<ui::Button>();
    // A child of the clans button at its centre and of the same size, so while active it covers
    // the button.
    hud.clansLocked = PictureButton(clans->GetComponent<ui::RectTransform>(), "ClansLocked", "btn_clans_locked",
                                    {130, 130}, {0, 0});
    hud.bigChest = PictureButton(root, "BigChest", "btn_big_chest", {150, 150}, {-450, 520});
    // Starts hidden; ConnectMineHud gives the object to the spawner as its bigChestButton.
    hud.bigChest->GetGameObject()->SetActive(false);

    // Names the garage window looks for: "Buttons/Garage".
    auto* buttons = ui::CreateRect("Buttons", root, {1080, 320}, {0, -760});
    hud.garage = PictureButton(buttons, "Garage", "btn_garage", {200, 200}, {-340, 0});
    hud.charge = PictureButton(buttons, "Charge", "btn_charge", {300, 300}, {0, 20});
    hud.shop = PictureButton(buttons, "Shop", "btn_shop", {200, 200}, {340, 0});
    Caption(buttons, "GarageCaption", "Garage", {240, 60}, {-340, -130}, 36, ui::TextAnchor::MiddleCenter);
    Caption(buttons, "ShopCaption", "Shop", {240, 60}, {340, -130}, 36, ui::TextAnchor::MiddleCenter);
    // Above the shop, clear of the depth bar at the right edge and the boost button at the left.
    hud.storage = PictureButton(buttons, "Storage", "btn_storage", {170, 170}, {340, 330});
    auto* storageCaption =
        Caption(buttons, "StorageCaption", "Storage", {240, 60}, {340, 215}, 36, ui::TextAnchor::MiddleCenter);
    // Where it stands the beam's bar stands while a beam does.
    hud.storage->GetGameObject()->AddComponent<HiddenWhileBeamStands>();
    // The caption is a sibling of the storage button, not its child, so it needs its own component
    // to disappear with it.
    storageCaption->GetGameObject()->AddComponent<HiddenWhileBeamStands>();

    // The garage button's badge: the parts ready to upgrade.
    auto* garageRect = hud.garage->GetComponent<ui::RectTransform>();
    auto* badge = ui::AddImage(ui::CreateRect("UpgradeBadge", garageRect, {64, 64}, {70, 70}), ColorUtils::FromHex(0xE0453BFFu));
    badge->raycastTarget = false;
    auto* count = Caption(badge->GetComponent<ui::RectTransform>(), "UpgradeText", "", {64, 64}, {0, 0}, 36,
                          ui::TextAnchor::MiddleCenter);
    hud.storageProgress->upgradeText = engine::Ref<ui::Text>(count);
    hud.storageProgress->fullUpCounter = engine::Ref<engine::GameObject>(badge->GetGameObject());
    // Hides the badge until a count arrives. It has to follow the two assignments above, or the
    // call would not reach the badge.
    hud.storageProgress->CheckUpCount(0);
    // Comes after the pieces are added, since it walks the canvas's present children. A piece
    // added later has to be pinned by itself, as ConnectMineHud does with the boost button.
    PinToScreenEdges(hud.canvas);

    // A touch that begins on a button plays the tap through the sound manager, which obeys the
    // sound switch.
    TagUnpermeableUI(hud.canvas);
    return hud;
}

MineHud BuildMineHud() {
    return BuildMineHud(ReadMainSceneSettings(engine::Paths::AssetsDir() / "settings" / MainSceneSettings::kFileName));
}

// Hands the built widgets to the game objects in links. The links are optional: a null one leaves
// its part of the HUD unconnected and the rest still works. Without a canvas there is nothing to
// connect.
void ConnectMineHud(const MineHud& hud, const MineHudLinks& links) {
    if (hud.canvas == nullptr) return;
    if (auto* storage = links.storage) {
        storage->goldText = engine::Ref<ui::Text>(hud.moneyText);
        // Shows the present balance at once; otherwise the counter would keep its initial "0"
        // until the storage next writes it.
        hud.moneyText->SetText(DrillFormatter::MoneyKFormatter(storage->money));
        // The action holds references and checks them at the press, because the controller or the
        // button may be gone by then.
        const engine::Ref<StorageController> paying(storage);
        const engine::Ref<engine::GameObject> button(hud.bigChest->GetGameObject());
        // Hidden at once, so a second press cannot pay the same chest again.
        Listen(hud.bigChest, [paying, button] {
            if (auto* b = button.Get()) b->SetActive(false);
            if (auto* s = paying.Get()) s->OpenBigChest();
        });
    }
    if (auto* power = links.power) {
        // The controller's former battery element gives way to the HUD's. The comparison keeps the
        // HUD's own element from being destroyed when it is already the one assigned.
        if (auto* own = power->powerElement.Get(); own != nullptr && own != hud.batteryElement) engine::Destroy(own);
        power->powerElement = engine::Ref<engine::GameObject>(hud.batteryElement);
        power->powerTimeSlider = engine::Ref<ui::Slider>(hud.battery);
        const engine::Ref<PowerController> battery(power);
        Listen(hud.charge, [battery] {
            if (auto* b = battery.Get()) b->PowerCharge();
        });
    }
    MoveDepthToHud(hud, links.depth);
    if (links.spawner != nullptr) links.spawner->bigChestButton = engine::Ref<engine::GameObject>(hud.bigChest->GetGameObject());

    // One world point for each counter, shared by all the icons. The coin movers below get the
    // counter's UI object itself instead.
    engine::GameObject* storageTarget = TargetUnder("StorageTarget", hud.storageCounter);
    engine::GameObject* goldTarget = TargetUnder("GoldTarget", hud.goldCounter);
    for (auto* icon : links.icons) {
        if (icon == nullptr) continue;
        icon->storageTarget = engine::Ref<engine::GameObject>(storageTarget);
        icon->goldTarget = engine::Ref<engine::GameObject>(goldTarget);
    }
    for (auto* mover : links.coinMovers)
        if (mover != nullptr) mover->coinTarget = engine::Ref<engine::GameObject>(hud.goldCounter->GetGameObject());
    if (links.storageWindow != nullptr) {
        const engine::Ref<engine::GameObject> window(links.storageWindow);
        // The same action serves the HUD's storage button and the button of the full-storage
        // alert, so both open one window.
        const auto open = [window] {
            if (auto* w = window.Get()) w->SetActive(true);
        };
        Listen(hud.storage, open);
        Listen(hud.storageAlert.button, open);
    }
    if (links.resAlert != nullptr) links.resAlert->storageButton = engine::Ref<ui::Button>(hud.storage);
    StyleBoostButton(links.boost);
    // The click boost is one of the HUD's buttons: it hides with the HUD and hangs from its edge.
    if (auto* button = links.boost != nullptr ? links.boost->clickBoostButton.Get() : nullptr) {
        auto* rect = button->GetGameObject()->GetComponent<ui::RectTransform>();
        // Moved under the canvas before pinning, because the pin works out its offset and scale
        // from the canvas above the button. PinToScreenEdges ran while the HUD was built and did
        // not see this piece.
        button->GetGameObject()->SetParent(hud.canvas, false);
        PinToEdge(rect);
    }
}

}  // namespace Korvel::Delvmar
