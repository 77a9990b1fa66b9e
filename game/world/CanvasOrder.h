#pragma once

// The one drawing order of the game's canvases, lowest first; the cave world is drawn under all of
// them. A layer that must cover another gets a higher number here and nowhere else, so a window
// can never end up under the bars of the mine it covers.
namespace Korvel::Delvmar::CanvasOrder {

inline constexpr int kMineHud = 0;         // top bar, depth, garage, charge, shop and storage buttons
inline constexpr int kMineHudFront = 2;    // the click boost and the depth's own bar, over the HUD
inline constexpr int kBeamsBar = 10;       // a standing beam's timer, bar and buttons
inline constexpr int kLevelUpLabels = 12;  // the drill's level-up labels, shown while the HUD is away
inline constexpr int kTutorialHand = 15;   // the hints' hands over the mine
inline constexpr int kWindows = 20;        // shop, garage, storage, settings, roulette
inline constexpr int kTutorialHandInWindow = 21;  // a hand pointing into a shown window (the garage)
inline constexpr int kPopups = 25;         // reward popup, new resource, roulette win
inline constexpr int kAlerts = 30;         // the game's alert windows (next location, money)
inline constexpr int kToasts = 100;        // the framework's service canvas: its alerts and toasts
inline constexpr int kTools = 200;         // tuning panels for the developer

}  // namespace Korvel::Delvmar::CanvasOrder
