// delvmar_clipgen: synthesises the game's sound clips from a few parameters per clip.
//
//   delvmar_clipgen --output DIR   writes DIR/<clip>.wav for every clip
//   delvmar_clipgen --check DIR    fails unless DIR holds every clip as this tool makes it
//   delvmar_clipgen --list         names the clips
//
// A clip is a sum of tones. A tone starts at `start` seconds, lasts `length`, slides its pitch
// from `from` to `to` Hz (exponentially), has a waveform, a level, a linear attack, an
// exponential decay (per second) and a linear release at its end. Noise is a fixed sequence, so
// every run writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render2d/AudioClip.h"

namespace {

enum class Wave { Sine, Triangle, Square, Noise };

struct Tone {
    double start, length;
    double from, to;
    Wave wave;
    double level;
    double attack = 0.003, decay = 0, release = 0.01;
};

struct Recipe {
    const char* name;
    int rate;
    double length;
    std::vector<Tone> tones;
};

// Equal temperament from A4 = 440 Hz; n semitones above A4.
double Note(int n) { return 440.0 * std::pow(2.0, n / 12.0); }
constexpr int C4 = -9, D4 = -7, E4 = -5, G4 = -2, A4 = 0, C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, C6 = 15;
constexpr int B5 = 14, E6 = 19, A2 = -24, C3 = -21, F2 = -28, G2 = -26;

// Two bars at 120 beats a minute, made to loop: a bass on each beat, a pentatonic tune in eighths
// over it, a soft hat on the off-beats. Every note ends inside the loop.
std::vector<Tone> MusicLoop() {
    std::vector<Tone> t;
    const int bass[8] = {A2, A2, F2, F2, C3, C3, G2, G2};
    for (int beat = 0; beat < 8; ++beat) {
        t.push_back({beat * 0.5, 0.45, Note(bass[beat]), Note(bass[beat]), Wave::Triangle, 0.35, 0.01, 1.5, 0.05});
        t.push_back({beat * 0.5 + 0.25, 0.05, 6000, 6000, Wave::Noise, 0.05, 0.001, 30, 0.02});
    }
    const int tune[16] = {A4, C5, E5, C5, D5, E5, G5, E5, C5, D5, E5, G5, A5, G5, E5, D5};
    for (int i = 0; i < 16; ++i)
        t.push_back({i * 0.25, 0.22, Note(tune[i]), Note(tune[i]), Wave::Sine, 0.22, 0.005, 3.0, 0.04});
    return t;
}

std::vector<Recipe> Recipes() {
    return {
        // A short wooden knock: a falling sine with a breath of noise.
        {"tap", 22050, 0.08,
         {{0, 0.08, 1400, 500, Wave::Sine, 0.7, 0.001, 45, 0.01},
          {0, 0.012, 4000, 4000, Wave::Noise, 0.25, 0.0005, 200, 0.004}}},
        // Two bright notes, the second held.
        {"coin", 22050, 0.4,
         {{0, 0.07, Note(B5), Note(B5), Wave::Square, 0.22, 0.002, 0, 0.01},
          {0.07, 0.33, Note(E6), Note(E6), Wave::Square, 0.22, 0.002, 7, 0.05}}},
        // A rising arpeggio ending on a sweep up.
        {"upgrade", 22050, 0.55,
         {{0.00, 0.09, Note(C5), Note(C5), Wave::Triangle, 0.5, 0.003, 4, 0.02},
          {0.08, 0.09, Note(E5), Note(E5), Wave::Triangle, 0.5, 0.003, 4, 0.02},
          {0.16, 0.09, Note(G5), Note(G5), Wave::Triangle, 0.5, 0.003, 4, 0.02},
          {0.24, 0.31, Note(C6), Note(C6) * 1.5, Wave::Triangle, 0.5, 0.003, 5, 0.08}}},
        // A little fanfare: three notes, then the chord rings out.
        {"reward", 22050, 1.0,
         {{0.00, 0.12, Note(C5), Note(C5), Wave::Square, 0.15, 0.004, 2, 0.02},
          {0.12, 0.12, Note(E5), Note(E5), Wave::Square, 0.15, 0.004, 2, 0.02},
          {0.24, 0.12, Note(G5), Note(G5), Wave::Square, 0.15, 0.004, 2, 0.02},
          {0.36, 0.64, Note(C5), Note(C5), Wave::Triangle, 0.3, 0.01, 3, 0.2},
          {0.36, 0.64, Note(E5), Note(E5), Wave::Triangle, 0.25, 0.01, 3, 0.2},
          {0.36, 0.64, Note(G5), Note(G5), Wave::Triangle, 0.25, 0.01, 3, 0.2},
          {0.36, 0.64, Note(C6), Note(C6), Wave::Sine, 0.2, 0.01, 3, 0.2}}},
        {"music_loop", 22050, 4.0, MusicLoop()},
    };
}

render2d::AudioClip Synthesise(const Recipe& r) {
    render2d::AudioClip clip;
    clip.name = r.name;
    clip.frequency = r.rate;
    clip.channels = 1;
    clip.samples.assign(static_cast<size_t>(std::lround(r.length * r.rate)), 0.0f);
    const double twoPi = 6.283185307179586;
    for (const Tone& t : r.tones) {
        const auto first = static_cast<size_t>(std::lround(t.start * r.rate));
        const auto count = static_cast<size_t>(std::lround(t.length * r.rate));
        double phase = 0;
        uint32_t noise = 0x9E3779B9u;
        for (size_t i = 0; i < count && first + i < clip.samples.size(); ++i) {
            const double s = static_cast<double>(i) / r.rate;
            const double f = t.from * std::pow(t.to / t.from, s / t.length);
            phase += f / r.rate;
            phase -= std::floor(phase);
            double v = 0;
            switch (t.wave) {
                case Wave::Sine: v = std::sin(twoPi * phase); break;
                case Wave::Triangle: v = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
                case Wave::Square: v = phase < 0.5 ? 1.0 : -1.0; break;
                case Wave::Noise:
                    noise = noise * 1664525u + 1013904223u;
                    v = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
                    break;
            }
            double envelope = std::exp(-t.decay * s);
            if (s < t.attack) envelope *= s / t.attack;
            if (t.length - s < t.release) envelope *= (t.length - s) / t.release;
            clip.samples[first + i] += static_cast<float>(v * t.level * envelope);
        }
    }
    return clip;
}

int Usage() {
    std::fprintf(stderr, "usage: delvmar_clipgen --output DIR | --check DIR | --list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    if (mode == "--list") {
        for (const auto& r : Recipes()) std::printf("%s\n", r.name);
        return 0;
    }
    if (argc != 3 || (mode != "--output" && mode != "--check")) return Usage();
    const std::filesystem::path dir = argv[2];
    int failures = 0;
    for (const auto& recipe : Recipes()) {
        const render2d::AudioClip clip = Synthesise(recipe);
        const std::filesystem::path file = dir / (std::string(recipe.name) + ".wav");
        if (mode == "--output") {
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << render2d::WriteWav(clip);
            out.close();
            if (!out) {
                std::fprintf(stderr, "%s: cannot be written\n", file.c_str());
                ++failures;
            }
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        render2d::AudioClip stored;
        std::string error;
        if (!in || !render2d::ReadWav(bytes.str(), stored, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), in ? error.c_str() : "missing");
            ++failures;
            continue;
        }
        // Within two 16-bit steps: the maths library may round the last bit differently.
        bool same = stored.frequency == clip.frequency && stored.channels == 1 && stored.samples.size() == clip.samples.size();
        for (size_t i = 0; same && i < clip.samples.size(); ++i)
            same = std::fabs(std::clamp(clip.samples[i], -1.0f, 1.0f) - stored.samples[i]) <= 2.0f / 32768;
        if (!same) {
            std::fprintf(stderr, "%s: differs from what delvmar_clipgen makes (run it with --output)\n", file.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
