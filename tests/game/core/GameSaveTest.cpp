/*
 * Checks how the lists of several savers become one save entry, and how that entry is read back,
 * lent out and written. On the way out, the SaveGame event makes each subscriber call
 * SaveCreator::Save, and the entry is assembled once as many calls have come in as there are
 * subscribers; MySaveManager then hands it over under the key "game". On the way in, ReadSave
 * takes the provider's record and passes it to SaveCreator, which looks lists up by key.
 * SaveCreator, EventManager and TrustedTime are static state, so the order of resets, clock setup
 * and subscriptions matters.
 */
#include <gtest/gtest.h>

#include "foundation/core/InvariantNumber.h"
#include "game/core/save/GameSave.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Korvel::Delvmar::Managers::EventManager;
using Save::SaveCreator;
using Save::SaveData;
using Json = nlohmann::ordered_json;

// A save provider the test fills: what the save feature read from the document.
class FakeProvider : public ISaveProvider {
public:
    bool IsFirstLaunch() const override { return firstLaunch; }
    void SetSaveable(ISaveable* saveable) override { registered = saveable; }
    const Features::Save::SaveData* GetSaveDataByKey(const std::optional<std::string>& key) const override {
        // Gives null when there is no record, no key or a different key. The pointer leads into
        // record itself, so it is good only until record changes.
        return record && key && *key == record->key ? &*record : nullptr;
    }
    void Save(const std::optional<std::string>&, bool) override {}

    bool firstLaunch = true;
    std::optional<Features::Save::SaveData> record;
    ISaveable* registered = nullptr;
};

class GameSave : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Has to follow the base SetUp, which resets TrustedTime. The fixed second gives every
        // assembled entry a known "time" and is also the first start time when no entry supplies
        // one.
        clock.now = 1700000000;
        TrustedTime::SetClockForTests(&clock);
    }
    // count savers, each handing in {key: [{"v": index}]}.
    void Savers(int count) {
        // The index is captured by value because the callbacks run after the loop has ended.
        for (int i = 0; i < count; ++i)
            EventManager::SaveGame.Subscribe([i] { SaveCreator::Save("L" + std::to_string(i), {SaveData("v", i)}); });
    }
    // TrustedTime is given a pointer to this member. The base TearDown resets TrustedTime while
    // the fixture, and with it the clock, still exists.
    fakes::FakeTimeModule clock;
};

TEST_F(GameSave, TheLastOfTheSaversAssemblesTheEntry) {
    // These subscribers save nothing. Their number alone sets how many Save calls make an entry
    // complete, and the test makes those calls itself.
    for (int i = 0; i < 11; ++i) EventManager::SaveGame.Subscribe([] {});
    int notifications = 0;
    EventManager::SetNotifications.Subscribe([&] { ++notifications; });
    SaveCreator::SetFirstStartTime(1600000000);

    // Ten of the eleven expected lists: the entry stays null and no notification goes out.
    for (int i = 0; i < 10; ++i) SaveCreator::Save("L" + std::to_string(i), {SaveData("v", i)});
    EXPECT_TRUE(SaveCreator::save().is_null());
    EXPECT_EQ(notifications, 0);

    SaveCreator::Save("L10", {SaveData("v", 0.1f), SaveData("b", true)});
    const Json entry = SaveCreator::save();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(entry, SaveCreator::resave());
    EXPECT_EQ(entry["time"], "1700000000");  // digits in a string
    EXPECT_EQ(entry["version"], 1);
    EXPECT_EQ(entry["fst"], 1600000000);     // a number
    ASSERT_EQ(entry["save"].size(), 11u);
    // 0.1f widened to a double is 0.10000000149011612, which the invariant form writes with 15
    // significant digits. The index 10 also shows that lists keep the order of the calls.
    EXPECT_EQ(InvariantNumber::DumpJson(entry["save"][10]), R"({"L10":[{"v":0.100000001490116},{"b":true}]})");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It pins the order of the fields as well as their values.
    EXPECT_EQ(InvariantNumber::DumpJson(entry).rfind(R"({"time":"1700000000","version":1,"fst":1600000000,"save":[{"L0":[{"v":0}]})", 0), 0u);

    // A 12th call starts a new count.
    SaveCreator::Save("L11", {});
    EXPECT_EQ(SaveCreator::RedySaveCount(), 1);
    // With one call out of eleven in the new round, the entry of the finished round remains the
    // current one.
    EXPECT_EQ(SaveCreator::save(), entry);
}

TEST_F(GameSave, ListsNestTheirKeyTwice) {
    const SaveData resources("R", std::vector<SaveData>{SaveData("Stone", Json{{"cnt", 2}}), SaveData("Coal", Json{{"cnt", 0}})});
    // A list value sits in an object under its own key, so a reader has to step through "R" twice,
    // unlike the plain {key: [...]} form of the lists passed to Save.
    EXPECT_EQ(resources.AsJSONNode().dump(), R"({"R":{"R":[{"Stone":{"cnt":2}},{"Coal":{"cnt":0}}]}})");
}

TEST_F(GameSave, ListsAreFoundByKeyOnlyOnceAnEntryIsThere) {
    {
        engine::LogCapture log;
        // An empty object means that no list was found, while an empty array is a list that was
        // saved with nothing in it.
        EXPECT_EQ(SaveCreator::GetLoadData("TSC"), Json::object());
        EXPECT_TRUE(log.Contains("Save not found!"));
    }
    SaveCreator::Load(Json::parse(R"({"time": "5", "version": 1, "fst": 1234, "save": [{"GC": [{"dd": 7.25}]}, {"TSC": [{"sbst": 3}]}]})"));
    EXPECT_EQ(SaveCreator::FirstStartTime(), 1234);
    EXPECT_EQ(SaveCreator::GetLoadData("TSC"), Json::parse(R"([{"sbst": 3}])"));
    EXPECT_EQ(SaveCreator::GetLoadData("XYZ"), Json::object());
    // The reload reads the last entry assembled in this process: none yet.
    EXPECT_EQ(SaveCreator::GetReloadData("TSC"), Json::object());

    // One subscriber makes a single Save call enough to assemble an entry. The event is not raised
    // here, so the subscriber's own Save does not run.
    Savers(1);
    SaveCreator::Save("L0", {});
    engine::LogCapture log;
    // Assembling an entry leaves the load side without one. GetReloadData makes the assembled
    // entry the loaded one, which is why the same GetLoadData call succeeds two lines later.
    EXPECT_EQ(SaveCreator::GetLoadData("L0"), Json::object());  // right after a save
    EXPECT_TRUE(log.Contains("Save not found!"));
    EXPECT_EQ(SaveCreator::GetReloadData("L0"), Json::array());
    EXPECT_EQ(SaveCreator::GetLoadData("L0"), Json::array());

    // No entry, or one without "save": no list.
    SaveCreator::Load(nullptr);
    EXPECT_EQ(SaveCreator::FirstStartTime(), 1700000000);
    EXPECT_EQ(SaveCreator::GetLoadData("L0"), Json::object());
    SaveCreator::Load(Json{{"save", 3}});
    EXPECT_EQ(SaveCreator::GetLoadData("L0"), Json::object());
    // A damaged entry whose first holder of the key holds no list: no list.
    SaveCreator::Load(Json::parse(R"({"save": [7, {"GC": 5}, {"GC": [{"dd": 1}]}]})"));
    // The search passes over the 7, stops at {"GC": 5} as the first object with the key, and does
    // not go on to the valid list behind it.
    EXPECT_EQ(SaveCreator::GetLoadData("GC"), Json::object());
}

TEST_F(GameSave, TheEntryIsReadFromTheDocument) {
    struct Case {
        const char* what;
        bool firstLaunch;
        std::optional<Json> record;
        int64_t firstStart;
        bool ready;
    };
    const Json game = Json::parse(R"({"time": "9", "version": 1, "fst": 1500, "save": [{"GC": []}]})");
    for (const auto& c : std::vector<Case>{
             {"first launch", true, std::nullopt, 1700000000, false},
             {"another device's document", true, game, 1500, true},
             {"this device's document", false, game, 1500, true},
             {"a document without the game", false, std::nullopt, 1700000000, true},
         }) {
        SCOPED_TRACE(c.what);
        // Each case needs the state of a new process. The reset also drops the test clock, so the
        // clock has to be installed again before the manager reads.
        gametest::ResetGameStatics();
        TrustedTime::SetClockForTests(&clock);
        FakeProvider provider;
        provider.firstLaunch = c.firstLaunch;
        if (c.record) provider.record = Features::Save::SaveData("game", *c.record);
        MySaveManager manager(&provider);
        EXPECT_EQ(provider.registered, &manager);
        manager.ReadSave();
        EXPECT_EQ(SaveCreator::FirstStartTime(), c.firstStart);
        // Not ready in just one of the four cases: a first launch with no record. A record makes
        // it ready even on a first launch, and so does a later launch whose document lacks the
        // game.
        EXPECT_EQ(SaveCreator::DownloadReady(), c.ready);
        EXPECT_EQ(manager.GetSave(), c.record.value_or(Json()));
        if (c.record) {
            EXPECT_EQ(SaveCreator::GetLoadData("GC"), Json::array());
        }
    }
}

TEST_F(GameSave, ASaveWaitsForTheGameSceneAndKeepsTheLastCompleteEntry) {
    const Json game = Json::parse(R"({"time": "9", "version": 1, "fst": 1500, "save": [{"GC": []}]})");
    FakeProvider provider;
    provider.firstLaunch = false;
    provider.record = Features::Save::SaveData("game", game);
    MySaveManager manager(&provider);
    manager.ReadSave();
    bool missing = false;
    int raised = 0;
    EventManager::SaveGame.Subscribe([&] {
        ++raised;
        SaveCreator::Save("A", {SaveData("v", 1)});
    });
    // The flag lets this saver withhold its list, which leaves a round at one call of two.
    EventManager::SaveGame.Subscribe([&] {
        if (!missing) SaveCreator::Save("B", {SaveData("v", 2)});
    });

    // While the game scene loads: the entry read at start, no SaveGame.
    auto record = manager.ToSaveData();
    EXPECT_EQ(record.key, "game");
    EXPECT_EQ(record.data, game);
    EXPECT_EQ(raised, 0);

    MySaveManager::SetGameSceneRunning(true);
    record = manager.ToSaveData();
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(record.data["save"].size(), 2u);
    // A copy, because record is assigned again below and the incomplete round is compared with
    // this state.
    const Json complete = record.data;

    // One saver hands in nothing: the previous entry stays, the partial list is dropped.
    missing = true;
    // Only "A" answers, so the round ends at one of two. If that list were kept, the next round's
    // "A" would bring the count to two and complete an entry without "B".
    EXPECT_EQ(manager.ToSaveData().data, complete);
    EXPECT_EQ(SaveCreator::RedySaveCount(), 0);
    missing = false;
    // Moving the clock by 60 seconds tells a newly assembled entry from the previous one, whose
    // lists are the same.
    clock.now += 60;
    record = manager.ToSaveData();
    EXPECT_EQ(record.data["time"], "1700000060");
    EXPECT_EQ(record.data["save"].dump(), R"([{"A":[{"v":1}]},{"B":[{"v":2}]}])");
}

// The document is written from the entry SaveCreator keeps, not from a copy of it; a list lent to
// a reader stays whole after later saves replace the entry.
TEST_F(GameSave, TheWrittenEntryAndLentListsAreSharedNotCopied) {
    const Json game = Json::parse(R"({"time": "9", "version": 1, "fst": 1500, "save": [{"A": [{"v": 0}]}]})");
    FakeProvider provider;
    provider.firstLaunch = false;
    provider.record = Features::Save::SaveData("game", game);
    MySaveManager manager(&provider);
    manager.ReadSave();
    bool missing = false;
    int value = 1;
    EventManager::SaveGame.Subscribe([&] {
        if (!missing) SaveCreator::Save("A", {SaveData("v", value)});
    });

    auto loading = manager.ToSharedSaveData();
    EXPECT_EQ(loading.key, "game");
    // Equal addresses prove sharing; equal contents would also be true of a copy.
    EXPECT_EQ(loading.data.get(), &manager.GetSave());

    MySaveManager::SetGameSceneRunning(true);
    auto assembled = manager.ToSharedSaveData();
    // Comparing the shared pointers checks that both sides own the same object.
    EXPECT_EQ(assembled.data, SaveCreator::SharedSave());
    EXPECT_EQ(manager.ToSaveData().data, *assembled.data);  // the copying form gives the same entry
    missing = true;
    EXPECT_EQ(manager.ToSharedSaveData().data, SaveCreator::SharedSave());  // the previous one, still shared
    missing = false;

    std::shared_ptr<const Json> holder;
    // The list is returned by reference, and holder receives ownership of the entry around it. The
    // reference stays usable for as long as holder keeps that entry.
    const Json& lent = SaveCreator::ReloadList("A", holder);
    EXPECT_TRUE(SaveCreator::DownloadReady());
    EXPECT_EQ(&SaveCreator::ReloadList("none", holder), &SaveCreator::NoList());
    const Json& kept = SaveCreator::ReloadList("A", holder);
    EXPECT_EQ(&kept, &lent);
    value = 2;
    for (int i = 0; i < 3; ++i) manager.ToSharedSaveData();  // each save replaces the entry
    // The reload side has moved on to the newest entry, with value 2, while kept still reads 1
    // from the older entry that holder owns.
    EXPECT_EQ(SaveCreator::GetReloadData("A").dump(), R"([{"v":2}])");
    EXPECT_EQ(kept.dump(), R"([{"v":1}])");
    // Right after a save the load side has no list to lend, as GetLoadData has none.
    manager.ToSharedSaveData();
    engine::LogCapture log;
    std::shared_ptr<const Json> none;
    // A failed lookup is recognised by the address of NoList, and the holder stays null because
    // there is no entry to keep alive.
    EXPECT_EQ(&SaveCreator::LoadList("A", none), &SaveCreator::NoList());
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(log.Contains("Save not found!"));
}

TEST_F(GameSave, TheSceneGateOpensAfterTheFirstFrame) {
    auto* gate = engine::GameObject::Create("Gate")->AddComponent<GameSceneSaveGate>();
    // Adding the component does not open the gate yet; its first frame does. Until then ToSaveData
    // would return the entry read at start without raising SaveGame.
    EXPECT_FALSE(MySaveManager::GameSceneRunning());
    Frames(1, 1.0 / 60);
    EXPECT_TRUE(MySaveManager::GameSceneRunning());
    // Destroying the gate closes it again, so leaving the scene stops new rounds of saving.
    engine::DestroyImmediate(gate->GetGameObject());
    EXPECT_FALSE(MySaveManager::GameSceneRunning());
}

}  // namespace
