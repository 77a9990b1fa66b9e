/*
 * Plays a constant hum through the presenter's audio output and checks its level, its pace, and
 * what happens when the window loses focus or no device opens. A shared helper builds an engine, a
 * presenter on a named SDL audio driver and one looping source routed through a mixer group. The
 * tests then run engine ticks and presenter draws, and read the presenter's figures for the last
 * frame and the music's position.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render2d/AudioSource.h"
#include "platform/window/Presenter.h"

namespace {

struct Heard {
    engine::Engine engine;
    std::unique_ptr<window::Presenter> presenter;
    std::shared_ptr<render2d::AudioMixer> mixer = render2d::AudioMixer::Create("Game");
    render2d::AudioSource* music = nullptr;

    explicit Heard(const char* driver) {
        window::PresenterOptions o;
        o.width = 40;
        o.height = 40;
        o.audio = true;
        o.audioDriver = driver;
        std::string error;
        presenter = window::Presenter::Create(o, error);
        // EXPECT, because googletest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(presenter) << error;
        auto clip = std::make_shared<render2d::AudioClip>();
        clip->name = "hum";
        clip->frequency = 22050;
        // Thirty seconds of one value, so the peak of any stretch is 0.5 times the gain, wherever
        // in the clip it was taken.
        clip->samples.assign(22050 * 30, 0.5f);
        music = engine::GameObject::Create("Music")->AddComponent<render2d::AudioSource>();
        music->clip = clip;
        music->loop = true;
        music->outputAudioMixerGroup = mixer->AddGroup("Music", nullptr, "BackgroundMusicVolume");
    }
    // Frames until the device has taken some sound and been given more (at most two seconds).
    const window::Presenter::FrameStats& Fed() {
        // Running out of tries is not reported here: the caller gets a last frame whose
        // audioFrames is still 0.
        for (int i = 0; i < 200; ++i) {
            engine.Tick(1.0 / 60.0);
            presenter->Draw();
            if (presenter->LastFrame().audioFrames > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return presenter->LastFrame();
    }
};

TEST(PresenterAudio, SourcesPlayOnTheDeviceAtTheMixersLevels) {
    Heard heard("dummy");
    ASSERT_TRUE(heard.presenter->AudioPlaying());
    heard.music->Play();
    struct Step {
        const char* what;
        float db;
        float peak;
    };
    // The gain is 10^(dB / 20), applied to 0.5: -6.0206 dB halves it to 0.25, -80 dB leaves
    // 0.00005, which is 0 within the tolerance, and +20 dB would give 5 but is cut off at 1.
    const Step steps[] = {{"0 dB", 0, 0.5f}, {"-6 dB", -6.0206f, 0.25f}, {"-80 dB", -80, 0.0f}, {"+20 dB, clipped", 20, 1.0f}};
    for (const auto& step : steps) {
        heard.mixer->SetFloat("BackgroundMusicVolume", step.db);
        const auto& fed = heard.Fed();
        EXPECT_GT(fed.audioFrames, 0) << step.what;
        EXPECT_NEAR(fed.audioPeak, step.peak, 1e-3) << step.what;
    }
    // The device's pace, not the frames', moves the music on: a burst of frames adds nothing.
    const double before = heard.music->Time();
    for (int i = 0; i < 30; ++i) heard.engine.Tick(1.0);
    EXPECT_NEAR(heard.music->Time(), before, 1e-9);
    EXPECT_GT(before, 0.0);
}

TEST(PresenterAudio, LeavingTheWindowHoldsTheSoundUntilItComesBack) {
    Heard heard("dummy");
    heard.music->Play();
    heard.Fed();
    auto focus = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
        heard.presenter->PumpEvents();
    };
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    const double held = heard.music->Time();
    // The pauses give the device time in which it would otherwise take more sound, so the zeros
    // come from the lost focus.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        heard.engine.Tick(1.0 / 60.0);
        heard.presenter->Draw();
        EXPECT_EQ(heard.presenter->LastFrame().audioFrames, 0);
    }
    EXPECT_NEAR(heard.music->Time(), held, 1e-9);
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_GT(heard.Fed().audioFrames, 0);
    EXPECT_GT(heard.music->Time(), held);
}

TEST(PresenterAudio, WithoutADeviceTheRunGoesOnMuted) {
    // Set up before the presenter is built, so that it catches what is logged during construction.
    engine::LogCapture log;
    Heard heard("no-such-driver");
    ASSERT_TRUE(heard.presenter);
    EXPECT_FALSE(heard.presenter->AudioPlaying());
    EXPECT_TRUE(log.Contains("Presenter: no audio device can be opened"));
    EXPECT_TRUE(log.Contains("sounds are muted"));
    heard.music->Play();
    heard.engine.Tick(0.5);
    heard.presenter->Draw();
    EXPECT_EQ(heard.presenter->LastFrame().audioFrames, 0);
    EXPECT_NEAR(heard.music->Time(), 0.5, 1e-6) << "time moves on with the frames, as headless";
}

}  // namespace
