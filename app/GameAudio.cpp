/*
 * Builds a mixer and three audio sources under one object and returns them together. The groups
 * are made first because each source is handed its group on creation. Only the music source is set
 * to loop and to play on awake here.
 */
#include "app/GameAudio.h"

#include "platform/engine/GameObject.h"
#include "platform/render2d/AudioClip.h"

namespace app {

namespace {

// A null clip name skips the load and leaves the source without a clip, as the effects source is.
render2d::AudioSource* Source(engine::GameObject* parent, const char* name, const char* clip,
                              render2d::AudioMixerGroupPtr group) {
    auto* source = engine::GameObject::Create(name, parent)->AddComponent<render2d::AudioSource>();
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
    // The music switch starts on: its group is at +20 dB, so the music source is a tenth.
    a.mixer->SetFloat("BackgroundMusicVolume", 20);

    auto* root = engine::GameObject::Create("GameAudio");
    a.backgroundMusic = Source(root, "BackgroundMusic", "music_loop", a.music);
    a.backgroundMusic->loop = true;
    // 20 dB multiplies amplitude by 10, so 0.1 comes out at about full level.
    a.backgroundMusic->volume = 0.1f;
    a.backgroundMusic->playOnAwake = true;
    a.tapSound = Source(root, "TapSound", "tap", a.tapGroup);
    a.effects = Source(root, "Effects", nullptr, a.effectsGroup);
    return a;
}

}  // namespace app
