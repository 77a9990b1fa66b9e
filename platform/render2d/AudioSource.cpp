/*
 * Plays clips by moving fractional positions through their samples, mixing them into a buffer or
 * just keeping time. A source has one main voice and a list of one-shots; AudioSystem lists the
 * enabled sources and logs their calls. Render and Advance both go through Run for a source and
 * RunVoice for a voice, with a null buffer when nothing is to be heard. Two frame hooks drive it
 * without a device: one advances the sources in the Input phase, the other carries out playOnAwake
 * in the Update phase.
 */
#include "platform/render2d/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace render2d {

namespace {

constexpr size_t kMaxCalls = 1000;
constexpr size_t kMaxOneShots = 32;  // the oldest gives way

// The gate for voices: RunVoice reads frame 0 and takes positions modulo the clip's length, so it
// needs at least one frame.
bool Playable(const AudioClipPtr& clip) { return clip && clip->frequency > 0 && clip->Samples() > 0; }

}  // namespace

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource(const AudioSource& other)
    : engine::Component(other),
      clip(other.clip),
      outputAudioMixerGroup(other.outputAudioMixerGroup),
      volume(other.volume),
      pitch(other.pitch),
      panStereo(other.panStereo),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake) {}

// Counts and records the call before the enabled check, so refused calls show up too.
void AudioSource::Play() {
    ++playCount_;
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Record(*this, "Play", clip);
    if (!IsActiveAndEnabled()) {
        engine::LogWarning("Audio: " + GetGameObject()->Name() + " cannot play while it is disabled");
        return;
    }
    // Otherwise a Play made right after enabling would be started over by the awake hook.
    awakePlayPending_ = false;
    // The voice holds its own pointer, so giving `clip` another value later does not change what
    // is already playing.
    main_ = Voice{clip, 0.0, 1.0f};
    playing_ = Playable(clip);
    paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    ++playCount_;
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Record(*this, "PlayOneShot", oneShot);
    if (!IsActiveAndEnabled() || !Playable(oneShot)) return;
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    // A negative or non-finite scale becomes 0, and the one-shot then runs its length in silence.
    // There is no upper limit here; the final clamp in Render bounds the sum.
    oneShots_.push_back({oneShot, 0.0, std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f});
}

void AudioSource::Stop() {
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Record(*this, "Stop", clip);
    playing_ = false;
    paused_ = false;
    main_.position = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Record(*this, "Pause", clip);
    // Takes hold just while the main clip plays. Once set, Run returns early, so the one-shots
    // stand still as well.
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Record(*this, "UnPause", clip);
    paused_ = false;
}

double AudioSource::Time() const {
    // While playing, the position belongs to the voice's clip, which may differ from `clip`. Frame
    // 11025 at 22050 frames per second is 0.5 seconds.
    const AudioClipPtr& c = playing_ ? main_.clip : clip;
    return c && c->frequency > 0 ? main_.position / c->frequency : 0.0;
}

void AudioSource::SetTime(double seconds) {
    const AudioClipPtr& c = playing_ ? main_.clip : clip;
    if (!c || c->frequency <= 0 || !std::isfinite(seconds)) return;
    // Stops at the last frame so that RunVoice can index from it: in a clip of 44100 frames at
    // 22050 per second, 5 seconds lands on frame 44099.
    main_.position = std::clamp(seconds * c->frequency, 0.0, static_cast<double>(std::max(c->Samples() - 1, 0)));
}

void AudioSource::OnEnable() {
    AudioSystem::Current().Enable(this);
    awakePlayPending_ = true;  // playOnAwake is read in the frame, after the fields are set
}

void AudioSource::OnDisable() {
    playing_ = false;
    paused_ = false;
    awakePlayPending_ = false;
    oneShots_.clear();
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Forget(this);
}

void AudioSource::OnDestroy() {
    if (engine::Engine::HasCurrent()) AudioSystem::Current().Forget(this);
}

// Moves one voice on and returns false once it has run out, leaving the clean-up to Run. Samples
// are added to `out`, not stored, so voices pile up in a buffer that Render has zeroed.
bool AudioSource::RunVoice(Voice& v, bool looping, float* out, int frames, int rate, int channels, float left,
                           float right) {
    const AudioClip& c = *v.clip;
    const int n = c.Samples();
    // Clip frames per output frame: 22050 into 48000 at pitch 1 gives 0.459375. A pitch of zero or
    // below gives 0, which holds the voice in place without ending it.
    const double step = static_cast<double>(c.frequency) / rate * std::clamp(static_cast<double>(pitch), 0.0, 3.0);
    if (step <= 0.0) return true;  // held
    if (out == nullptr) {
        // Without a buffer the whole stretch is one jump: 800 output frames at 0.459375 move 367.5
        // clip frames.
        v.position += step * frames;
        if (v.position < n) return true;
        if (!looping) return false;
        // fmod keeps the overshoot, so a loop of 1000 frames at 1000.5 resumes at 0.5 and stays in
        // time. It also copes with a jump over several rounds.
        v.position = std::fmod(v.position, static_cast<double>(n));
        return true;
    }
    const float* s = c.samples.data();
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<int>(v.position);
        const auto frac = static_cast<float>(v.position - at);
        // The last frame blends towards frame 0 in a loop and towards itself otherwise, which
        // keeps the read inside the samples.
        const int next = at + 1 < n ? at + 1 : (looping ? 0 : at);
        float l, r;
        if (c.channels == 2) {
            // Stereo is interleaved: at position 10.25 the left value lies a quarter of the way
            // from s[20] to s[22].
            l = s[2 * at] + (s[2 * next] - s[2 * at]) * frac;
            r = s[2 * at + 1] + (s[2 * next + 1] - s[2 * at + 1]) * frac;
        } else {
            l = r = s[at] + (s[next] - s[at]) * frac;
        }
        if (channels == 2) {
            out[2 * i] += l * left * v.volumeScale;
            out[2 * i + 1] += r * right * v.volumeScale;
        } else {
            // Mono output averages both sides, so a centred mono clip keeps its gain and one
            // panned fully to a side is halved.
            out[i] += (l * left + r * right) * 0.5f * v.volumeScale;
        }
        v.position += step;
        if (v.position >= n) {
            if (!looping) return false;
            v.position = std::fmod(v.position, static_cast<double>(n));
        }
    }
    return true;
}

void AudioSource::Run(float* out, int frames, int rate, int channels) {
    if (paused_) return;
    float left = 0, right = 0;
    if (out != nullptr && !mute) {
        const float gain = std::clamp(volume, 0.0f, 1.0f) * AudioMixer::Gain(outputAudioMixerGroup.get());
        const float pan = std::isfinite(panStereo) ? std::clamp(panStereo, -1.0f, 1.0f) : 0.0f;
        // Panning lowers the far side and leaves the near one alone: at 0.5 the left gets half the
        // gain and the right all of it.
        left = gain * std::min(1.0f, 1.0f - pan);
        right = gain * std::min(1.0f, 1.0f + pan);
    }
    // A muted or zero-gain source takes the jump without mixing, so its time still moves on.
    float* mix = out != nullptr && left + right > 0.0f ? out : nullptr;
    if (playing_ && !RunVoice(main_, loop, mix, frames, rate, channels, left, right)) {
        playing_ = false;
        main_.position = 0;
    }
    // The predicate both plays a one-shot and tells whether it has ended, so one pass does both.
    // One-shots do not loop even when the source does.
    std::erase_if(oneShots_, [&](Voice& v) { return !RunVoice(v, false, mix, frames, rate, channels, left, right); });
}

// ---------------------------------------------------------------- AudioSystem

AudioSystem::AudioSystem(engine::Engine& engine) : engine_(engine) {
    advanceHook_ = engine_.AddFrameHook(engine::FramePhase::Input, [this] {
        // With a device attached, Render moves the sources; advancing here too would count the
        // time twice.
        if (!attached_) Advance(engine::Time::UnscaledDeltaTime());
    });
    awakeHook_ = engine_.AddFrameHook(engine::FramePhase::Update, [this] {
        // Walks a copy, so a change to sources_ while a source is started cannot upset the loop.
        for (const auto& ref : std::vector<engine::Ref<AudioSource>>(sources_))
            if (AudioSource* s = ref.Get(); s != nullptr && s->awakePlayPending_) {
                // Cleared whatever the outcome, so setting playOnAwake later has no effect until
                // the source is enabled again.
                s->awakePlayPending_ = false;
                if (s->playOnAwake && s->IsActiveAndEnabled() && s->clip) s->Play();
            }
    });
}

AudioSystem::~AudioSystem() {
    // Both hooks capture `this`, so they must be gone before the object is.
    engine_.RemoveFrameHook(advanceHook_);
    engine_.RemoveFrameHook(awakeHook_);
}

AudioSystem& AudioSystem::Current() { return engine::Engine::Current().Service<AudioSystem>(); }

void AudioSystem::Record(const AudioSource& source, const char* call, const AudioClipPtr& clip) {
    if (calls_.size() >= kMaxCalls) calls_.pop_front();
    // Stores names, not pointers, so an entry stays readable after its source or clip is gone.
    calls_.push_back({source.GetGameObject() != nullptr ? source.GetGameObject()->Name() : std::string(), call,
                      clip ? clip->name : std::string()});
}

void AudioSystem::Enable(AudioSource* source) {
    // Keeps a source in the list once; a second entry would mix it and move it on twice per pass.
    // Enabling it again puts it at the end.
    Forget(source);
    sources_.emplace_back(source);
}

void AudioSystem::Forget(AudioSource* source) {
    std::erase_if(sources_, [source](const engine::Ref<AudioSource>& r) { return !r || r.Get() == source; });
}

void AudioSystem::Render(float* out, int frames, int rate, int channels) {
    if (out == nullptr || frames <= 0) return;
    channels = channels == 2 ? 2 : 1;
    // Zeroed before the rate is checked, so an unusable rate yields silence and not the buffer's
    // old contents.
    std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
    if (rate <= 0) return;
    for (const auto& ref : sources_)
        if (AudioSource* s = ref.Get(); s != nullptr && s->IsActiveAndEnabled()) s->Run(out, frames, rate, channels);
    // Clipped after the sum: two sources at 0.8 make 1.6, which becomes 1.
    for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::Advance(double seconds) {
    // The negated form turns away NaN along with zero and negative times.
    if (!(seconds > 0)) return;
    // Whole frames at a fixed rate keep the clip positions exact over many frames.
    constexpr int kRate = 48000;
    // A sixtieth of a second is 800 frames. The cap of one hour makes 172800000 frames, which fits
    // an int.
    const int frames = static_cast<int>(std::lround(std::min(seconds, 3600.0) * kRate));
    for (const auto& ref : sources_)
        if (AudioSource* s = ref.Get(); s != nullptr && s->IsActiveAndEnabled()) s->Run(nullptr, frames, kRate, 2);
}

std::vector<AudioSource*> AudioSystem::Playing() const {
    std::vector<AudioSource*> out;
    // A paused source still counts while it has one-shots left.
    for (const auto& ref : sources_)
        if (AudioSource* s = ref.Get(); s != nullptr && (s->IsPlaying() || !s->oneShots_.empty())) out.push_back(s);
    return out;
}

}  // namespace render2d
