/*
 * Turns RIFF WAVE bytes into interleaved float samples and back, and hands out clips by name from
 * a cache held by the current engine. ReadWav walks the chunks in file order, settles the format
 * first, and decodes the first data chunk it meets through Sample; WriteWav builds the reverse as
 * one fixed 44-byte header followed by 16-bit values. AudioClip::Load builds a path from the name,
 * runs ReadWav over the bytes and keeps the outcome in ClipCache, failures included.
 */
#include "platform/render2d/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace render2d {

namespace {

constexpr uint32_t kMaxSeconds = 600;
constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Puts the little-endian bytes together one at a time, so neither the host's byte order nor the
// alignment of `at` matters. There is no bounds check: the caller must know that at + 4 bytes
// exist, which ReadWav gets from its loop condition and chunk size tests.
uint32_t U32(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t U16(std::string_view b, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Expects bits / 8 readable bytes at `p`. ReadWav lets just 8, 16, 24 and 32 bits through, so the
// default case means 32 bits, the one size where `format` decides between integer and float.
float Sample(const unsigned char* p, uint16_t format, uint16_t bits) {
    switch (bits) {
        // 8-bit WAVE samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
        // gives about 0.992.
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / 32768.0f;
        case 24: {
            int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            // Extends the sign from bit 23: 0xFFFFFF is 16777215, less 16777216 makes -1.
            if ((v & 0x800000) != 0) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            const uint32_t u = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
            if (format == kFloat) {
                float f;
                std::memcpy(&f, &u, sizeof f);
                // A NaN would pass through clamp unchanged and then spread to the sum of all
                // voices mixed with it, so it becomes silence here.
                return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
            }
            return static_cast<float>(static_cast<double>(static_cast<int32_t>(u)) / 2147483648.0);
        }
    }
}

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct ClipCache {
    // std::less<> lets Load search with a string_view without building a string first.
    std::map<std::string, AudioClipPtr, std::less<>> clips;  // null: failed, logged once
};

}  // namespace

// The samples are filled after the last check, so a false return leaves them empty and the clip's
// other fields as they were. Chunks with other ids are stepped over, and whatever follows the
// first data chunk is not read.
bool ReadWav(std::string_view b, AudioClip& out, std::string& error) {
    out.samples.clear();
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap, while
        // body + size could where size_t has 32 bits.
        if (size > b.size() - body) {
            error = "the chunk \"" + std::string(id) + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "the format chunk is too short";
                return false;
            }
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = U32(b, body + 4);
            bits = U16(b, body + 14);
            if (format == kExtensible) {
                if (size < 40) {
                    error = "the extensible format chunk is too short";
                    return false;
                }
                format = U16(b, body + 24);  // the sub-format's first two bytes
            }
            haveFormat = true;
        } else if (id == "data") {
            // Without the format there is no sample size or channel count to cut the data by, so
            // the order of the chunks matters.
            if (!haveFormat) {
                error = "the data comes before the format";
                return false;
            }
            if (format != kPcm && format != kFloat) {
                error = "unsupported encoding " + std::to_string(format) + " (PCM or float only)";
                return false;
            }
            if ((format == kPcm && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                (format == kFloat && bits != 32)) {
                error = "unsupported sample size of " + std::to_string(bits) + " bits";
                return false;
            }
            if (channels != 1 && channels != 2) {
                error = std::to_string(channels) + " channels (1 or 2 only)";
                return false;
            }
            if (rate < 1000 || rate > 192000) {
                error = "unsupported rate of " + std::to_string(rate) + " frames per second";
                return false;
            }
            // 16-bit stereo makes 4 bytes a frame, so 10 bytes of data give 2 frames and the last
            // 2 bytes are dropped. The checks above keep the divisor from being zero.
            const size_t frameBytes = static_cast<size_t>(bits / 8) * channels;
            const size_t frames = size / frameBytes;
            // Tested before the resize, which bounds the memory taken: at 44100 frames per second
            // the limit is 26460000 frames.
            if (frames > static_cast<size_t>(rate) * kMaxSeconds) {
                error = "longer than " + std::to_string(kMaxSeconds) + " seconds";
                return false;
            }
            out.frequency = static_cast<int>(rate);
            out.channels = channels;
            out.samples.resize(frames * channels);
            const auto* p = reinterpret_cast<const unsigned char*>(b.data() + body);
            for (size_t i = 0; i < frames * channels; ++i) out.samples[i] = Sample(p + i * (bits / 8), format, bits);
            return true;
        }
        // A chunk of 5 bytes is followed by one pad byte, so the next header starts 6 bytes after
        // the body. If the pad is absent at the end of the file, `at` lands past the end and the
        // loop stops.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

std::string WriteWav(const AudioClip& clip) {
    const uint16_t channels = static_cast<uint16_t>(std::clamp(clip.channels, 1, 2));
    const uint32_t rate = static_cast<uint32_t>(std::max(clip.frequency, 1));
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, kPcm);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second: 44100 frames in stereo give 176400.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (float s : clip.samples) {
        const float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 inside int16_t, where 32768 would not fit. ReadWav divides by
        // 32768, so a full-scale 1.0 comes back as about 0.99997.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
    }
    return out;
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    auto& cache = engine::Engine::Current().Service<ClipCache>();
    // A hit may be null: a name that failed before returns null again with no second read or log
    // line.
    if (auto it = cache.clips.find(name); it != cache.clips.end()) return it->second;
    const std::string key(name);
    // The null entry goes in before anything can fail, so the early returns below leave the
    // failure cached. References into a std::map stay valid when other entries are added.
    AudioClipPtr& slot = cache.clips[key];
    const std::string file = "audio/" + key + ".wav";
    // A name such as "ui/click" is refused here, before a file is asked for, so clips are
    // addressed by a plain file name without its folder or extension.
    if (key.empty() || key.find('/') != std::string::npos || key.find("..") != std::string::npos) {
        engine::LogError("Audio: refused clip name '" + key + "'");
        return nullptr;
    }
    const auto bytes = engine::Resources::LoadText(file);
    if (!bytes) {
        engine::LogError("Audio: the clip " + file + " was not found");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = key;
    std::string error;
    if (!ReadWav(*bytes, *clip, error)) {
        engine::LogError("Audio: the clip " + file + " cannot be read: " + error);
        return nullptr;
    }
    // The slot is filled after decoding has succeeded, so a half-read clip does not reach the
    // cache.
    slot = std::move(clip);
    return slot;
}

}  // namespace render2d
