/*
 * Clones an inactive template tree through engine::Instantiate and checks what the clone shares
 * with it and what it gets anew. The fixture builds the tree in SetUp and keeps raw pointers to
 * its parts, so the tests can compare the copy's objects with the originals. References that lead
 * into the template must be redirected into the copy, while those that lead elsewhere must stay as
 * they are. Values are taken at the moment of the call, and a component that can't be copied is
 * left off the clone while the rest still arrives.
 */
#include <gmock/gmock.h>

#include "EngineFixture.h"
#include "platform/engine/Log.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;

namespace {

struct Counter : Component {
    int value = 0;
    int awakes = 0;
    void Awake() override { ++awakes; }
};

struct Label : Component {
    std::string text = "none";
};

// Holds references into its own hierarchy and one outside it.
struct Holder : Component {
    Ref<GameObject> child;
    Ref<Counter> childCounter;
    Ref<Holder> self;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
};

// The unique_ptr member deletes the implicit copy constructor, which makes this the non-copyable
// case.
struct Unique : Component {
    std::unique_ptr<int> owned = std::make_unique<int>(1);
};

class Instantiate : public EngineTest {
protected:
    // Template: root (Counter, Label, Holder) with child "slot" (Counter); inactive like every template.
    void SetUp() override {
        EngineTest::SetUp();
        outside = GameObject::Create("outside");
        tmpl = GameObject::Create("Gem");
        // Deactivated before any component is added, so no Awake runs here and the awakes counts
        // stay at 0.
        tmpl->SetActive(false);
        tmpl->SetTag("Loot");
        tmpl->SetLocalPosition({3, 4, 0});
        tmpl->AddComponent<Counter>();
        tmpl->AddComponent<Label>();
        holder = tmpl->AddComponent<Holder>();
        slot = GameObject::Create("slot", tmpl);
        slotCounter = slot->AddComponent<Counter>();
        holder->child = slot;
        holder->childCounter = slotCounter;
        holder->self = holder;
        holder->outside = outside;
        // One entry inside the tree and one outside, so a single list needs both treatments.
        holder->list = {slot, outside};
    }
    GameObject* outside = nullptr;
    GameObject* tmpl = nullptr;
    GameObject* slot = nullptr;
    Holder* holder = nullptr;
    Counter* slotCounter = nullptr;
};

TEST_F(Instantiate, CopyReferencesPointIntoTheCopy) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* copy = engine::Instantiate(tmpl, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Gem(Clone)");
    EXPECT_EQ(copy->Parent(), parent);
    // The template's own inactive state isn't carried over: under an active parent the copy comes
    // out active.
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_EQ(copy->Tag(), "Loot");
    EXPECT_EQ(copy->LocalPosition(), (engine::Vector3{3, 4, 0}));
    ASSERT_EQ(copy->Components().size(), 3u);
    ASSERT_EQ(copy->ChildCount(), 1u);

    auto* h = copy->GetComponent<Holder>();
    GameObject* copySlot = copy->GetChild(0);
    EXPECT_EQ(h->child.Get(), copySlot);
    EXPECT_NE(h->child.Get(), slot);
    EXPECT_EQ(h->childCounter.Get(), copySlot->GetComponent<Counter>());
    EXPECT_EQ(h->self.Get(), h);
    EXPECT_EQ(h->outside.Get(), outside);
    EXPECT_EQ(h->list[0].Get(), copySlot);
    EXPECT_EQ(h->list[1].Get(), outside);
    // The template keeps its own references and stays asleep.
    EXPECT_EQ(holder->child.Get(), slot);
    EXPECT_EQ(tmpl->GetComponent<Counter>()->awakes, 0);
    // The copied count starts from the template's 0, so 1 means that Awake ran exactly once on the
    // copy.
    EXPECT_EQ(copy->GetComponent<Counter>()->awakes, 1);
    EXPECT_EQ(copySlot->GetComponent<Counter>()->awakes, 1);

    // Destroying the copy's child clears the copy's reference only.
    engine::DestroyImmediate(copySlot);
    EXPECT_FALSE(h->child);
    EXPECT_TRUE(holder->child);
}

TEST_F(Instantiate, ValuesWrittenIntoTheTemplateReachEveryLaterCopy) {
    // Taken before the writes below, so it must keep the default text.
    GameObject* early = engine::Instantiate(tmpl);
    tmpl->GetComponent<Label>()->text = "configured";
    slotCounter->value = 42;
    std::vector<GameObject*> copies{engine::Instantiate(tmpl), engine::Instantiate(tmpl)};
    for (GameObject* c : copies) {
        EXPECT_EQ(c->GetComponent<Label>()->text, "configured");
        EXPECT_EQ(c->GetChild(0)->GetComponent<Counter>()->value, 42);
    }
    EXPECT_EQ(early->GetComponent<Label>()->text, "none");
    // Copies are independent of each other.
    copies[0]->GetComponent<Label>()->text = "mine";
    EXPECT_EQ(copies[1]->GetComponent<Label>()->text, "configured");
}

TEST_F(Instantiate, ComponentOverloadReturnsTheCopysComponent) {
    // Passing a component clones the object that holds it; the result is the matching component on
    // the clone.
    Counter* c = engine::Instantiate(slotCounter, outside);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, slotCounter);
    EXPECT_EQ(c->GetGameObject()->Parent(), outside);
    EXPECT_EQ(c->GetGameObject()->Name(), "slot(Clone)");
}

TEST_F(Instantiate, NonCopyableComponentIsLeftOutWithAnError) {
    engine::LogCapture log;
    tmpl->AddComponent<Unique>();
    GameObject* copy = engine::Instantiate(tmpl);
    EXPECT_EQ(copy->GetComponent<Unique>(), nullptr);
    EXPECT_NE(copy->GetComponent<Holder>(), nullptr);
    EXPECT_TRUE(log.Contains("not copyable"));
}

}  // namespace
