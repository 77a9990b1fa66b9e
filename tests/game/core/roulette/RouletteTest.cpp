#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/roulette/Roulette.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Wheel = Korvel::Delvmar::Roulette;


// The scene's roulette: a drum with five pictures in a window that starts hidden, and a win window.
class Roulette : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Random::Seed(21);
        window = engine::GameObject::Create("RouletteWindow");
        window->SetActive(false);
        drum = engine::GameObject::Create("Drum", window);
        win = engine::GameObject::Create("WinWindow");
        win->SetActive(false);
        auto* text = win->AddComponent<ui::Text>();
        auto* button = engine::GameObject::Create("WinButton", win)->AddComponent<ui::Button>();
        roulette = window->AddComponent<Wheel>();
        roulette->drum = drum;
        for (int i = 0; i < 5; ++i)
            roulette->rouletteElements.emplace_back(engine::GameObject::Create("Pack" + std::to_string(i), drum));
        roulette->elementsRange = {{{0, 36}, {0, 108}, {0, 180}, {0, 252}, {0, 324}}};
        roulette->rouletteWindow = window;
        roulette->winWindow = win;
        roulette->winText = text;
        roulette->winButton = button;
        EventManager::RouletteWin.Subscribe([this](RouletteWinElements e) { wins.push_back(e); });
        // Created by its first showing; each later showing is one spin.
        window->SetActive(true);
        window->SetActive(false);
    }
    // Sets the weights and times and shows the window.
    void Show(std::vector<int32_t> chances = {50, 25, 15, 7, 3}, std::vector<float> times = {30, 60, 120, 300, 600}) {
        window->SetActive(false);
        roulette->dropChances = std::move(chances);
        roulette->gameTimes = std::move(times);
        window->SetActive(true);
    }
    // Frames until the win window opens; the seconds it took (over limit: -1).
    double SpinToWin(double fps, double limit = 20.0) {
        const double dt = 1.0 / fps;
        for (double t = 0.0; t < limit; t += dt) {
            Frames(1, dt);
            if (win->ActiveSelf()) return t + dt;
        }
        return -1.0;
    }
    engine::GameObject *window = nullptr, *drum = nullptr, *win = nullptr;
    Wheel* roulette = nullptr;
    std::vector<RouletteWinElements> wins;
};

TEST_F(Roulette, TenThousandDrawsFollowTheWeightsWithinTwoPoints) {
    Show();
    std::array<int, 5> counts{};
    for (int i = 0; i < 10000; ++i) {
        roulette->RouletteRun(engine::Random::Value());
        ++counts[static_cast<size_t>(roulette->winElement)];
    }
    const double shares[5] = {50, 25, 15, 7, 3};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(counts[i] / 100.0, shares[i], 2.0) << "pack " << i + 1;
}

TEST_F(Roulette, AllWeightsZeroDrawPackFiveAndItsTarget) {
    Show({0, 0, 0, 0, 0});
    for (float v : {0.0f, 0.3f, 1.0f}) {
        roulette->RouletteRun(v);
        EXPECT_EQ(roulette->winElement, RouletteWinElements::GoldPack5);
        EXPECT_FLOAT_EQ(roulette->wheelPosition.y, 324.0f);
    }
}

TEST_F(Roulette, WinTextIsTheWholeAmountOfCoinsPerSecondTimesThePacksTime) {
    struct Case {
        double cps;
        std::string text;
    };
    for (const Case& c : {Case{3.7, "37"}, Case{0.05, "0"}}) {
        GameData::CPS = c.cps;
        window->SetActive(false);
        win->SetActive(false);
        Show({20, 20, 20, 20, 20}, {10, 10, 10, 10, 10});
        ASSERT_GT(SpinToWin(60), 0.0);
        EXPECT_EQ(win->GetComponent<ui::Text>()->GetText(), c.text) << c.cps;
        EXPECT_FALSE(window->ActiveSelf());
    }
}

TEST_F(Roulette, EverySpinRestsOnItsTargetAfterThreeTurnsAndEndsWithinTwentySeconds) {
    for (double fps : {30.0, 60.0, 144.0}) {
        for (int pack = 0; pack < 5; ++pack) {
            std::vector<int32_t> only(5, 0);
            only[static_cast<size_t>(pack)] = 1;
            window->SetActive(false);
            win->SetActive(false);
            Show(only);
            ASSERT_EQ(static_cast<int>(roulette->winElement), pack);
            // Turns: count the wraps of the drum's angle until it stops.
            const double dt = 1.0 / fps;
            float last = roulette->angle;
            double travelled = 0.0;
            double t = 0.0;
            while (!roulette->Stopped() && t < 20.0) {
                Frames(1, dt);
                t += dt;
                travelled += std::fmod(roulette->angle - last + 360.0f, 360.0f);
                last = roulette->angle;
            }
            SCOPED_TRACE(std::to_string(fps) + " fps, pack " + std::to_string(pack + 1));
            ASSERT_TRUE(roulette->Stopped());
            // The first frame counts a turn, so three counted turns are at least two whole ones.
            EXPECT_GE(travelled, 720.0);
            const float offset = Wheel::SignedAngle(roulette->angle, roulette->elementsRange[static_cast<size_t>(pack)].y);
            EXPECT_NEAR(offset, 0.0f, 1e-3f);
            EXPECT_NEAR(std::remainder(drum->LocalRotationZ() - roulette->elementsRange[static_cast<size_t>(pack)].y, 360.0f),
                        0.0f, 1e-3f);
            const double rest = SpinToWin(fps, 20.0 - t);
            EXPECT_GT(rest, 0.0);
            EXPECT_LE(t + rest, 20.0);
        }
    }
}

TEST_F(Roulette, ASlowDrumNeverStopsBeforeItsTurnsAndNeverStalls) {
    roulette->rotationSpeed = 61.0f;  // at once on the floor
    Show();
    double travelled = 0.0;
    float last = 0.0f;
    while (!roulette->Stopped()) {
        ASSERT_GE(roulette->rotationSpeedForWork, 60.0f);
        Frames(1, 1.0 / 30.0);
        travelled += std::fmod(roulette->angle - last + 360.0f, 360.0f);
        last = roulette->angle;
        if (roulette->Stopped()) break;
        ASSERT_GE(roulette->rotationSpeedForWork, 60.0f);
        ASSERT_LT(travelled, 5 * 360.0);
    }
    EXPECT_GE(travelled, 720.0);
}

TEST_F(Roulette, TheWinButtonPaysOncePerSpinAndClosesTheWinWindow) {
    Show({0, 1, 0, 0, 0});
    roulette->CatchRouletteWinElement();  // before the win window: nothing
    EXPECT_TRUE(wins.empty());
    ASSERT_GT(SpinToWin(60), 0.0);
    auto* button = win->GetComponentInChildren<ui::Button>();
    button->onClick.Invoke();
    button->onClick.Invoke();
    roulette->CatchRouletteWinElement();
    EXPECT_EQ(wins, std::vector<RouletteWinElements>{RouletteWinElements::GoldPack2});
    EXPECT_FALSE(win->ActiveSelf());

    // A new showing resets the angles, draws again and may pay again.
    Show({0, 0, 1, 0, 0});
    EXPECT_FLOAT_EQ(drum->LocalRotationZ(), 0.0f);
    ASSERT_GT(SpinToWin(60), 0.0);
    win->GetComponentInChildren<ui::Button>()->onClick.Invoke();
    EXPECT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[1], RouletteWinElements::GoldPack3);
}

// The pack under the pointer at rest is the pack the win window pays, over many spins with the
// shipped weights, at the frame rates a phone runs, also with the scene's uneven targets.
TEST_F(Roulette, TheRestingPackIsThePaidPackAtThirtySixtyAndOneHundredFortyFourFps) {
    struct Case {
        double fps;
        std::array<float, 5> targets;
    };
    const std::array<float, 5> even{36, 108, 180, 252, 324};
    const std::array<float, 5> uneven{0, 71.5f, 150, 205, 290};
    for (const Case& c : {Case{30, even}, Case{60, even}, Case{144, even}, Case{30, uneven}, Case{144, uneven}}) {
        for (size_t i = 0; i < 5; ++i) roulette->elementsRange[i] = {0, c.targets[i]};
        std::array<int, 5> seen{};
        for (int spin = 0; spin < 40; ++spin) {
            SCOPED_TRACE(std::to_string(c.fps) + " fps, spin " + std::to_string(spin));
            wins.clear();
            win->SetActive(false);
            Show();
            ASSERT_GT(SpinToWin(c.fps), 0.0);
            EXPECT_EQ(roulette->PackUnderPointer(), roulette->winElement);
            EXPECT_NEAR(std::remainder(drum->LocalRotationZ() - roulette->wheelPosition.y, 360.0f), 0.0f, 1e-3f);
            win->GetComponentInChildren<ui::Button>()->onClick.Invoke();
            ASSERT_EQ(wins.size(), 1u);
            EXPECT_EQ(wins[0], roulette->PackUnderPointer());
            ++seen[static_cast<size_t>(wins[0])];
        }
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
    }
}

// The slow-down goes by time, not by frames: a spin takes about as long at 144 fps as at 30.
TEST_F(Roulette, ASpinLastsAboutAsLongAtEveryFrameRate) {
    std::vector<double> seconds;
    for (double fps : {30.0, 60.0, 144.0}) {
        window->SetActive(false);
        win->SetActive(false);
        Show({0, 0, 1, 0, 0});
        seconds.push_back(SpinToWin(fps));
        ASSERT_GT(seconds.back(), 0.0) << fps;
    }
    EXPECT_NEAR(seconds[2], seconds[0], 0.35 * seconds[0]);
    EXPECT_NEAR(seconds[1], seconds[0], 0.35 * seconds[0]);
}

// The loop hid the HUD for the window; every way the roulette closes shows it again, once.
TEST_F(Roulette, TheHudComesBackAfterTheWinAndAfterACancel) {
    std::vector<bool> hud;
    EventManager::HideUIElements.Subscribe([&](bool visible) { hud.push_back(visible); });
    // The win.
    Show({0, 1, 0, 0, 0});
    ASSERT_GT(SpinToWin(60), 0.0);
    EXPECT_TRUE(hud.empty()) << "the window hands over to the win window without closing";
    win->GetComponentInChildren<ui::Button>()->onClick.Invoke();
    EXPECT_EQ(hud, std::vector<bool>{true});

    // A cancel while the drum turns: the spin is lost.
    hud.clear();
    wins.clear();
    Show();
    Frames(5, 1.0 / 60.0);
    roulette->Cancel();
    EXPECT_FALSE(window->ActiveSelf());
    EXPECT_EQ(hud, std::vector<bool>{true});
    Frames(200, 1.0 / 60.0);
    EXPECT_TRUE(wins.empty());
    EXPECT_FALSE(win->ActiveSelf());

    // The window closed from outside (a back press) while it turns.
    hud.clear();
    Show();
    Frames(5, 1.0 / 60.0);
    window->SetActive(false);
    EXPECT_EQ(hud, std::vector<bool>{true});

    // A cancel once the win window is up pays the shown prize.
    hud.clear();
    Show({0, 0, 0, 1, 0});
    ASSERT_GT(SpinToWin(60), 0.0);
    roulette->Cancel();
    roulette->Cancel();
    EXPECT_EQ(wins, std::vector<RouletteWinElements>{RouletteWinElements::GoldPack4});
    EXPECT_EQ(hud, std::vector<bool>{true});
    EXPECT_FALSE(win->ActiveSelf());
}

TEST_F(Roulette, PicturesTurnAgainstTheDrum) {
    Show();
    Frames(10, 1.0 / 60.0);
    const float drumAngle = drum->LocalRotationZ();
    for (auto& picture : roulette->rouletteElements)
        EXPECT_NEAR(std::remainder(picture->LocalRotationZ() + drumAngle, 360.0f), 0.0f, 0.01f);
}

}  // namespace
