// The run-time WAV reader of sound clips. A clip read has one or two channels, a rate in range,
// whole frames and samples in [-1, 1]; written as 16-bit and read again it is the same sound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/render2d/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    render2d::AudioClip clip;
    std::string error;
    if (!render2d::ReadWav(bytes, clip, error)) {
        if (error.empty() || !clip.samples.empty()) std::abort();
        return 0;
    }
    if ((clip.channels != 1 && clip.channels != 2) || clip.frequency < 1000 || clip.frequency > 192000 ||
        clip.samples.size() % static_cast<size_t>(clip.channels) != 0)
        std::abort();
    for (float s : clip.samples)
        if (!std::isfinite(s) || s < -1.0f || s > 1.0f) std::abort();
    render2d::AudioClip again;
    if (!render2d::ReadWav(render2d::WriteWav(clip), again, error) || again.samples.size() != clip.samples.size() ||
        again.channels != clip.channels || again.frequency != clip.frequency)
        std::abort();
    for (size_t i = 0; i < clip.samples.size(); ++i)
        if (std::fabs(again.samples[i] - clip.samples[i]) > 1.0f / 16384) std::abort();
    return 0;
}
