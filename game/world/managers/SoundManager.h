#pragma once

#include <string>

#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/render2d/AudioMixer.h"
#include "platform/render2d/AudioSource.h"

namespace Korvel::Delvmar {

// Sets the game mixer's levels and plays the tap: the whole game at `_gameSound` dB when the
// scene starts, the music group at +20 dB with the music switch on and -80 dB with it off (on
// MuteMusic), the tap sound from its start when the sound switch is on (on PlaySound(Tap)).
class SoundManager : public engine::Component {
public:
    static constexpr float kMusicOn = 20.0f;
    static constexpr float kMusicOff = -80.0f;

    float _gameSound = 0.0f;
    render2d::AudioMixerGroupPtr _gameMixerGroup;  // any group of the game's mixer
    engine::Ref<render2d::AudioSource> _tapSound;
    engine::Ref<render2d::AudioSource> _backgroundMusic;
    std::string _gameMusicExposedName = "GameVolume";
    std::string _tapSoundExposedName = "TapSoundVolume";
    std::string _backgroundMusicExposedName = "BackgroundMusicVolume";

    void Start() override;
    void MuteMusic();
    void PlaySound(SoundType type);
    void PlayTap();

private:
    void Set(const std::string& name, float dB);
};

}  // namespace Korvel::Delvmar
