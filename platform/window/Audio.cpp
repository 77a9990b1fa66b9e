#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render2d/AudioSource.h"
#include "platform/window/PresenterImpl.h"

namespace window {

namespace {

constexpr int kChannels = 2;
// Sound queued ahead of the device: enough to ride over a slow frame, little enough that a tap
// is heard with it.
constexpr double kAheadSeconds = 0.075;

}  // namespace

void Presenter::Impl::OpenAudio() {
    if (!options.audioDriver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, options.audioDriver.c_str());
    std::string error;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
    } else {
        SDL_AudioSpec want{};
        want.freq = audioRate;
        want.format = AUDIO_F32SYS;
        want.channels = kChannels;
        want.samples = 1024;
        want.callback = nullptr;  // queued from the frame loop: no audio thread of ours
        // No changes allowed: SDL converts to whatever the device takes.
        audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (audioDevice == 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!options.audioDriver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (audioDevice == 0) {
        engine::LogWarning("Presenter: no audio device can be opened (" + error + "): sounds are muted");
        return;
    }
    SDL_PauseAudioDevice(audioDevice, 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    engine::LogInfo(std::string("Presenter: sound plays through the audio driver \"") + (driver ? driver : "?") + "\"");
}

void Presenter::Impl::CloseAudio() {
    if (audioDevice == 0) return;
    SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (engine::Engine::HasCurrent()) render2d::AudioSystem::Current().SetOutputAttached(false);
}

void Presenter::Impl::FeedAudio() {
    stats.audioFrames = 0;
    stats.audioPeak = 0;
    if (audioDevice == 0 || !engine::Engine::HasCurrent()) return;
    auto& system = render2d::AudioSystem::Current();
    system.SetOutputAttached(true);
    // While the app is paused the device is too: nothing is taken, so the sources hold.
    if (focusLost) return;
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(audioDevice) / (sizeof(float) * kChannels));
    const int ahead = static_cast<int>(kAheadSeconds * audioRate);
    const int frames = ahead - queued;
    if (frames <= 0) return;
    audioBuffer.resize(static_cast<size_t>(frames) * kChannels);
    system.Render(audioBuffer.data(), frames, audioRate, kChannels);
    for (float s : audioBuffer) stats.audioPeak = std::max(stats.audioPeak, std::fabs(s));
    if (SDL_QueueAudio(audioDevice, audioBuffer.data(), static_cast<Uint32>(audioBuffer.size() * sizeof(float))) == 0)
        stats.audioFrames = frames;
}

}  // namespace window
