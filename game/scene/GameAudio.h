#pragma once

#include <memory>

#include "platform/render2d/AudioMixer.h"
#include "platform/render2d/AudioSource.h"

namespace Korvel::Delvmar {

// The game's sound in "Main": the mixer "Game" (Master exposed as "GameVolume", the groups
// "Music" as "BackgroundMusicVolume" and "TapSound" as "TapSoundVolume", and "Effects"), the
// background music looping from the scene's first frame, the tap sound and a player of the
// effects (coin, upgrade, reward). The sound manager sets the music group's level from the music
// switch when it starts. Headless the sources only record what they are asked.
struct GameAudio {
    std::shared_ptr<render2d::AudioMixer> mixer;
    render2d::AudioMixerGroupPtr music, tapGroup, effectsGroup;
    render2d::AudioSource* tapSound = nullptr;
    render2d::AudioSource* backgroundMusic = nullptr;
    render2d::AudioSource* effects = nullptr;  // PlayOneShot(render2d::AudioClip::Load("coin"))
};

GameAudio BuildGameAudio();

}  // namespace Korvel::Delvmar
