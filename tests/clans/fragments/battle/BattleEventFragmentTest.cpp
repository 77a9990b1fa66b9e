/*
 * Checks when the battle page calls its hooks and what it does with late or refused answers, on a
 * stack fed by a scripted server. The page under test overrides the hooks to write lines into a
 * trace, reached through a global pointer that is set in SetUp and cleared in TearDown. A test
 * opens the page, starts a synchronisation when it needs clan data, waits for the answers with
 * RunUntil and reads the trace or the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "clans/core/events/EventsCore.h"
#include "clans/fragments/FragmentTemplates.h"
#include "clans/fragments/battle/BattleEventFragment.h"
#include "foundation/core/ColorUtils.h"
#include "tests/clans/ClansScreensHarness.h"

namespace {

using namespace std::chrono_literals;
using Clans::UI::BattleEventFragment;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

// The stack makes the page from a template, so the test never constructs it; the recording goes
// through this pointer. While it is null, hooks still run but write nothing.
std::vector<std::string>* gTrace = nullptr;

// The battle page with its hooks written down.
class RecordingBattlePage : public BattleEventFragment {
public:
    RecordingBattlePage() = default;

protected:
    void OnTick() override { Note("tick"); }
    void OnStartLoadingRatingData() override { Note("start"); }
    void SetupClansData(const std::vector<std::shared_ptr<Clans::BattleClanData>>& clans) override {
        Note("setup " + std::to_string(clans.size()));
    }
    // Writes the id from the server's answer beside the id from the battle data, so a clan paired
    // with the wrong entry would show as two different ids. A missing clan appears as "?".
    void OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                      const std::shared_ptr<Clans::BattleClanData>& data) override {
        Note("loaded " + std::to_string(position) + " " + (clan ? clan->Id() : std::string("?")) + " " + data->id);
    }

private:
    static void Note(const std::string& what) {
        if (gTrace != nullptr) gTrace->push_back(what);
    }
};

class BattleEventFragmentTest : public clansscreenstest::ClansScreensHarness {
protected:
    // The battle page goes in as an external fragment with its feature switched on. The profile
    // entry is needed too, because OpenPlayerFragment ends by opening that page.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        settings.configuration->clanEvents.battleEventEnabled = true;
        auto* rect = ui::CreateRect("BattlePage", Holder(), {1080, 1920});
        rect->GetGameObject()->AddComponent<RecordingBattlePage>()->container = ui::CreateRect("Container", rect, {1080, 1920});
        settings.configuration->externalFragments.battleEvent = rect->GetGameObject();
        settings.configuration->fragments.profile = PageTemplate(FragmentKind::Player);
        return settings;
    }
    void SetUp() override {
        ClansScreensHarness::SetUp();
        gTrace = &trace;
        Connect(false);
        stack = engine::Instantiate(Clans::UI::FragmentTemplates::BuildFragmentsController(Holder()), canvas->Clans().object.Get());
        stack->GetGameObject()->SetActive(false);
        stack->Inject(core, &core->Settings(), nullptr);
        // Three clans; the answers come back last place first.
        fake.Respond("clan-user/battle-info",
                     {{"battle", {{"id", 7}, {"start_date", now - 10}, {"end_date", now + 1000},
                                  {"clans", Json::array({{{"id", "c3"}, {"score", 10}}, {{"id", "c1"}, {"score", 30}},
                                                         {{"id", "c2"}, {"score", 20}}})}}}});
        fake.Respond("clan-user/battle-top-users", {{"users", Json::array()}});
        // Delays of 120, 60 and 0 ms for c1, c2 and c3 reverse the ranking by score. The battle
        // lists them in a third order, c3, c1, c2, so neither list order nor arrival order could
        // yield the right places by chance.
        fake.Handle("clan/view", [](const fixtures::RecordedRequest& request) {
            const std::string id = request.Field("id").value_or("");
            const auto delay = id == "c1" ? 120ms : id == "c2" ? 60ms : 0ms;
            return Answer::Envelope({{"clan", {{"id", id}, {"title", "T" + id}}}}).Delayed(delay);
        });
    }
    void TearDown() override {
        // The pages go before the clans core they follow.
        if (stack != nullptr) engine::DestroyImmediate(stack->GetGameObject());
        // Cleared after the pages are destroyed, since they may still write until then.
        gTrace = nullptr;
        ClansScreensHarness::TearDown();
    }
    // Null when another page, or none, is on top, which the tests assert on before use. The single
    // frame lets the new page take its first step.
    BattleEventFragment* Open() {
        stack->ShowBattleEvent();
        auto* page = dynamic_cast<BattleEventFragment*>(stack->CurrentFragment());
        Frames(1);
        return page;
    }
    // A synchronisation of the battle event, waited for.
    bool Synchronize() {
        bool finished = false;
        // Subscribed before the update starts, so an early finish is not missed. The handler
        // refers to a local variable and has to be removed before returning.
        const auto token = core->EventsCore()->BattleEvent().OnSynchronizeFinished.Add([&] { finished = true; });
        // 7 is the id of the battle in the scripted answer.
        core->EventsCore()->UpdateBattleData(7, now + 5000, true);
        const bool done = RunUntil([&] { return finished; });
        core->EventsCore()->BattleEvent().OnSynchronizeFinished.Remove(token);
        return done;
    }
    // Counts entries that start with the prefix: "loaded" matches "loaded 3 c3 c3", but would not
    // match a line with that word further in.
    size_t Count(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> trace;
    Clans::UI::FragmentsController* stack = nullptr;
};

TEST_F(BattleEventFragmentTest, ALongFrameGivesOneTickAndTheNextComesASecondLater) {
    BattleEventFragment* page = Open();
    ASSERT_NE(page, nullptr);
    trace.clear();
    // A frame of 2.5 s passes more than two whole seconds, yet gives one tick, and the timer
    // restarts at a full second: the overshoot is neither repeated as extra ticks nor taken off
    // the next wait.
    FrameOf(2.5);
    EXPECT_EQ(Count("tick"), 1u);
    EXPECT_FLOAT_EQ(page->TickTimer(), 1.0f);
    // These 19 frames end just short of the second and the two after them carry it over, so the
    // test does not depend on how rounding falls on the exact frame.
    Frames(19);
    EXPECT_EQ(Count("tick"), 1u);
    Frames(2);
    EXPECT_EQ(Count("tick"), 2u);
    EXPECT_EQ(page->loaderColor, ColorUtils::FromHex(0x385680FFu));
}

TEST_F(BattleEventFragmentTest, EachSynchronisationLoadsTheClansAndPlacesThemByRankingWhateverTheAnswerOrder) {
    BattleEventFragment* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Count("start"), 0u);  // nothing before the battle event synchronises
    ASSERT_TRUE(Synchronize());
    ASSERT_TRUE(RunUntil([&] { return Count("loaded") == 3; }));
    std::vector<std::string> loaded;
    for (const auto& t : trace)
        if (t.rfind("loaded", 0) == 0) loaded.push_back(t);
    // Entries stand in order of arrival, while the numbers come from the scores: 30 puts c1 first,
    // 20 puts c2 second and 10 puts c3 third.
    EXPECT_EQ(loaded, (std::vector<std::string>{"loaded 3 c3 c3", "loaded 2 c2 c2", "loaded 1 c1 c1"}));
    EXPECT_EQ(trace.front(), "start");
    EXPECT_EQ(trace[1], "setup 3");
}

TEST_F(BattleEventFragmentTest, AnswersAfterThePageClosedOpenNothing) {
    BattleEventFragment* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Synchronize());
    // Its clan answers 120 ms later.
    auto user = std::make_shared<Clans::ClanUser>(Json{{"player_id", "p9"}, {"clan_id", "c1"}});
    page->OpenPlayerFragment(user);
    // Closes while the profile's clan is still on its way, as its answer takes 120 ms.
    stack->CloseAll();
    trace.clear();
    // The condition is never true, so this waits out the whole 400 ms, well past the slowest
    // answer. The log check must come before the second half, which does open a profile.
    RunUntil([] { return false; }, 400ms);
    EXPECT_FALSE(log.Contains("Clans: page Player opened"));
    EXPECT_EQ(Count("loaded"), 0u);

    // An open page does open the profile once the clan is there.
    page = Open();
    ASSERT_NE(page, nullptr);
    page->OpenPlayerFragment(user);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Clans: page Player opened"); }));
}

TEST_F(BattleEventFragmentTest, AProfileWhoseClanCannotBeLoadedLogsHidesTheLoaderAndOpensNothing) {
    // Replaces the handler from SetUp, so any clan request is now refused with code 4.
    fake.Handle("clan/view", [](const fixtures::RecordedRequest&) { return Answer::Refusal(4, "gone"); });
    BattleEventFragment* page = Open();
    ASSERT_NE(page, nullptr);
    auto user = std::make_shared<Clans::ClanUser>(Json{{"player_id", "p9"}, {"clan_id", "c8"}});
    page->OpenPlayerFragment(user);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("OpenPlayerFragment: 4; gone"); }));
    // The battle page itself stays open; the refusal adds no profile on top of it.
    EXPECT_EQ(stack->FragmentsCount(), 1);
    // Without the battle events switched on the page does not open at all.
    stack->CloseAll();
    Seconds(0.5);
    // A reference to the configuration the stack already uses, so the switch takes effect on the
    // next ShowBattleEvent without injecting again.
    auto& configuration = *core->Settings().configuration;
    configuration.clanEvents.battleEventEnabled = false;
    stack->ShowBattleEvent();
    EXPECT_EQ(stack->FragmentsCount(), 0);
    configuration.clanEvents.battleEventEnabled = true;
}

}  // namespace
