/*
 * Creates the mixer with its groups and volume parameters, then three sources under one object,
 * each routed to its group. The groups come first because a source is given its group when it is
 * made.
 */
#include "game/scene/GameAudio.h"

#include "platform/engine/GameObject.h"
#include "platform/render2d/AudioClip.h"

namespace Korvel::Delvmar {

namespace {

render2d::AudioSource* AudioSourceUnder(engine::GameObject* parent, const char* name, const char* clip,
                              render2d::AudioMixerGroupPtr group) {
    auto* source = engine::GameObject::Create(name, parent)->AddComponent<render2d::AudioSource>();
    // A null clip makes a source with nothing of its own to play, as for Effects, whose sounds are
    // passed in per call.
    source->clip = clip != nullptr ? render2d::AudioClip::Load(clip) : nullptr;
    source->outputAudioMixerGroup = std::move(group);
    return source;
}

}  // namespace

GameAudio BuildGameAudio() {
    GameAudio a;
    a.mixer = render2d::AudioMixer::Create("Game");
    a.mixer->ExposeVolume(a.mixer->Master(), "GameVolume");
    a.music = a.mixer->AddGroup("Music", nullptr, "BackgroundMusicVolume");
    a.tapGroup = a.mixer->AddGroup("TapSound", nullptr, "TapSoundVolume");
    a.effectsGroup = a.mixer->AddGroup("Effects");
    // Silent until the sound manager applies the music switch (on: +20 dB, the source a tenth), so
    // a saved "off" never plays a frame of music.
    a.mixer->SetFloat("BackgroundMusicVolume", -80);

    auto* root = engine::GameObject::Create("GameAudio");
    a.backgroundMusic = AudioSourceUnder(root, "BackgroundMusic", "music_loop", a.music);
    a.backgroundMusic->loop = true;
    // A tenth is -20 dB, which the +20 dB of the music switch cancels, leaving the clip at its own
    // level.
    a.backgroundMusic->volume = 0.1f;
    a.backgroundMusic->playOnAwake = true;
    a.tapSound = AudioSourceUnder(root, "TapSound", "tap", a.tapGroup);
    a.effects = AudioSourceUnder(root, "Effects", nullptr, a.effectsGroup);
    return a;
}

}  // namespace Korvel::Delvmar
