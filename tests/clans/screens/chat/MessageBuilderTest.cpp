/*
 * Checks which message view MessageBuilder makes for a feed item's type, and that the template
 * container it copies from is filled correctly. The fixture starts an engine and lets
 * ChatTemplates fill one container, which both tests then read. Types 303, 316 and 317 show why
 * both tests are needed: each has a template in its slot, yet the builder returns null for an item
 * of that type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "clans/screens/chat/ChatTemplates.h"
#include "clans/screens/chat/Messages.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/clans/screens/chat/ChatTestSupport.h"

namespace {

using namespace Clans::UI;

class MessageBuilderTest : public ::testing::Test {
protected:
    // The engine is started first because the templates put into the container are engine game
    // objects.
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::temp_directory_path() / "delvmar_messagebuilder";
        engine_ = std::make_unique<engine::Engine>(options);
        ChatTemplates::FillMessages(prefabs);
    }
    void TearDown() override { engine_.reset(); }

    Clans::MessagePrefabsContainer prefabs;

private:
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(MessageBuilderTest, EachTypeGetsItsViewOrNone) {
    struct Case {
        int type;
        const char* view;  // the class name, or "" for none
    };
    const std::vector<Case> cases = {
        {301, ""},
        {302, typeid(UserKickedMessage).name()},
        {303, ""},
        {304, typeid(JoinConfirmedMessage).name()},
        {305, typeid(ResourceRequestMessage).name()},
        {308, ""},
        {309, typeid(UserPromotedMessage).name()},
        {310, typeid(UserDemotedMessage).name()},
        {311, typeid(TextMessage).name()},
        {312, typeid(UserLeftMessage).name()},
        {313, typeid(UserAcceptedMessage).name()},
        {314, typeid(AdministrationMessage).name()},
        {315, typeid(NewLeaderMessage).name()},
        {316, ""},
        {317, ""},
        {0, ""},
        {999, ""},
    };
    MessageBuilder builder(&prefabs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto item = chattest::Item(1, c.type, "p1", 10);
        // Build gets a raw pointer, so the local `item` keeps the feed item alive while the view
        // is checked.
        Message* view = builder.Build(item.get());
        if (std::string(c.view).empty()) {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(view, nullptr);
        // Dereferencing the pointer makes typeid report the class of the object itself; typeid of
        // the pointer would name Message* for every row.
        EXPECT_EQ(typeid(*view).name(), std::string(c.view));
        EXPECT_EQ(static_cast<int>(view->MessageType()), c.type);
        // A copy, unparented and inactive until the feed places it.
        EXPECT_EQ(view->GetGameObject()->Parent(), nullptr);
        EXPECT_FALSE(view->GetGameObject()->ActiveSelf());
        // Each copy is removed at once, so the views of earlier rows do not pile up in the engine.
        engine::DestroyImmediate(view->GetGameObject());
    }
    EXPECT_EQ(builder.Build(nullptr), nullptr);
    // Without templates nothing is built.
    Clans::MessagePrefabsContainer none;
    EXPECT_EQ(MessageBuilder(&none).Build(chattest::Item(1, 311, "p1", 1).get()), nullptr);
}

TEST_F(MessageBuilderTest, AllThirteenSlotsHoldTheirViews) {
    const std::vector<std::pair<engine::GameObject*, int>> slots = {
        {prefabs.TextMessage(), 311},          {prefabs.JoinRequestMessage(), 303},
        {prefabs.JoinConfirmedMessage(), 304}, {prefabs.UserLeftMessage(), 312},
        {prefabs.UserKickedMessage(), 302},    {prefabs.UserAcceptedMessage(), 313},
        {prefabs.UserPromotedMessage(), 309},  {prefabs.UserDemotedMessage(), 310},
        {prefabs.AdministrationMessage(), 314}, {prefabs.NewLeaderMessage(), 315},
        {prefabs.ratingRiseMessage.Get(), 316}, {prefabs.photoMessage.Get(), 317},
        {prefabs.resourceRequestMessage.Get(), 305},
    };
    // Looking up the base class Message finds whichever view the template carries, and its own
    // type code then proves that the template sits in the right slot. For example, a kicked view
    // placed in the 312 slot would report 302 and fail.
    for (const auto& [slot, type] : slots) {
        SCOPED_TRACE(type);
        ASSERT_NE(slot, nullptr);
        auto* view = slot->GetComponent<Message>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(static_cast<int>(view->MessageType()), type);
        EXPECT_FALSE(slot->ActiveSelf());
    }
}

}  // namespace
