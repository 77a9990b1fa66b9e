#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render2d/AudioClip.h"
#include "platform/render2d/AudioMixer.h"

namespace engine { class Engine; }

namespace render2d {

// A sound player on a scene object. It plays its clip through its mixer group (heard at the
// group's levels; without a group at full level). Its time moves on with the frames' unscaled
// time, or with the samples an audio device takes when one does; headless runs only record.
// Disabling it stops it; a copy starts stopped.
class AudioSource : public engine::Component {
public:
    AudioClipPtr clip;
    AudioMixerGroupPtr outputAudioMixerGroup;
    float volume = 1.0f;     // 0 to 1
    float pitch = 1.0f;      // playback speed, 0 to 3 (0 holds)
    float panStereo = 0.0f;  // -1 left to 1 right
    bool loop = false;
    bool mute = false;       // still plays on, silently
    // Starts playing each time it is enabled (in that frame, after the components' Update), so
    // fields set right after AddComponent count.
    bool playOnAwake = false;

    AudioSource() = default;
    AudioSource(const AudioSource& other);

    // Plays the clip from its start (a playing source starts again).
    void Play();
    // Plays `oneShot` once over whatever else plays, at `volumeScale` of the volume.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    void Stop();  // also every one-shot
    void Pause();
    void UnPause();

    bool IsPlaying() const { return playing_ && !paused_; }
    // Seconds into the clip.
    double Time() const;
    void SetTime(double seconds);
    // Play and PlayOneShot calls so far (also those that found nothing to play).
    int PlayCount() const { return playCount_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct Voice {
        AudioClipPtr clip;
        double position = 0;  // in clip frames
        float volumeScale = 1;
    };
    // Moves on by `frames` output frames at `rate`; mixes into `out` when it is not null.
    void Run(float* out, int frames, int rate, int channels);
    bool RunVoice(Voice& voice, bool looping, float* out, int frames, int rate, int channels, float left, float right);

    Voice main_;
    bool playing_ = false;
    bool paused_ = false;
    bool awakePlayPending_ = false;
    std::vector<Voice> oneShots_;
    int playCount_ = 0;
};

// One recorded call of a source: "Play", "PlayOneShot", "Stop", "Pause" or "UnPause".
struct AudioCall {
    std::string object;  // the source's object
    std::string call;
    std::string clip;    // empty without one
};

// The engine's sounds: which sources play, what they have been asked, and their mixing.
class AudioSystem {
public:
    explicit AudioSystem(engine::Engine& engine);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Current();

    // The latest calls, oldest first (the last 1000).
    const std::deque<AudioCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // While an audio device takes the sound, only Render moves the sources on.
    void SetOutputAttached(bool attached) { attached_ = attached; }
    bool OutputAttached() const { return attached_; }
    // Writes `frames` interleaved frames (`channels` 1 or 2, `rate` per second) of every playing
    // source at its levels into `out`, clipped to [-1, 1], and moves them on by that much.
    void Render(float* out, int frames, int rate, int channels);
    // Moves every playing source on by `seconds` without mixing.
    void Advance(double seconds);

    std::vector<AudioSource*> Playing() const;

private:
    friend class AudioSource;
    void Record(const AudioSource& source, const char* call, const AudioClipPtr& clip);
    void Enable(AudioSource* source);
    void Forget(AudioSource* source);

    engine::Engine& engine_;
    std::vector<engine::Ref<AudioSource>> sources_;  // in the order they were enabled
    std::deque<AudioCall> calls_;
    bool attached_ = false;
    int advanceHook_ = -1;
    int awakeHook_ = -1;
};

}  // namespace render2d
