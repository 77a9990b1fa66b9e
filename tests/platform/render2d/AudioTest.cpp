/*
 * Covers sound from WAV bytes to mixed output: reading and writing clips, loading them from the
 * assets folder, mixer volumes, and sources that play on engine frames or through a rendered
 * buffer. Small helpers build constant clips, sources and WAV files by hand, so the expected
 * samples can be worked out on paper. Playback time has two drivers: engine ticks move it while no
 * output is attached, and rendering alone moves it once one is. Within a test the steps add up, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render2d/AudioClip.h"
#include "platform/render2d/AudioMixer.h"
#include "platform/render2d/AudioSource.h"

namespace {

using render2d::AudioClip;
using render2d::AudioMixer;
using render2d::AudioSource;
using render2d::AudioSystem;

// A mono clip holding one value for `seconds`.
std::shared_ptr<AudioClip> Constant(float value, double seconds, int rate = 1000, const char* name = "constant") {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->frequency = rate;
    // Rounded and not cut off, so that a product just under a whole number does not lose a sample.
    // 0.004 s at 1000 per second gives 4 samples.
    clip->samples.assign(static_cast<size_t>(std::lround(seconds * rate)), value);
    return clip;
}

AudioSource* Source(const char* name, render2d::AudioClipPtr clip, render2d::AudioMixerGroupPtr group = nullptr) {
    // Needs a live engine. The object's name is what shows up later in the call record and the
    // log.
    auto* s = engine::GameObject::Create(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->outputAudioMixerGroup = std::move(group);
    return s;
}

// Frames of stereo output.
std::vector<float> Render(int frames, int rate = 1000) {
    // The filler is far outside the sample range, so any position that Render leaves unwritten
    // stands out, silence included.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 123.0f);
    // Left and right alternate in the buffer, so frame n starts at index 2n. Rendering also uses
    // up clip time when an output is attached.
    AudioSystem::Current().Render(out.data(), frames, rate, 2);
    return out;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    // Takes ints so that zero bytes and values above 127 can be listed plainly; the string keeps
    // its full length with zeros in it.
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A WAV header and data chunk with the given format fields around `data`.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
    // Writes the lowest byte first, as WAV requires: 8000 is 0x1F40 and comes out in 4 bytes as 40
    // 1F 00 00.
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return s;
    };
    // Bytes for one sample of each channel: 16-bit stereo gives 4.
    const int frame = channels * bits / 8;
    // The 36 counts what follows the size field apart from the samples: 4 for WAVE, 24 for the
    // format chunk and 8 for the data chunk's header. The data size thus sits at offset 40 and the
    // samples start at 44, which the tests on damaged files rely on.
    return "RIFF" + le(static_cast<uint32_t>(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(format, 2) +
           le(channels, 2) + le(rate, 4) + le(rate * frame, 4) + le(frame, 2) + le(bits, 2) + "data" +
           le(static_cast<uint32_t>(data.size()), 4) + data;
}

TEST(AudioClip, WavSamplesReadInEachEncodingAndWrittenBack) {
    struct Case {
        const char* what;
        std::string file;
        int channels;
        std::vector<float> expected;
    };
    // 8-bit samples are unsigned around 128, so 255 gives 127/128. The larger integers are signed:
    // 0x4000 out of 32768 is 0.5, and 0xC00000 in 24 bits is -0.5. The last float is 2.0 and is
    // clipped to 1.
    const Case cases[] = {
        {"8-bit", Wav(1, 1, 8000, 8, Bytes({0, 128, 255})), 1, {-1.0f, 0.0f, 127.0f / 128}},
        {"16-bit stereo", Wav(1, 2, 22050, 16, Bytes({0x00, 0x80, 0x00, 0x40})), 2, {-1.0f, 0.5f}},
        {"24-bit", Wav(1, 1, 48000, 24, Bytes({0, 0, 0xC0})), 1, {-0.5f}},
        {"32-bit float, out of range clipped", Wav(3, 1, 44100, 32, Bytes({0, 0, 0x80, 0x3E, 0, 0, 0, 0x40})), 1,
         {0.25f, 1.0f}},
        {"odd trailing byte ignored", Wav(1, 1, 8000, 16, Bytes({0x00, 0x40, 0x11})), 1, {0.5f}},
    };
    for (const auto& c : cases) {
        AudioClip clip;
        std::string error;
        ASSERT_TRUE(render2d::ReadWav(c.file, clip, error)) << c.what << ": " << error;
        EXPECT_EQ(clip.channels, c.channels) << c.what;
        ASSERT_EQ(clip.samples.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(clip.samples[i], c.expected[i], 1e-6) << c.what;
        // Written as 16-bit and read again: the same sound within one step of 16 bits.
        AudioClip again;
        ASSERT_TRUE(render2d::ReadWav(render2d::WriteWav(clip), again, error)) << c.what;
        EXPECT_EQ(again.frequency, clip.frequency);
        ASSERT_EQ(again.samples.size(), clip.samples.size());
        // The tolerance leaves room for 1.0, which has no exact 16-bit value because the largest
        // sample is 32767 out of 32768.
        for (size_t i = 0; i < clip.samples.size(); ++i) EXPECT_NEAR(again.samples[i], clip.samples[i], 1.0 / 16384);
    }
}

TEST(AudioClip, DamagedOrUnsupportedWavFilesFailWithAReason) {
    const std::string good = Wav(1, 1, 8000, 16, Bytes({0, 0, 0, 0}));
    std::string pastEnd = good;
    // Offset 40 is the low byte of the data size, which changes from 4 to 100.
    pastEnd[40] = 100;  // the data chunk claims more than the file holds
    // From offset 36 on there is only the data chunk, so this file goes straight from WAVE to the
    // samples without a format.
    std::string dataFirst = "RIFF" + Bytes({4, 0, 0, 0}) + "WAVE" + good.substr(36);
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    // The cut at 30 falls inside the format chunk, while the one at 36 falls right after it and
    // leaves a sound file without data. Reasons are matched as parts of the message, so its full
    // wording may change.
    const Case cases[] = {
        {"empty", "", "not a RIFF WAVE"},
        {"another format", "RIFX" + good.substr(4), "not a RIFF WAVE"},
        {"cut in the header", good.substr(0, 30), "runs past the end"},
        {"chunk past the end", pastEnd, "runs past the end"},
        {"data before format", dataFirst, "data comes before the format"},
        {"compressed", Wav(2, 1, 8000, 4, "ab"), "unsupported encoding"},
        {"12-bit", Wav(1, 1, 8000, 12, "ab"), "sample size"},
        {"three channels", Wav(1, 3, 8000, 16, "abcdef"), "channels"},
        {"no channels", Wav(1, 0, 8000, 16, "ab"), "channels"},
        {"rate zero", Wav(1, 1, 0, 16, "ab"), "rate"},
        {"no data", good.substr(0, 36), "no data chunk"},
    };
    for (const auto& c : cases) {
        AudioClip clip;
        std::string error;
        EXPECT_FALSE(render2d::ReadWav(c.file, clip, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A failed read must not leave samples behind in the clip.
        EXPECT_TRUE(clip.samples.empty()) << c.what;
    }
}

TEST(AudioClip, LoadsFromTheAssetsFolderOnceAndLogsAMissingClipOnce) {
    const auto dir = std::filesystem::temp_directory_path() / ("delvmar_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "audio");
    std::ofstream(dir / "audio" / "blip.wav", std::ios::binary) << render2d::WriteWav(*Constant(0.5f, 0.01));
    // This file exists but ends after four bytes, which separates a clip that cannot be read from
    // one that is missing.
    std::ofstream(dir / "audio" / "bad.wav", std::ios::binary) << "RIFF";
    {
        // The block ends the engine before its assets and data folders are deleted below.
        engine::EngineOptions o;
        o.assetsDir = dir;
        o.dataDir = dir / "data";
        engine::Engine engine(o);
        engine::LogCapture log;
        auto blip = AudioClip::Load("blip");
        ASSERT_TRUE(blip);
        EXPECT_EQ(blip->name, "blip");
        EXPECT_EQ(blip->Samples(), 10);
        // The same pointer comes back, so the file is not turned into a second clip.
        EXPECT_EQ(AudioClip::Load("blip"), blip);
        // Two rounds, because failures are remembered as well: the second attempt returns null
        // again but must not log again.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(AudioClip::Load("none"), nullptr);
            EXPECT_EQ(AudioClip::Load("bad"), nullptr);
            // The path would lead to a clip that exists, yet a name that climbs out of the folder
            // is refused for its form.
            EXPECT_EQ(AudioClip::Load("../audio/blip"), nullptr);
        }
        EXPECT_EQ(log.Count("Audio: the clip audio/none.wav was not found"), 1u);
        EXPECT_EQ(log.Count("Audio: the clip audio/bad.wav cannot be read: not a RIFF WAVE file"), 1u);
        EXPECT_EQ(log.Count("refused clip name"), 1u);
    }
    std::filesystem::remove_all(dir);
}

TEST(AudioMixer, ExposedVolumesAreDecibelsClampedAndMultiplyDownTheTree) {
    auto mixer = AudioMixer::Create("Game");
    mixer->ExposeVolume(mixer->Master(), "GameVolume");
    auto music = mixer->AddGroup("Music", nullptr, "BackgroundMusicVolume");
    auto taps = mixer->AddGroup("Taps", nullptr, "TapSoundVolume");
    auto loud = mixer->AddGroup("Loud", taps);
    EXPECT_EQ(mixer->ExposedParameters(), (std::vector<std::string>{"GameVolume", "BackgroundMusicVolume", "TapSoundVolume"}));
    EXPECT_FALSE(mixer->ExposeVolume(taps, "GameVolume")) << "a name is exposed once";

    struct Case {
        const char* name;
        float set;
        bool exposed;
        float stored;
    };
    // Values are held between -80 and 20 dB, and a value that is not a number is stored as 0. A
    // name that was not exposed is refused by both the setter and the getter.
    const Case cases[] = {
        {"BackgroundMusicVolume", 20, true, 20},   {"BackgroundMusicVolume", -80, true, -80},
        {"TapSoundVolume", -200, true, -80},       {"TapSoundVolume", 45, true, 20},
        {"GameVolume", std::nanf(""), true, 0},    {"MusicVolume", 3, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mixer->SetFloat(c.name, c.set), c.exposed) << c.name << " " << c.set;
        float got = 0;
        EXPECT_EQ(mixer->GetFloat(c.name, got), c.exposed) << c.name;
        if (c.exposed) {
            EXPECT_FLOAT_EQ(got, c.stored) << c.name << " " << c.set;
        }
    }
    mixer->SetFloat("GameVolume", -6.0206f);
    mixer->SetFloat("TapSoundVolume", 20);
    // Gains multiply from the group up to the master: +20 dB is a factor of 10, -6.0206 dB is 0.5,
    // and Loud itself adds nothing, which gives 5. The gain is not held at 1 here.
    EXPECT_NEAR(AudioMixer::Gain(loud.get()), 5.0f, 1e-3) << "+20 dB under -6 dB";
    // The table above left this group at -80 dB. By the formula that would be 0.0001, but the
    // lowest level counts as full silence.
    EXPECT_FLOAT_EQ(AudioMixer::Gain(music.get()), 0.0f) << "-80 dB is silent";
    // Clearing returns the group to 0 dB, so only the master's 0.5 is left.
    EXPECT_TRUE(mixer->ClearFloat("BackgroundMusicVolume"));
    EXPECT_NEAR(AudioMixer::Gain(music.get()), 0.5f, 1e-4);
    EXPECT_EQ(mixer->FindMatchingGroups("Taps/Loud").size(), 1u);

    // A group held on its own keeps its mixer.
    std::weak_ptr<AudioMixer> alive = mixer;
    // From here only the groups keep the mixer alive. It must go with the last of them, so mixer
    // and groups may not hold each other in a ring that outlasts every outside owner.
    mixer.reset();
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(loud->GetAudioMixer()->Name(), "Game");
    music.reset();
    taps.reset();
    loud.reset();
    EXPECT_TRUE(alive.expired());
}

TEST(AudioSource, PlaysFromTheStartUntilItsClipEndsOnDrivenFramesAndRecordsCalls) {
    engine::Engine engine;
    auto* tap = Source("Tap", Constant(0.5f, 0.1, 1000, "tap"));
    auto* music = Source("Music", Constant(0.5f, 0.25, 1000, "music"));
    music->loop = true;
    music->Play();
    tap->Play();
    EXPECT_TRUE(tap->IsPlaying());
    engine.Tick(0.05);
    EXPECT_NEAR(tap->Time(), 0.05, 1e-9);
    tap->Play();  // again: from its start
    EXPECT_NEAR(tap->Time(), 0.0, 1e-9);
    // The tap restarted, so it now stands at 0.08 of 0.1 s and not at 0.13, and is still playing.
    engine.Tick(0.08);
    EXPECT_TRUE(tap->IsPlaying());
    engine.Tick(0.03);
    EXPECT_FALSE(tap->IsPlaying()) << "0.11 s into a 0.1 s clip";
    EXPECT_TRUE(music->IsPlaying());
    // The music was not restarted and has the sum of the ticks: 0.05 + 0.08 + 0.03.
    EXPECT_NEAR(music->Time(), 0.16, 1e-9);
    engine.Tick(0.2);
    EXPECT_TRUE(music->IsPlaying()) << "a loop goes round";
    // 0.16 + 0.2 is 0.36, and less one pass of 0.25 that is 0.11.
    EXPECT_NEAR(music->Time(), 0.11, 1e-9);
    music->Pause();
    engine.Tick(0.5);
    EXPECT_FALSE(music->IsPlaying());
    music->UnPause();
    EXPECT_NEAR(music->Time(), 0.11, 1e-9) << "paused time holds";
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(tap->PlayCount(), 2);

    std::vector<std::string> calls;
    for (const auto& c : AudioSystem::Current().Calls()) calls.push_back(c.object + " " + c.call + " " + c.clip);
    // Calls are recorded in the order they were made. The tap running out is not a call and leaves
    // no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"Music Play music", "Tap Play tap", "Tap Play tap", "Music Pause music",
                                               "Music UnPause music", "Music Stop music"}));
}

TEST(AudioSource, PlayOnAwakeDisablingAndCopiesOnDrivenFrames) {
    engine::Engine engine;
    engine::LogCapture log;
    auto* music = Source("Music", Constant(0.5f, 1.0));
    music->playOnAwake = true;  // set after AddComponent: still counts
    auto* silent = Source("NoClip", nullptr);
    silent->playOnAwake = true;
    EXPECT_FALSE(music->IsPlaying()) << "not before the frame";
    engine.Tick(0.01);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(silent->PlayCount(), 0) << "nothing to play on awake";

    // The copy shares the clip but not the playing state, although its original is playing at this
    // moment.
    auto* copy = engine::Instantiate(music->GetGameObject())->GetComponent<AudioSource>();
    EXPECT_FALSE(copy->IsPlaying()) << "a copy starts stopped";
    EXPECT_EQ(copy->clip, music->clip);

    music->SetEnabled(false);
    EXPECT_FALSE(music->IsPlaying()) << "disabling stops";
    music->Play();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(log.Contains("Audio: Music cannot play while it is disabled"));
    // Disabling and enabling arms play on awake again, but the sound only starts with the next
    // frame, as it did the first time.
    music->SetEnabled(true);
    engine.Tick(0.01);
    EXPECT_TRUE(music->IsPlaying()) << "enabled again: plays on awake again";
    EXPECT_TRUE(copy->IsPlaying()) << "the copy plays on its first frame";
}

TEST(AudioSystem, RendersEverySourceAtItsMixerLevelsClippedAndResampled) {
    engine::Engine engine;
    auto mixer = AudioMixer::Create("Game");
    auto music = mixer->AddGroup("Music", nullptr, "BackgroundMusicVolume");
    auto taps = mixer->AddGroup("Taps", nullptr, "TapSoundVolume");
    auto* tune = Source("Music", Constant(0.5f, 10.0), music);
    auto* tap = Source("Tap", Constant(0.25f, 0.004), taps);  // 4 frames at 1000 per second
    // From here ticks no longer move playback, so the test decides exactly how many frames are
    // used up.
    AudioSystem::Current().SetOutputAttached(true);

    struct Case {
        const char* what;
        std::function<void()> set;
        float left, right;
    };
    // Each row changes one thing and keeps what the earlier rows set, so the order is fixed. At
    // +20 dB the tune reaches 5 and clips to 1; a source volume of 0.1 then brings it to 0.5.
    // Panning halfway right halves the left side only. With the tune muted the tap gives 0.25, and
    // the one-shot at volume 2 adds 0.5.
    const Case cases[] = {
        {"nothing plays", [] {}, 0, 0},
        {"music at 0 dB", [&] { tune->Play(); }, 0.5f, 0.5f},
        {"music at -6 dB", [&] { mixer->SetFloat("BackgroundMusicVolume", -6.0206f); }, 0.25f, 0.25f},
        {"music at -80 dB", [&] { mixer->SetFloat("BackgroundMusicVolume", -80); }, 0, 0},
        {"music at +20 dB clips", [&] { mixer->SetFloat("BackgroundMusicVolume", 20); }, 1, 1},
        {"source volume", [&] { tune->volume = 0.1f; }, 0.5f, 0.5f},
        {"panned right", [&] { tune->panStereo = 0.5f; }, 0.25f, 0.5f},
        {"muted", [&] { tune->mute = true; }, 0, 0},
        {"a tap over it", [&] { tap->Play(); }, 0.25f, 0.25f},
        {"a one-shot over the tap", [&] { tap->PlayOneShot(tap->clip, 2.0f); }, 0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        c.set();
        // Two frames per row: the tap starts in the ninth row and has used up its 4 samples after
        // the tenth.
        const auto out = Render(2);
        EXPECT_NEAR(out[0], c.left, 1e-4) << c.what;
        EXPECT_NEAR(out[1], c.right, 1e-4) << c.what;
        EXPECT_NEAR(out[2], c.left, 1e-4) << c.what;
    }
    EXPECT_FALSE(tap->IsPlaying()) << "4 frames of a 4-frame clip rendered";
    engine.Tick(1.0);
    // The tune ran through nine rows of two frames, 18 at 1000 per second. Silence and muting did
    // not stop its clock, and the one-second tick added nothing.
    EXPECT_NEAR(tune->Time(), 0.018, 1e-9) << "with a device attached only rendering moves time on";

    // A 1000-per-second clip at a 4000-per-second output lasts four times as many frames.
    tap->Play();
    // An output frame is now a quarter of a sample, so the 4 samples last 16 frames and 15 leave
    // the tap still playing. Index 28 is the left side of the fifteenth frame; by then the earlier
    // one-shot, with two samples or eight frames left, is over and only the tap is heard.
    EXPECT_NEAR(Render(15, 4000)[28], 0.25f, 1e-4);
    EXPECT_TRUE(tap->IsPlaying());
    Render(1, 4000);
    EXPECT_FALSE(tap->IsPlaying());
}

}  // namespace
