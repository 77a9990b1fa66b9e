/*
 * Plays one whole claim of shared resources through the real landing panel. Scripted server
 * replies give the core two donations, the take page lists them by the givers' nicknames, and its
 * button moves them into the game adapter and closes the page. The replies are set before the core
 * starts, and the page is opened only once both donations are held, since each stage reads what
 * the one before it left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/core/resourceshare/Warehouse.h"
#include "clans/fragments/resources/ResourceTakeFragment.h"
#include "clans/screens/LandingClanPanel.h"
#include "tests/clans/ClansScreensHarness.h"

namespace {

using clansscreenstest::ClansScreensHarness;
using Clans::UI::ResourceTakeFragment;
using Json = nlohmann::ordered_json;

// The real landing panel on the clans core's harness, with a game that takes shared resources.
class ClansResourceTake : public ClansScreensHarness {
protected:
    ClansResourceTake() { withLanding = false; }
    static Json Donation(const std::string& id, const std::string& player, double value) {
        return {{"donation_id", id}, {"player_id", player}, {"value", value},
                {"resource_type", 1}, {"resource_id", 7}, {"grab_time", 0}};
    }
    clanstest::ResourceGameAdapter rich;
};

TEST_F(ClansResourceTake, TwoClaimedDonationsAreListedTakenIntoTheGameAndThePageCloses) {
    rich.resources = {{1, 7, "oak", "RES_OAK"}};
    // The pair 1, 7 is the same type and id that Donation writes, so both donations land on this
    // one resource, whose stock starts at 0.
    rich.stocks = {{{1, 7}, 0}};
    gameServer.nicks = {{"p2", "Ann"}, {"p3", "Bob"}};
    fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}}});
    fake.Respond("clan/view", {{"clan", {{"id", "c1"}, {"title", "Deep Diggers"}}}});
    fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1}});
    fake.Respond("clan-user/check-resource",
                 {{"requests", {{"r1", {{"request_id", "r1"}, {"donations", Json::array({Donation("d1", "p2", 30), Donation("d2", "p3", 45)})}}}}}});
    fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
    core->InitState({{"rgstrd", true}});
    core->ConnectWithGame(&rich, &analytics);
    const Clans::IWarehouseState& held = core->Warehouse()->State();
    // Being initialised is not enough here: the page needs both donations in the warehouse, so the
    // wait covers the two conditions together.
    ASSERT_TRUE(RunUntil([&] { return core->State().Initialized() && held.IncomingDonations().Count() == 2; }));
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<Clans::UI::LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);

    // Opened by the chat's request bar through the page stack; nothing more to claim now.
    fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
    panel->fragmentsController->ShowResourceTake();
    auto* page = dynamic_cast<ResourceTakeFragment*>(panel->fragmentsController->CurrentFragment());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(RunUntil([&] { return page->infiniteController->Initiated(); }));
    Frames(1);
    std::vector<std::string> names;
    // List objects without a ResourceTakeItem are skipped, so names holds donation rows only, in
    // list order.
    for (auto* rect : page->infiniteController->Items())
        if (auto* row = rect->GetComponent<Clans::UI::ResourceTakeItem>()) names.push_back(row->nicknameText->GetText());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));

    page->takeActiveButton->onClick.Invoke();
    // The loop ends as soon as the page starts closing and gives up after 60 frames, so a page
    // that stays open fails the next check instead of hanging the test.
    for (int i = 0; i < 60 && !page->Closing(); ++i) Frames(1);
    ASSERT_TRUE(page->Closing());
    ASSERT_EQ(rich.added.size(), 2u);
    // Each donation is added on its own, in list order: 30 from d1, then 45 from d2, not one sum
    // of 75.
    EXPECT_EQ(rich.added[0].second, 30);
    EXPECT_EQ(rich.added[1].second, 45);
    EXPECT_EQ(held.IncomingDonations().Count(), 0);
    // Closing is already true while the page still has to leave the stack, so the stack is counted
    // half a second later.
    Seconds(0.5);
    EXPECT_EQ(panel->fragmentsController->FragmentsCount(), 0);
    EXPECT_TRUE(log.Contains("Clans: page ResourceTake closed (0)"));
}

}  // namespace
