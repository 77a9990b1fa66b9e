/*
 * Plays one chat message end to end: open the input, type, submit, then find the text in the
 * recorded request and in the bottom view. The fake's send handler rewrites page 1, so the new
 * item reaches the feed through the timeline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/screens/chat/FeedController.h"
#include "tests/clans/screens/chat/ChatTestSupport.h"

namespace {

using namespace chattest;

class ClansChatFlow : public ChatHarness {};

TEST_F(ClansChatFlow, AMemberWritesHelloAndSeesItAtTheBottom) {
    SetPage(1, Messages(3, 40, "p2", now - 100));
    ScriptMember(1);
    fake.Handle("clan-user/send-message", [this](const fixtures::RecordedRequest& request) {
        // The server adds the message to the timeline it answers next.
        Json page = Json::array({ItemJson(41, 311, "p1", now, {{"message", request.Field("message").value_or("")}})});
        for (const auto& item : Messages(3, 40, "p2", now - 100)) page.push_back(item);
        // Set before the answer goes out, so a page request made on that answer already finds id
        // 41.
        SetPage(1, page);
        return Answer::Envelope({{"sent_successful", true}});
    });
    LandingClanPanel& panel = Open();
    FeedController& feed = Feed(panel);
    // Three views are fewer than the ten a reload aims for, so the feed also asks for page 2,
    // which is unset and answers empty.
    ASSERT_TRUE(Settled(feed, 2));
    Seconds(0.5);  // the landing's fades
    auto* input = feed.GetChatingControl();

    ASSERT_TRUE(driver->Click(input->writeMessageButton->GetGameObject()));
    Frames(2);
    ASSERT_TRUE(input->inputContainer->ActiveSelf());
    driver->Type(input->messageInputField.Get(), "hello");
    driver->Submit();
    ASSERT_TRUE(RunUntil([&] { return PlacedIds(feed).size() == 4; }));
    Frames(2);

    const auto sent = fake.Requests();
    // Recorded paths carry a leading slash that the names given to Handle leave out.
    const auto message = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == "/clan-user/send-message"; });
    ASSERT_NE(message, sent.end());
    EXPECT_EQ(message->Field("message"), "hello");
    const auto ids = PlacedIds(feed);
    EXPECT_EQ(ids.back(), 41);
    auto* bottom = dynamic_cast<Clans::UI::TextMessage*>(ViewOf(feed, 41));
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->messageText->GetText(), "hello");
    // Item 41 was written by p1, the scripted member.
    EXPECT_TRUE(bottom->IsPlayerMessage());
    EXPECT_EQ(input->messageInputField->GetText(), "");
    EXPECT_FALSE(input->inputContainer->ActiveSelf());
    EXPECT_TRUE(input->buttonsContainer->ActiveSelf());
    EXPECT_TRUE(fake.TakeMismatches().empty());
}

}  // namespace
