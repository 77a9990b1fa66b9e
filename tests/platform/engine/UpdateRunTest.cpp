/*
 * Checks that stepping neighbouring components of one type through a static UpdateRun keeps the
 * order and effects of calling Update on each in turn. Components write to the shared Journal,
 * which is cleared before a compared frame, and a Stepper's act lets it change the scene in the
 * middle of a walk. The tests cover order among mixed types, changes and exceptions inside a run,
 * and copies of an inactive template.
 */
#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Log.h"

using engine::Component;
using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Stepped by runs; `act` runs inside its Update, so it can change the walk it is part of.
struct Stepper : Component {
    explicit Stepper(std::string who = "s") : who(std::move(who)) {}
    void Start() override { Journal::Add(who, "Start"); }
    void Update() override { Step(); }
    void Step() {
        Journal::Add(who, "Update");
        // Moved into a local first, so it runs for one Update, is not repeated after a throw, and
        // the callable outlives the component should the action destroy it.
        if (auto once = std::move(act)) once();
    }
    // Step is named as a template argument and is not virtual, so a subclass's override of Update
    // is not consulted here.
    static size_t UpdateRun(Component* const* run, size_t count) {
        return engine::detail::UpdateEach<Stepper, &Stepper::Step>(run, count);
    }
    std::string who;
    std::function<void()> act;
};

// Inherits the run function but not the type: it must still get its own Update, one at a time.
struct Derived : Stepper {
    using Stepper::Stepper;
    // Writes a different word, so being stepped through Stepper's run would show up as "d.Update".
    void Update() override { Journal::Add(who, "Derived"); }
};

struct Plain : Component {
    explicit Plain(std::string who) : who(std::move(who)) {}
    void Update() override { Journal::Add(who, "Update"); }
    std::string who;
};

struct Early : Stepper {
    static constexpr int ExecutionOrder = -5;
    using Stepper::Stepper;
    void Update() override { EarlyStep(); }
    void EarlyStep() { Step(); }
    // Hides the inherited version, which names Stepper and its Step.
    static size_t UpdateRun(Component* const* run, size_t count) {
        return engine::detail::UpdateEach<Early, &Early::EarlyStep>(run, count);
    }
};

class UpdateRun : public EngineTest {
protected:
    void SetUp() override {
        Journal::Lines().clear();
        EngineTest::SetUp();
    }
    template <class T = Stepper>
    T* Make(const std::string& who, GameObject* parent = nullptr) {
        return GameObject::Create(who, parent)->AddComponent<T>(who);
    }
    // One frame's journal, without the Start lines.
    std::vector<std::string> Frame() {
        Journal::Lines().clear();
        Frames(1);
        std::vector<std::string> out;
        for (auto& line : Journal::Lines())
            if (line.find(".Start") == std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(UpdateRun, RunsKeepTheOrderOfCreationAndExecutionOrderAmongOtherTypes) {
    Make("a");
    GameObject::Create("p")->AddComponent<Plain>("p");
    Make("b");
    Make("c");
    Make<Derived>("d");
    Make("e");
    // Made after six others but stepped first, since -5 comes before the default order.
    Make<Early>("early");
    auto* two = Make("f");
    two->GetGameObject()->AddComponent<Stepper>("g");
    EXPECT_THAT(Frame(), ElementsAre("early.Update", "a.Update", "p.Update", "b.Update", "c.Update", "d.Derived",
                                     "e.Update", "f.Update", "g.Update"));
}

TEST_F(UpdateRun, ChangesMadeDuringTheWalkAreSeenByTheRestOfTheRun) {
    engine::LogCapture log;
    auto* first = Make("first");
    auto* thrower = Make("thrower");
    auto* disabled = Make("disabled");
    auto* parent = GameObject::Create("parent");
    Make("inactive", parent);
    auto* deferred = Make("deferred");
    auto* immediate = Make("immediate");
    Make("untouched");
    Frames(1);
    thrower->act = [] { throw std::runtime_error("boom"); };
    // Runs while first is being stepped, with the other components still ahead in the walk. The
    // newcomer has not started yet, so it takes no step until the next frame.
    first->act = [&] {
        disabled->SetEnabled(false);
        parent->SetActive(false);
        engine::Destroy(deferred->GetGameObject());
        engine::DestroyImmediate(immediate);
        Make("newcomer");
    };
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "thrower.Update", "untouched.Update"));
    EXPECT_TRUE(log.Contains("Update of 'thrower' threw: boom"));
    disabled->SetEnabled(true);
    parent->SetActive(true);
    // Reads the journal directly because Frame drops Start lines, and here newcomer's Start must
    // precede the updates.
    Journal::Lines().clear();
    Frames(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("newcomer.Start", "first.Update", "thrower.Update", "disabled.Update",
                                              "inactive.Update", "untouched.Update", "newcomer.Update"));
}

TEST_F(UpdateRun, AnInactiveTemplateIsNotSteppedItsCopiesAreFromTheirFirstFrame) {
    auto* templates = GameObject::Create("templates");
    templates->SetActive(false);
    auto* original = Make("copy", templates);
    original->act = [] { Journal::Add("act", "Run"); };
    EXPECT_THAT(Frame(), ElementsAre());
    // The template never stepped, so its act is still unused and each copy carries one. The
    // original is inactive only through its parent; the copy has no parent and is therefore live.
    auto* copy = engine::Instantiate(original);
    engine::Instantiate(original);
    Make("later");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGameObject()->Parent(), nullptr);
    const std::vector<std::string> both{"copy.Update", "act.Run", "copy.Update", "act.Run", "later.Update"};
    EXPECT_THAT(Frame(), ElementsAreArray(both));
    EXPECT_THAT(Frame(), ElementsAre("copy.Update", "copy.Update", "later.Update"));
}

}  // namespace
