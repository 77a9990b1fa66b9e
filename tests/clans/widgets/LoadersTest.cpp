#include <gtest/gtest.h>

#include <vector>

#include "clans/widgets/Loaders.h"
#include "clans/widgets/WidgetTemplates.h"
#include "platform/tween/Tween.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using namespace Clans::UI;
using State = CircleLoader::LoaderState;

class LoadersTest : public widgetstest::WidgetsTest {
protected:
    // Frames (of 0.05 s) after which each event was raised, and the state seen by onHide.
    struct Log {
        std::vector<int> shows, hides;
        std::vector<State> stateAtHide;
    };
    CircleLoader* Circle(Log& log) {
        CircleLoader* c = Live(WidgetTemplates::BuildCircleLoader());
        c->onShow.AddListener([this, &log] { log.shows.push_back(frame); });
        c->onHide.AddListener([this, &log, c] {
            log.hides.push_back(frame);
            log.stateAtHide.push_back(c->State());
        });
        return c;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            Run(1);
        }
    }
    int frame = 0;
};

TEST_F(LoadersTest, CircleLoaderFinishesItsShowBeforeAQueuedHide) {
    Log log;
    CircleLoader* c = Circle(log);
    c->Show();
    c->Hide();
    EXPECT_TRUE(c->IsWork());
    Step(11);
    EXPECT_TRUE(log.shows.empty());
    Step(1);
    EXPECT_EQ(log.shows, std::vector<int>{12});  // half turn and first full turn: 0.6 s
    EXPECT_EQ(c->State(), State::Hiding);
    EXPECT_FLOAT_EQ(c->Image()->Alpha(), 1.0f);
    Step(11);
    EXPECT_TRUE(c->IsWork());
    Step(1);
    EXPECT_EQ(log.hides, std::vector<int>{24});  // 0.6 s after the hide began
    EXPECT_FALSE(c->IsWork());
    EXPECT_FLOAT_EQ(c->Image()->Alpha(), 0.0f);
    // Two half turns and one full turn, clockwise.
    EXPECT_NEAR(c->GetGameObject()->LocalRotationZ(), -720.0f, 1e-2f);
    Step(20);
    EXPECT_EQ(log.shows.size(), 1u);
    EXPECT_EQ(tween::IsTweening(c->GetGameObject()), false);
}

TEST_F(LoadersTest, CircleLoaderShowsAgainAfterAHideWhenAskedDuringIt) {
    Log log;
    CircleLoader* c = Circle(log);
    c->Show();
    Step(12);
    ASSERT_EQ(c->State(), State::Showed);
    Step(6);  // full turns go on while shown
    ASSERT_EQ(log.hides.size(), 0u);
    c->Hide();
    EXPECT_EQ(c->State(), State::Hiding);
    c->Show();  // queued until the hide ends
    c->Hide();  // a hide while hiding does not drop that show
    c->Show();
    Step(12);
    ASSERT_EQ(log.hides.size(), 1u);
    EXPECT_EQ(log.stateAtHide, std::vector<State>{State::Showing});
    EXPECT_TRUE(c->IsWork());
    Step(12);
    EXPECT_EQ(log.shows.size(), 2u);
    EXPECT_EQ(c->State(), State::Showed);
}

TEST_F(LoadersTest, LoaderAnimatorSweepsAndAShowCancelsAFadeOut) {
    LoaderAnimator* loader = Live(WidgetTemplates::BuildLoaderAnimator());
    auto* own = loader->GetComponent<ui::RectTransform>();
    ui::RectTransform* glare = loader->glareRect.Get();
    ASSERT_NE(glare, nullptr);
    ASSERT_TRUE(glare->GetGameObject()->IsChildOf(loader->GetGameObject()));
    const Vector2 start = own->AnchoredPosition(), glareStart = glare->AnchoredPosition();
    Run(1 + 6);  // started in the first frame; 0.3 s later the strip is 2 units up
    EXPECT_NEAR(own->AnchoredPosition().y, start.y + 2, 1e-4f);
    Run(2);
    EXPECT_NEAR(glare->AnchoredPosition().x, glareStart.x + 43, 1e-4f);
    Run(10);  // 0.5 s after its sweep the glare is back and sweeps again
    EXPECT_LT(glare->AnchoredPosition().x, glareStart.x + 43);
    EXPECT_NEAR(own->AnchoredPosition().y, start.y, 1e-4f);

    auto* group = loader->GetComponent<ui::CanvasGroup>();
    loader->Hide(false);
    Run(2);
    loader->Show(false);
    Run(10);
    EXPECT_TRUE(loader->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(loader->Fading());

    loader->Hide(false);
    Run(4);
    EXPECT_FALSE(loader->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(tween::IsTweening(loader->GetGameObject()));
    EXPECT_FALSE(tween::IsTweening(glare->GetGameObject()));
    loader->Show(true);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(tween::IsTweening(glare->GetGameObject()));  // sweeping again once shown
    loader->Hide(true);
    EXPECT_FALSE(loader->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(LoadersTest, CircleAnimatorWaitsOnlyBeforeItsFirstPulse) {
    CircleAnimator* pulse = WidgetTemplates::BuildCircleAnimator();
    pulse->startDelay = 0.5f;
    pulse->animTime = 1;
    pulse = Live(pulse);
    engine::GameObject* go = pulse->GetGameObject();
    auto* image = pulse->GetComponent<ui::Image>();
    Run(1 + 10);  // the start frame, then the delay
    EXPECT_FLOAT_EQ(go->LocalScale().x, 1.0f);
    Run(10);
    EXPECT_NEAR(go->LocalScale().x, 0.7f, 1e-4f);  // half way to 0.4
    EXPECT_NEAR(image->Alpha(), 0.5f, 1e-4f);
    Run(10);  // the first pulse ends: back to the start values
    EXPECT_FLOAT_EQ(go->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(pulse->startDelay, 0.0f);
    Run(5);  // the next pulse runs at once
    EXPECT_NEAR(go->LocalScale().x, 0.85f, 1e-4f);

    go->SetActive(false);
    EXPECT_FALSE(tween::IsTweening(go));
    go->SetActive(true);
    EXPECT_TRUE(tween::IsTweening(go));
}

TEST_F(LoadersTest, KorvelClansRotatorTurnsClockwiseByItsSpeed) {
    KorvelClansRotator* rotator = Live(WidgetTemplates::BuildRotator());
    Run(4);
    EXPECT_NEAR(rotator->GetGameObject()->LocalRotationZ(), -270.0f * 0.2f, 1e-3f);
}

}  // namespace
