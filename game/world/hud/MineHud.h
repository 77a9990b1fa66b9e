#pragma once

#include <cstdint>
#include <vector>

#include "game/core/loop/MainSceneSettings.h"
#include "game/world/hud/StorageAlert.h"
#include "game/world/ui/UiUtilities.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace render2d {
class AudioSource;
}

namespace Korvel::Delvmar {

class GameController;
class StorageController;
class DeepController;
class PowerController;
class Spawner;
class ResTapReact;
class MoveCoin;
class ResAlert;
namespace UI {
class StorageProgressManager;
}
namespace Drop::Managers {
class BoostManager;
}

// A world point kept under a counter of the HUD, so flying icons end on the counter whatever the
// drawing camera is at the moment.
class CounterTarget : public UnderUITargeter {
public:
    void Update() override;
};

// The storage bar of the top bar: it follows the fill percentage the storage announces.
class StorageFillBar : public engine::Component {
public:
    engine::Ref<ui::Slider> slider;
    void Awake() override;
    void Show(int32_t perc);
};

// A HUD cell that the depth counter places through its object's position, as it does the cells it
// adds: the position moves the cell's rectangle.
class PlacedCell : public engine::Component {
public:
    void Update() override;
};

// Hides its object while a beam stands, as the beam's bar takes the mine screen's buttons' place.
class HiddenWhileBeamStands : public engine::Component {
public:
    void Awake() override;
};

// Keeps a screen piece at its distance from the top or bottom edge of the screen's safe area. The
// pieces are placed in a 1080 x 1920 frame; a taller screen, a wider one or a notch only moves the
// edge they hang from.
class EdgePin : public engine::Component {
public:
    enum class Edge { Top, Bottom };
    Edge edge = Edge::Top;
    engine::Vector2 position;  // anchored position from the edge, without the safe-area inset
    void Update() override;
    void Apply();

private:
    // The piece's rect and root canvas, looked up again only when the piece's hierarchy changes
    // (a copy's hierarchy is another one), not walked to at every frame; the canvas's scale is
    // read each time, as it follows the screen.
    engine::Ref<ui::RectTransform> rect_;
    engine::Ref<ui::Canvas> canvas_;
    uint64_t foundIn_ = 0;  // the hierarchy version they were found in; 0: not looked up yet
};

// The canvas keeps the whole 1080 x 1920 frame on every screen (3:4 to 9:21 and beyond: the spare
// room goes to the sides or to the top and bottom) and each piece at its root hangs from the
// nearer of the two edges.
void PinToScreenEdges(engine::GameObject* canvas);
// One piece of a canvas root, placed from the frame's centre, hung from the nearer edge.
void PinToEdge(ui::RectTransform* piece);

// A digit that rolls into its cell: from `height` above it down onto it, in `seconds`.
class RollingDigit : public engine::Component {
public:
    float height = 60.0f;
    float seconds = 0.4f;
    void Update() override;

private:
    bool started_ = false;
    engine::Vector2 base_;
    double elapsed_ = 0.0;
};

// The mine screen's HUD: the top bar (money, storage fill, battery), the depth digits, the clans,
// settings and big-chest buttons and the garage, charge, shop and storage buttons.
struct MineHud {
    engine::GameObject* canvas = nullptr;
    ui::Button* shop = nullptr;
    ui::Button* storage = nullptr;  // opens the storage window
    ui::Button* settings = nullptr;
    ui::Button* clans = nullptr;
    ui::Button* clansLocked = nullptr;  // the lock over the clans button until they unlock
    ui::Button* garage = nullptr;
    ui::Button* charge = nullptr;
    ui::Button* bigChest = nullptr;  // hidden until a big chest is due
    ui::Text* moneyText = nullptr;
    ui::RectTransform* goldCounter = nullptr;     // the money counter's icon: gold flies to it
    ui::RectTransform* storageCounter = nullptr;  // the storage counter's icon: resources fly to it
    UI::StorageProgressManager* storageProgress = nullptr;
    StorageAlert storageAlert;  // driven by `storageProgress`; a press opens the storage window
    ui::Slider* storageFill = nullptr;
    ui::Slider* battery = nullptr;  // 0 to 100
    engine::GameObject* batteryElement = nullptr;
    std::vector<ui::Text*> depthCells;  // element 0 the units
    ui::Text* rollingDigit = nullptr;   // inactive template
};

// Builds the HUD canvas "GameCanvas" from the "game" atlas; its buttons are tagged "UnpermeableUI",
// so a touch on them plays the tap sound through the sound manager. Without settings, the scene's
// values under the assets folder.
MineHud BuildMineHud(const MainSceneSettings& settings);
MineHud BuildMineHud();

// What the HUD shows and drives once the scene's pieces exist.
struct MineHudLinks {
    StorageController* storage = nullptr;
    GameController* game = nullptr;
    DeepController* depth = nullptr;
    PowerController* power = nullptr;
    Spawner* spawner = nullptr;
    Drop::Managers::BoostManager* boost = nullptr;
    // The flying-icon templates whose copies end on the counters.
    std::vector<ResTapReact*> icons;
    // The reward popup's coin movers, whose coins end on the money counter.
    std::vector<MoveCoin*> coinMovers;
    // The window the storage button opens, and the new-resource popup whose button presses it.
    engine::GameObject* storageWindow = nullptr;
    ResAlert* resAlert = nullptr;
};

// The storage writes its money to the HUD, the battery fills its bar and takes the charge taps,
// the depth rolls the HUD's digits (the loop's own cells go), the spawner shows the big-chest
// button, icons fly to the counters, the storage button and the full-storage alert open the storage
// window (the new-resource popup's button presses the storage button), and the click-boost button gets its look. Links left null
// are skipped; a HUD without a canvas binds nothing.
void ConnectMineHud(const MineHud& hud, const MineHudLinks& links);

}  // namespace Korvel::Delvmar
