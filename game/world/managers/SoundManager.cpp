/*
 * Turns the game's settings and events into mixer levels and tap playback. Start sets the levels
 * before it subscribes; after that, both handlers read the settings flags at the moment they run
 * and keep no copy.
 */
#include "game/world/managers/SoundManager.h"

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

void SoundManager::Set(const std::string& name, float dB) {
    auto mixer = _gameMixerGroup ? _gameMixerGroup->GetAudioMixer() : nullptr;
    if (!mixer) return;
    // A false result means the mixer has no such exposed name; a missing group or mixer is passed
    // over without a warning.
    if (!mixer->SetFloat(name, dB)) engine::LogWarning("SoundManager: the mixer exposes no '" + name + "'");
}

void SoundManager::Start() {
    Set(_gameMusicExposedName, _gameSound);
    // The music switch as it stands now (the settings screen may have read a saved "off" already).
    MuteMusic();
    Managers::EventManager::MuteMusic.Subscribe(this, &SoundManager::MuteMusic);
    Managers::EventManager::PlaySound.Subscribe(this, &SoundManager::PlaySound);
}

void SoundManager::MuteMusic() { Set(_backgroundMusicExposedName, GameSettingsData::music ? kMusicOn : kMusicOff); }

void SoundManager::PlaySound(SoundType type) {
    if (type == SoundType::Tap) PlayTap();
}

void SoundManager::PlayTap() {
    if (GameSettingsData::sound && _tapSound) _tapSound->Play();
}

}  // namespace Korvel::Delvmar
