/*
 * Drives a battle event card, and the slot that hosts it, with a faked server and a clock the
 * tests move by hand. The fixture puts a recording card into the settings as the template, so
 * copies made by a test or by the slot report to one shared trace. A test connects first, feeds
 * battle data to the events core, waits for the synchronisation this starts, and then hands the
 * event to a card or lets the slot make one. The last test swaps in a template that cannot be
 * copied.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clans/core/events/EventsCore.h"
#include "clans/screens/LandingParts.h"
#include "clans/screens/events/EventCards.h"
#include "tests/clans/ClansScreensHarness.h"

namespace {

using namespace std::chrono_literals;
using Clans::UI::BattleEventCard;
using Clans::UI::EventCardsContainer;
using State = Clans::UI::BattleEventCard::CardState;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

// Global because the engine copies cards from a template, which leaves them no link to the running
// test. It points at the fixture's own vector between SetUp and TearDown; while it is null, Note
// drops what it is given.
std::vector<std::string>* gTrace = nullptr;
bool gRefuseOnce = false;

// A battle card that writes down what its base asks of it.
class TestBattleCard : public BattleEventCard {
public:
    // Counts calls only. The override does not run the base check, so the slot test sees the
    // request without its effects.
    int externalChecks = 0;
    bool refuses = false;

    bool UpdateCardWithEvent(Clans::ClanEvent* e) override {
        // A refusal returns before the base is reached, so this call cannot change the card's
        // state. The slot takes the false as a sign to replace the card.
        if (refuses) return false;
        if (std::exchange(gRefuseOnce, false)) refuses = true;
        return BattleEventCard::UpdateCardWithEvent(e);
    }
    void ExternalCheck() override { ++externalChecks; }
    // Runs one tick by hand, so a test can look at its result without a frame passing.
    void Tick() { OnTick(); }

protected:
    // The state is written as its enum number, so "state 1" in a trace stands for CountDown.
    void OnStateChanged() override { Note("state " + std::to_string(static_cast<int>(State()))); }
    void OnStartLoadingRatingData() override { Note("start"); }
    void SetupClansData(const std::vector<std::shared_ptr<Clans::BattleClanData>>& clans) override {
        Note("setup " + std::to_string(clans.size()));
    }
    void OnClanLoaded(int position, const std::shared_ptr<Clans::Clan>& clan,
                      const std::shared_ptr<Clans::BattleClanData>& data) override {
        // A clan that did not arrive is written as "?", but data is dereferenced and must be set.
        Note("loaded " + std::to_string(position) + " " + (clan ? clan->Id() : std::string("?")) + " " + data->id);
    }

private:
    static void Note(const std::string& what) {
        if (gTrace != nullptr) gTrace->push_back(what);
    }
};

class EventCardsTest : public clansscreenstest::ClansScreensHarness {
protected:
    // Builds the template under the harness's holder and switches battle events on. MakeCard and
    // the slot both take their cards from this template, so a derived fixture can change the card
    // class by replacing battleEventCard alone.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        settings.configuration->clanEvents.battleEventEnabled = true;
        auto* rect = ui::CreateRect("BattleCard", Holder(), {300, 130});
        rect->GetGameObject()->AddComponent<TestBattleCard>();
        settings.configuration->clanEvents.battleEventCard = rect->GetGameObject();
        return settings;
    }
    void SetUp() override {
        ClansScreensHarness::SetUp();
        gTrace = &trace;
        fake.Respond("clan-user/battle-top-users", {{"users", Json::array()}});
    }
    // The order matters: objects go while gTrace still points at a live vector and before the
    // harness takes its own parts down. The pointer must then be cleared, because trace dies with
    // this fixture while the global lives on into the next test.
    void TearDown() override {
        for (auto* object : made)
            if (object != nullptr) engine::DestroyImmediate(object);
        gTrace = nullptr;
        gRefuseOnce = false;
        ClansScreensHarness::TearDown();
    }
    Clans::BattleEvent& Battle() const { return core->EventsCore()->BattleEvent(); }
    // What a validation would hand over; waits for the synchronisation it starts.
    void Update(int64_t battleId, int64_t next, bool have, const Json& battle) {
        fake.Respond("clan-user/battle-info", {{"battle", battle}});
        bool finished = false;
        // Subscribed before the update, so a synchronisation that finishes at once is not missed.
        // The handler holds a reference to a local variable and therefore has to be removed before
        // this method returns.
        const auto token = Battle().OnSynchronizeFinished.Add([&] { finished = true; });
        Battle().UpdateBattleData(battleId, next, have);
        // The result is not checked, so a synchronisation that never finishes shows up only in the
        // test's later expectations.
        RunUntil([&] { return finished; });
        Battle().OnSynchronizeFinished.Remove(token);
    }
    // Also used for battles that are over, by giving past dates, and for having no battle, by
    // giving id 0 and zero dates. The default for clans is an empty JSON array, not a JSON null.
    static Json Running(int64_t id, int64_t start, int64_t end, Json clans = Json::array()) {
        return {{"id", id}, {"start_date", start}, {"end_date", end}, {"clans", std::move(clans)}};
    }
    // Copies the template under the clans canvas and injects it, but gives it no event: its state
    // stays Undefined until a test calls UpdateCardWithEvent. The object is noted in made, so
    // TearDown destroys it.
    TestBattleCard* MakeCard() {
        auto* template_ = core->Settings().configuration->clanEvents.BattleEventCard();
        auto* object = engine::Instantiate(template_, canvas->Clans().object.Get());
        object->SetActive(true);
        made.push_back(object);
        auto* card = object->GetComponent<TestBattleCard>();
        card->Inject(nullptr, core, &core->Settings(), nullptr);
        return card;
    }
    // Counts requests since the fake was set up, so tests compare with a count taken earlier. The
    // path is given without its leading slash, which is added here to match the recorded form.
    size_t Sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : fake.Requests()) n += r.path == "/" + path ? 1 : 0;
        return n;
    }
    std::vector<std::string> trace;
    std::vector<engine::GameObject*> made;
};

using BattleEventCardTest = EventCardsTest;
using EventCardsContainerTest = EventCardsTest;

TEST_F(BattleEventCardTest, DetectNewStateFollowsTheBattleTheFlagAndTheClock) {
    Connect(false);
    struct Case {
        const char* name;
        int64_t battleId;
        Json battle;
        // Added to now to give the start of the next battle: 0 is this very second and -1 is just
        // past.
        int64_t nextFromNow;
        bool have;
        // "0" means no reward was taken. Another value only says that it was; the loop writes the
        // real battle id in its place.
        const char* rewardMarker;
        State expected;
    };
    const int64_t t = now;
    // The first four rows have a battle and vary its end, the flag and the reward; the last four
    // have none and vary the next start and the flag. A start equal to now does not count as
    // passed: with the flag it gives Undefined, and one second earlier gives Close.
    const std::vector<Case> cases = {
        {"in process with a battle", 5, Running(5, t - 10, t + 100), 5000, true, "0", State::InBattle},
        {"in process without the flag", 5, Running(5, t - 10, t + 100), 5000, false, "0", State::EndingBattle},
        {"ended, reward due", 5, Running(5, t - 200, t - 100), 5000, true, "0", State::EndBattle},
        {"ended, rewards taken", 5, Running(5, t - 200, t - 100), 5000, true, "5", State::CountDown},
        {"next battle now with the flag", 0, Running(0, 0, 0), 0, true, "0", State::Undefined},
        {"next battle now without the flag", 0, Running(0, 0, 0), 0, false, "0", State::CountDown},
        {"next battle passed with the flag", 0, Running(0, 0, 0), -1, true, "0", State::Close},
        {"next battle passed without the flag", 0, Running(0, 0, 0), -1, false, "0", State::WaitBattle},
    };
    // Rows with a battle get 101 to 104 in turn; the 5 in the table only marks that there is one.
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->InitState({{"evntsCr", {{"bttlEvnt", {{"rwrd_id", c.rewardMarker}}}}}});
        // A fresh battle id each time, so the held battle is replaced.
        const int64_t battleId = c.battleId == 0 ? 0 : ++id;
        Json battle = c.battle;
        battle["id"] = battleId;
        // The marker has to equal the id of the held battle to count as taken. In the fourth row
        // that id is 104, so "5" is overwritten with "104" and the card goes to CountDown instead
        // of EndBattle.
        if (c.battleId != 0 && std::string(c.rewardMarker) != "0")
            core->InitState({{"evntsCr", {{"bttlEvnt", {{"rwrd_id", std::to_string(battleId)}}}}}});
        Update(battleId, now + c.nextFromNow, c.have, battle);
        TestBattleCard* card = MakeCard();
        EXPECT_EQ(card->DetectNewState(), State::Undefined);  // no event yet
        // The first update takes whatever it finds, also Close.
        ASSERT_TRUE(card->UpdateCardWithEvent(&Battle()));
        // DetectNewState is asked again after the update, so the state it works out and the one
        // the card holds must agree.
        EXPECT_EQ(card->DetectNewState(), c.expected);
        EXPECT_EQ(card->State(), c.expected);
        EXPECT_FALSE(card->Disposed());
        EXPECT_FALSE(card->UpdateCardWithEvent(nullptr));
    }
}

TEST_F(BattleEventCardTest, AnUndefinedCardTurnsToCountDownAndStaysWhenTheNextBattleMovesAhead) {
    Connect(false);
    // A next battle starting exactly now, with the flag set, is the combination that leaves a card
    // Undefined.
    Update(0, now, true, Running(0, 0, 0));
    TestBattleCard* card = MakeCard();
    ASSERT_TRUE(card->UpdateCardWithEvent(&Battle()));
    ASSERT_EQ(card->State(), State::Undefined);
    int invalidated = 0;
    const auto token = Battle().OnInvalidate.Add([&](Clans::ClanEvent*) { ++invalidated; });
    Update(0, now + 600, true, Running(0, 0, 0));
    // Drops the notes of the first update, so the trace below holds only what the tick causes.
    trace.clear();
    card->Tick();
    Battle().OnInvalidate.Remove(token);
    EXPECT_EQ(card->State(), State::CountDown);
    EXPECT_FALSE(card->Disposed());
    // The handler was added before the second Update, so the count covers the data change and the
    // tick together.
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"state 1"}));
    EXPECT_EQ(card->SynchronizeTimer(), 30.0f);
}

TEST_F(BattleEventCardTest, AHeldStateResynchronisesEveryThirtyTicksAndEndingTheBattleForcesOneSync) {
    Connect(false);
    Update(5, now + 5000, true, Running(5, now - 10, now + 1000));
    TestBattleCard* card = MakeCard();
    ASSERT_TRUE(card->UpdateCardWithEvent(&Battle()));
    EXPECT_EQ(card->State(), State::InBattle);
    // The timer starts at 30 and the first update has already used one tick.
    EXPECT_EQ(card->SynchronizeTimer(), 29.0f);
    now += 60;  // the event's own 120 s spacing has passed by the 30th tick
    const size_t before = Sent("clan-user/battle-info");
    // 29 less 28 ticks leaves 1, so nothing may be sent yet; the next frame brings the timer to
    // zero.
    for (int i = 0; i < 28; ++i) FrameOf(1.0);
    EXPECT_EQ(Sent("clan-user/battle-info"), before);
    // With the 60 added before, the clock has moved 130 s, past the event's 120 s spacing. Without
    // that, the event could turn the card's request down.
    now += 70;
    FrameOf(1.0);
    ASSERT_TRUE(RunUntil([&] { return Sent("clan-user/battle-info") == before + 1; }));
    EXPECT_EQ(card->SynchronizeTimer(), 30.0f);
    RunUntil([] { return false; }, 100ms);  // its answers, before the end of the battle

    // Past the end: EndingBattle, one forced synchronisation at once.
    now += 1000;
    // The same battle told from the new clock: 1130 - 1140 gives the old start of -10, and 1130 -
    // 130 the old end of 1000.
    fake.Respond("clan-user/battle-info", {{"battle", Running(5, now - 1140, now - 130)}});
    Frames(2);
    card->Tick();
    EXPECT_EQ(card->State(), State::EndingBattle);
    ASSERT_TRUE(RunUntil([&] { return Sent("clan-user/battle-info") == before + 2; }));
    RunUntil([] { return false; }, 100ms);
    // Still one request after another 100 ms, so staying in EndingBattle does not force a
    // synchronisation on each frame.
    EXPECT_EQ(Sent("clan-user/battle-info"), before + 2);
    // Its answer came after the end: final data, the reward is due.
    card->Tick();
    EXPECT_EQ(card->State(), State::EndBattle);
}

TEST_F(BattleEventCardTest, TheCompetingClansArePlacedInListOrderAndTheOwnClanComesFromTheState) {
    fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}}});
    fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1}});
    // The answer for c2 is held back 80 ms, so clans arrive in a different order from the one they
    // are listed in. This shows that a position does not depend on arrival.
    fake.Handle("clan/view", [](const fixtures::RecordedRequest& request) {
        const std::string id = request.Field("id").value_or("");
        return Answer::Envelope({{"clan", {{"id", id}, {"title", "T" + id}}}}).Delayed(id == "c2" ? 80ms : 0ms);
    });
    Connect(true);
    // The own clan must be in the state before the card asks for it, or the card could not take it
    // from there.
    ASSERT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
    Update(5, now + 5000, true,
           Running(5, now - 10, now + 100,
                   Json::array({{{"id", "c3"}, {"score", 1}}, {{"id", "c2"}, {"score", 2}}, {{"id", "c1"}, {"score", 3}}})));
    // Taken after connecting, so requests made up to here are not charged to the card.
    const size_t views = Sent("clan/view");
    TestBattleCard* card = MakeCard();
    trace.clear();
    ASSERT_TRUE(card->UpdateCardWithEvent(&Battle()));
    ASSERT_TRUE(RunUntil([&] { return std::count_if(trace.begin(), trace.end(), [](const std::string& s) { return s.rfind("loaded", 0) == 0; }) == 3; }));
    std::vector<std::string> loaded;
    for (const auto& s : trace)
        if (s.rfind("loaded", 0) == 0) loaded.push_back(s);
    // The list was sent as c3, c2, c1 with scores 1, 2, 3, and the highest score has position 1.
    // The entries stand in order of arrival: c1 is already held, c3 is answered without delay and
    // c2 comes last.
    EXPECT_EQ(loaded, (std::vector<std::string>{"loaded 1 c1 c1", "loaded 3 c3 c3", "loaded 2 c2 c2"}));
    EXPECT_EQ(Sent("clan/view"), views + 2);  // not the own clan
}

TEST_F(EventCardsContainerTest, TheSlotReplacesARefusedCardAtOnceAndHoldsErrorsWhileBlocked) {
    Connect(false);
    auto* holder = ui::CreateRect("Header", canvas->Clans().object.Get(), {1080, 430});
    made.push_back(holder->GetGameObject());
    auto* plateRect = ui::CreateRect("Error", holder, {900, 500});
    plateRect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    auto* plate = plateRect->GetGameObject()->AddComponent<Clans::UI::ErrorController>();
    auto* slot = ui::CreateRect("Slot", holder, {300, 130})->GetGameObject()->AddComponent<EventCardsContainer>();
    slot->Inject(core, &core->Settings(), nullptr, plate);
    Frames(1);
    EXPECT_EQ(slot->Card(), nullptr);  // no event in process
    // The delay makes the answer arrive some frames later, so the slot has to react to the event
    // and cannot find the battle ready on the spot.
    fake.Always("clan-user/battle-info", Answer::Envelope({{"battle", Running(5, now - 10, now + 100)}}).Delayed(30ms));
    Battle().UpdateBattleData(5, now + 5000, true);
    ASSERT_TRUE(RunUntil([&] { return slot->Card() != nullptr; }));
    auto* first = dynamic_cast<TestBattleCard*>(slot->Card());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(slot->IsCurrentCard(first));

    // A card that refuses the next change is replaced in that same call.
    first->refuses = true;
    // The slot offers the event to its card, gets false, and copies a new card from the template.
    // No frame runs before the check below, so a replacement put off to a later frame would fail
    // it.
    Battle().InvokeEventStateChanged();
    auto* second = dynamic_cast<TestBattleCard*>(slot->Card());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->Disposed());

    // Blocked: nothing shows; unblocking asks the card to check itself, and shows nothing by itself.
    slot->BlockErrors();
    // These errors are dropped, not queued: the plate is still hidden after UnblockErrors, and the
    // three calls lead to a single check.
    for (int i = 0; i < 3; ++i) second->ShowError([] {});
    Frames(1);
    EXPECT_FALSE(plate->Showed());
    slot->UnblockErrors();
    EXPECT_EQ(second->externalChecks, 1);
    EXPECT_FALSE(plate->Showed());
    int repeats = 0;
    second->ShowError([&] { ++repeats; });
    EXPECT_TRUE(plate->Showed());
    EXPECT_TRUE(plate->HasRepeat());
    // The plate runs the very action that the card passed along with its error.
    plate->Repeat();
    EXPECT_EQ(repeats, 1);

    // A failed synchronisation offers a retry that forces one.
    fake.Always("clan-user/battle-info", Answer::Refusal(5, "down"));
    plate->Hide();
    Frames(8);
    Battle().SynchronizeBattle(true);
    ASSERT_TRUE(RunUntil([&] { return plate->Showed(); }));
    // Counted after the failure has been shown, so the retry alone accounts for the one further
    // request.
    const size_t before = Sent("clan-user/battle-info");
    plate->Repeat();
    ASSERT_TRUE(RunUntil([&] { return Sent("clan-user/battle-info") == before + 1; }));
    RunUntil([] { return false; }, 100ms);

    // The event leaves: the card goes.
    core->EventsCore()->OnClanLeaved();
    RunUntil([&] { return slot->Card() == nullptr; });
    EXPECT_EQ(slot->Card(), nullptr);
}

}  // namespace

namespace {

// A card class the engine cannot copy: its template gives no card.
class UncopiedBattleCard : public TestBattleCard {
public:
    // Declaring the copy constructor below removes the implicit default one, which AddComponent
    // needs to build the template.
    UncopiedBattleCard() = default;

protected:
    // Being protected, it cannot be called from the engine's copying code, so the type does not
    // count as copyable there.
    UncopiedBattleCard(const UncopiedBattleCard&) = default;
};

class EventCardsUncopiedTest : public EventCardsTest {
protected:
    // The base settings are built first, with their normal card; only the template is then
    // exchanged, so battle events stay enabled.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = EventCardsTest::Settings();
        auto* rect = ui::CreateRect("UncopiedCard", Holder(), {300, 130});
        rect->GetGameObject()->AddComponent<UncopiedBattleCard>();
        settings.configuration->clanEvents.battleEventCard = rect->GetGameObject();
        return settings;
    }
};

TEST_F(EventCardsUncopiedTest, ACardTheEngineCannotCopyLeavesTheSlotEmpty) {
    Connect(false);
    auto* slot = ui::CreateRect("Slot", canvas->Clans().object.Get(), {300, 130})->GetGameObject()->AddComponent<EventCardsContainer>();
    made.push_back(slot->GetGameObject());
    // There is no error plate here, so the failed copy is looked for in the log.
    slot->Inject(core, &core->Settings(), nullptr, nullptr);
    Frames(1);
    fake.Always("clan-user/battle-info", Answer::Envelope({{"battle", Running(5, now - 10, now + 100)}}));
    Battle().UpdateBattleData(5, now + 5000, true);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("the card template's card could not be copied"); }));
    EXPECT_EQ(slot->Card(), nullptr);
    Frames(3);
    // The object made for the failed copy must not stay behind under the slot; the frames before
    // give its removal time to happen.
    EXPECT_EQ(slot->GetGameObject()->ChildCount(), 0u);
}

}  // namespace
