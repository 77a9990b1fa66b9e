/*
 * Drives the page where a player asks the clan for a resource, from the filled list through a tap
 * to the page closing or staying open. Tests shape the `rich` game and the `fake` server, open the
 * page through the page stack, tap row buttons and then read back the requests, log lines and
 * notifications. Start comes before Open, and an amount the rows should show is set before Open,
 * because a row keeps the amount it was filled with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clans/fragments/resources/ResourcePagesSupport.h"

namespace {

using Clans::UI::GameResourceItem;
using Clans::UI::ResourceRequestFragment;
using fixtures::Answer;
using resourcepagestest::ResourcePagesTest;

class ResourceRequestFragmentTest : public ResourcePagesTest {
protected:
    // A missing page only records a failure here, so the result can still be null and callers
    // assert it before use.
    ResourceRequestFragment* Open() {
        stack->ShowResourceRequests();
        auto* page = Top<ResourceRequestFragment>();
        EXPECT_NE(page, nullptr);
        Frames(2);  // the list is filled one fixed step after the start
        return page;
    }
    // The title row is among the controller's items too, but it has no GameResourceItem. It is
    // skipped, so rows[0] is the first resource.
    static std::vector<GameResourceItem*> Rows(ResourceRequestFragment* page) {
        std::vector<GameResourceItem*> rows;
        for (auto* rect : page->controller->Items())
            if (auto* row = rect->GetComponent<GameResourceItem>()) rows.push_back(row);
        return rows;
    }
    static void Tap(GameResourceItem* row) { row->button->onClick.Invoke(); }
};

TEST_F(ResourceRequestFragmentTest, ListsTheAvailableResourcesUnderTheTitleRowWithTheAmountEachAsksFor) {
    Start();
    rich.requestingAmount = 1500;
    ResourceRequestFragment* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->controller->LiveCount(), 3u);  // the title and the oak and the gem; the stone has no stock
    const auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Resource()->icon, "oak");
    EXPECT_EQ(rows[1]->Resource()->icon, "gem");
    EXPECT_EQ(rows[0]->amountText->GetText(), "1500");
    EXPECT_EQ(rows[0]->Amount(), 1500);
    EXPECT_EQ(rows[0]->nameText->GetText(), "RES_OAK");
    EXPECT_EQ(page->backgroundColor, ColorUtils::FromHex(0x786656FFu));
}

TEST_F(ResourceRequestFragmentTest, AGameWithoutAvailableResourcesShowsTheTitleRowOnly) {
    rich.stocks.clear();
    Start();
    ResourceRequestFragment* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->controller->LiveCount(), 1u);
    EXPECT_TRUE(Rows(page).empty());
    // The title takes index 0, so without resources index 1 is already past the end.
    EXPECT_FALSE(page->Adapter()->IsValidIndex(1));
    EXPECT_FALSE(page->Adapter()->IsValidIndex(-1));
}

TEST_F(ResourceRequestFragmentTest, TwoQuickTapsSendOneRequestWithTheAmountTheRowShowedAndSuccessCloses) {
    Start();
    // The delay keeps the first request unanswered during both taps, so it is the lock that has to
    // stop the second one.
    fake.Always("clan-user/request-resource", Answer::Envelope({{"requested", true}}).Delayed(std::chrono::milliseconds(100)));
    rich.requestingAmount = 40;
    ResourceRequestFragment* page = Open();
    ASSERT_NE(page, nullptr);
    const auto rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    // The game would ask for more now; the row sends what it showed.
    rich.requestingAmount = 99;
    Tap(rows[1]);
    Tap(rows[0]);
    EXPECT_TRUE(page->Adapter()->RequestsLocked());
    ASSERT_TRUE(RunUntil([&] { return stack->FragmentsCount() == 0; }));
    const auto sent = Sent("clan-user/request-resource");
    ASSERT_EQ(sent.size(), 1u);
    // The gem in rows[1] was tapped first, so its type and id are the ones sent; the oak's tap
    // left no request.
    EXPECT_EQ(Field(sent[0], "resource_type"), "3");
    EXPECT_EQ(Field(sent[0], "resource_id"), "9");
    EXPECT_EQ(Field(sent[0], "value"), "40");
    EXPECT_TRUE(log.Contains("Clans: page ResourceRequest closed"));
}

TEST_F(ResourceRequestFragmentTest, AFailedRequestToastsLogsAtErrorLevelAndFreesTheRowsForAnotherTry) {
    Start();
    // The queued refusal answers the first request, and the standing answer below serves the
    // second.
    fake.Enqueue("clan-user/request-resource", Answer::Refusal(7, "busy"));
    fake.Always("clan-user/request-resource", Answer::Envelope({{"requested", true}}));
    ResourceRequestFragment* page = Open();
    ASSERT_NE(page, nullptr);
    const auto rows = Rows(page);
    ASSERT_FALSE(rows.empty());
    Tap(rows[0]);
    // A refused request leaves the page open, so the log line is what shows that the answer has
    // arrived.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("OnResourceSelected:"); }));
    // Starts as false, so the check also fails when no line has exactly the expected text.
    bool errorLevel = false;
    for (const auto& line : log.Lines())
        if (line.text == "OnResourceSelected: 7; busy") errorLevel = line.level == engine::LogLevel::Error;
    EXPECT_TRUE(errorLevel);
    ASSERT_EQ(notifications->Queue().size(), 1u);
    EXPECT_EQ(notifications->Queue().front(), Notification(NotificationType::Warning, "Something went wrong"));
    EXPECT_EQ(stack->FragmentsCount(), 1);
    EXPECT_FALSE(page->Adapter()->RequestsLocked());
    // Gives the loader time to go away. It may not exist at all, hence the null test in the next
    // check.
    Seconds(0.5);
    EXPECT_FALSE(page->Loader() != nullptr && page->Loader()->Requested());
    // The page stays usable: a second tap sends again and its success closes the page.
    Tap(rows[0]);
    ASSERT_TRUE(RunUntil([&] { return stack->FragmentsCount() == 0; }));
    EXPECT_EQ(Sent("clan-user/request-resource").size(), 2u);
    // Still one after two requests: the successful one adds no such line.
    EXPECT_EQ(log.Count("OnResourceSelected:"), 1u);
}

}  // namespace
