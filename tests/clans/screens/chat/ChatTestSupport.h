/*
 * Runs the landing panel's chat feed against a fake server whose timeline answers come from two
 * maps, one of pages and one of failures. A test fills the pages, scripts the member and then
 * opens the panel, since opening validates the member and starts the first page requests. It then
 * waits for the feed to settle and reads the placed views back by item id. The timeline handler,
 * the setters and the request log share one mutex, so answers can be swapped while requests run.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "clans/screens/LandingClanPanel.h"
#include "clans/screens/chat/FeedController.h"
#include "tests/clans/ClansScreensHarness.h"

// The chat on the real landing panel: a member's validation answers, timeline pages served by
// page number from the clans server fake, and a scripted device clock for the feed.
namespace chattest {

using Json = nlohmann::ordered_json;
using Clans::UI::FeedController;
using Clans::UI::LandingClanPanel;
using fixtures::Answer;

inline Json ItemJson(int64_t id, int type, const std::string& player, int64_t date, Json info = Json::object()) {
    return {{"id", id}, {"player_id", player}, {"date", date}, {"type", type}, {"info", std::move(info)}};
}

inline std::shared_ptr<Clans::FeedItem> Item(int64_t id, int type, const std::string& player, int64_t date,
                                             Json info = Json::object()) {
    const Json json = ItemJson(id, type, player, date, std::move(info));
    return std::make_shared<Clans::FeedItem>(json);
}

// Text messages of `player`, ids from `firstId` down, one a second older each.
inline Json Messages(int count, int64_t firstId, const std::string& player, int64_t date) {
    // Starts as an array so that a count of 0 yields an empty page and not a JSON null.
    Json page = Json::array();
    // Messages(3, 40, "p2", t) gives ids 40, 39, 38 with dates t, t-1, t-2 and texts "m40", "m39",
    // "m38": newest first, the order in which a page is served.
    for (int i = 0; i < count; ++i) page.push_back(ItemJson(firstId - i, 311, player, date - i, {{"message", "m" + std::to_string(firstId - i)}}));
    return page;
}

class ChatHarness : public clansscreenstest::ClansScreensHarness {
protected:
    ChatHarness() { withLanding = false; }

    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        // Read when the settings are asked for, so a test must set requestBar before that.
        settings.parameters.resourceRequestButtonShow = requestBar;
        settings.parameters.warehouse.resourceDonationMaxCount = 3;
        settings.parameters.warehouse.blockRequestInterval = 3600;
        settings.parameters.warehouse.resourceRequestCommonMultiplier = 1;
        settings.parameters.warehouse.resourceRequestRewardCPSMultiplier = 60;
        settings.parameters.warehouse.donateInfoLifeTime = 86400;
        settings.parameters.warehouse.invalidateInterval = 60;
        settings.parameters.warehouse.incomeDonationOldTime = 86400;
        settings.parameters.warehouse.incomeDonationForgetTime = 604800;
        return settings;
    }

    // The validation answers of a member of clan "c1" with that role (members p1, p2, p3).
    void ScriptMember(int role, int64_t lastEntry = 0) {
        // The role goes both here and into p1's row of the clan's member list below, so the two
        // answers agree.
        fake.Respond("clan-user/view", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", role}}}});
        fake.Respond("clan/view", {{"clan",
                                    {{"id", "c1"},
                                     {"title", "Deep Diggers"},
                                     {"tag", "DD42"},
                                     {"clan_members",
                                      Json::array({{{"player_id", "p2"}, {"role", 3}},
                                                   {{"player_id", "p1"}, {"role", role}},
                                                   {{"player_id", "p3"}, {"role", 1}},
                                                   {{"player_id", "p4"}, {"role", 2}}})}}}});
        // The id of the last item the member has seen, by which the feed places its new-messages
        // divider.
        fake.Respond("clan-user/main-info", {{"last_entry", lastEntry}, {"unread", 0}});
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 10}});
        fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
        fake.Handle("clan/get-timeline", [this](const fixtures::RecordedRequest& request) {
            std::lock_guard lock(mutex_);
            const int number = std::stoi(request.Field("page").value_or("0"));
            // Recorded before the failure lookup, so refused requests count too: a refused page 2
            // followed by a reload reads {1, 2, 1}.
            pageRequests_.push_back(number);
            // A failure wins over a page set under the same number and stays until ClearFailures.
            // It may be any answer, such as a delayed good page.
            if (auto failure = failures_.find(number); failure != failures_.end()) return failure->second;
            auto it = pages_.find(number);
            // A number without a page answers an empty timeline, which is what ends the feed's
            // paging.
            return Answer::Envelope({{"timeline", it != pages_.end() ? it->second : Json::array()}});
        });
    }

    void SetPage(int number, Json items) {
        // The mutex is not recursive: another request handler may call this, but not code that
        // already holds the lock.
        std::lock_guard lock(mutex_);
        pages_[number] = std::move(items);
    }
    void FailPage(int number, Answer answer) {
        std::lock_guard lock(mutex_);
        // Replaces an earlier answer for the page, without needing Answer to be
        // default-constructible as operator[] would.
        failures_.insert_or_assign(number, std::move(answer));
    }
    void ClearFailures() {
        std::lock_guard lock(mutex_);
        failures_.clear();
    }
    std::vector<int> PageRequests() {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so a test can compare it while the handler goes on
        // appending.
        return pageRequests_;
    }
    size_t PageRequestCount() { return PageRequests().size(); }

    // The landing panel of a validated member, its feed on the scripted clock.
    LandingClanPanel& Open() {
        core->InitState({{"rgstrd", true}});
        core->ConnectWithGame(&resourceGame, &analytics);
        EXPECT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
        core->Show(canvas->Clans());
        auto* panel = dynamic_cast<LandingClanPanel*>(Controller().CurrentPanel());
        EXPECT_NE(panel, nullptr);
        // The lambda reads deviceNow at each call, so a test moves the feed's time just by
        // changing that field.
        if (panel != nullptr && panel->feed) panel->feed->deviceClock = [this] { return Clock(); };
        return *panel;
    }

    std::chrono::system_clock::time_point Clock() const { return std::chrono::system_clock::time_point(std::chrono::seconds(deviceNow)); }

    FeedController& Feed(LandingClanPanel& panel) { return *panel.feed; }

    // Frames until the feed has no page request running, then a few more.
    bool Settled(FeedController& feed, size_t requestsAtLeast = 1) {
        // The count is the total since the test began, not the new requests. After one loaded
        // page, pass 2 to wait for the next; with 1, a feed that is still idle would pass at once.
        const bool done = RunUntil([&] { return PageRequestCount() >= requestsAtLeast && !feed.OnPageLoading(); });
        Frames(2);
        return done;
    }

    // The placed views' item ids, top (oldest) first.
    static std::vector<int64_t> PlacedIds(FeedController& feed) {
        std::vector<int64_t> ids;
        auto* content = feed.feedScroll->Content();
        for (auto* child : content->GetGameObject()->Children()) {
            auto* view = child->GetComponent<Clans::UI::Message>();
            // Skips children that are not messages, such as the divider, and views that are
            // inactive or hold no item.
            if (view != nullptr && child->ActiveSelf() && view->Item()) ids.push_back(view->Item()->id);
        }
        return ids;
    }

    // The index among the content's children of the divider and of a view, or -1.
    static int ChildIndex(FeedController& feed, const engine::GameObject* object) {
        // Counts inactive children as well, so compare a result only with other results of this
        // method, not with positions in PlacedIds.
        int index = 0;
        for (auto* child : feed.feedScroll->Content()->GetGameObject()->Children()) {
            if (child == object) return index;
            ++index;
        }
        return -1;
    }
    static Clans::UI::Message* ViewOf(FeedController& feed, int64_t id) {
        // Null also for an item whose row is loaded but too far from the viewport to have a view.
        for (const auto& view : feed.ShowedMessages())
            if (view && view->Item() && view->Item()->id == id) return view.Get();
        return nullptr;
    }

    // The player's game: one shareable resource (type 1, id 7) with a stock, an income.
    clanstest::ResourceGameAdapter resourceGame = [] {
        clanstest::ResourceGameAdapter g;
        g.resources = {GameResource{1, 7, "clan_take", "RES_IRON"}};
        g.stocks[{1, 7}] = 1000;
        g.coinsPerSecond = 2;
        return g;
    }();
    bool requestBar = false;
    // Seconds since the epoch. The feed's reload on showing depends on it: 59 seconds after a page
    // nothing is asked, at 60 it reloads.
    int64_t deviceNow = 2000000;

private:
    // Guards the three containers below.
    std::mutex mutex_;
    std::map<int, Json> pages_;
    std::map<int, Answer> failures_;
    std::vector<int> pageRequests_;
};

}  // namespace chattest
