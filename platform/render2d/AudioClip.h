#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace render2d {

// A decoded sound: interleaved samples in [-1, 1], one or two channels.
class AudioClip {
public:
    std::string name;
    int frequency = 22050;  // sample frames per second
    int channels = 1;       // 1 or 2
    std::vector<float> samples;

    // Sample frames (one value per channel each).
    int Samples() const { return channels > 0 ? static_cast<int>(samples.size() / static_cast<size_t>(channels)) : 0; }
    double Length() const { return frequency > 0 ? static_cast<double>(Samples()) / frequency : 0.0; }

    // The clip "<assets>/audio/<name>.wav", read once per engine and shared. Null when it is
    // missing or cannot be read (logged once with the reason).
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// RIFF WAVE: PCM with 8, 16, 24 or 32 bits or 32-bit float, one or two channels, 1 000 to
// 192 000 frames per second, at most 10 minutes. Anything else fails with a reason in `error`.
bool ReadWav(std::string_view bytes, AudioClip& out, std::string& error);
// 16-bit PCM; samples are clipped to [-1, 1].
std::string WriteWav(const AudioClip& clip);

}  // namespace render2d
