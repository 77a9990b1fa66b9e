#pragma once

namespace render2d { class AudioSource; }
namespace ui { class Button; }

namespace app {

// The camera of the start-up scene: the colour behind every screen until the game draws its own.
void MakeStartupCamera();

// What the stand-in game shows in "Main" until the game's own screens exist: the game's top bar
// and buttons on a canvas, from the "game" atlas (the world is the cave's). Its buttons play `tap`
// (when given) when clicked.
struct StandInButtons {
    ui::Button* shop = nullptr;
    ui::Button* settings = nullptr;
    ui::Button* clans = nullptr;
    ui::Button* clansLocked = nullptr;  // the lock over the clans button until they unlock
};
StandInButtons BuildStandInScreen(render2d::AudioSource* tap = nullptr);

}  // namespace app
