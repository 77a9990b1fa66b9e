/*
 * Gives the clan page tests a landing, a page stack and a fake server that answers from a table of
 * clans. SetClan writes the table and Player the player's record, and both are read when a request
 * arrives, so a change is seen at the next load or validation. OpenClan opens the landing if there
 * is none, pushes the page and returns once its first load has settled. The counting helpers look
 * at the whole run, so tests take a value beforehand and compare with it. Derived fixtures adjust
 * Settings, SetUp or the flags set in a constructor.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clans/fragments/claninfo/ClanInfoFragment.h"
#include "clans/fragments/joinrequests/ClanJoinRequestsFragment.h"
#include "clans/screens/LandingClanPanel.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "tests/clans/ClansScreensHarness.h"

// The real landing panel and pages on the clans screens' harness, the player "p1" and clans
// answered from a table by id.
namespace clanpagetest {

using Json = nlohmann::ordered_json;
using Clans::UI::ClanInfoFragment;
using Clans::UI::ClanJoinRequestsFragment;
using Clans::UI::LandingClanPanel;
using fixtures::Answer;

// Role 0 is an applicant, 1 a member, 2 a moderator and 3 the administrator. The two dates are in
// seconds on the harness clock.
inline Json Member(const std::string& id, int role, double score, int64_t online = 0, int64_t joined = 0) {
    return {{"player_id", id}, {"role", role}, {"score", score}, {"last_online_date", online}, {"date_clan_join", joined}};
}

// The amount is independent of the member list: a default clan says 3 of 20 with nobody listed, so
// a test can make a clan full without inventing its members.
struct ClanSpec {
    std::string id = "c2";
    bool isPublic = true;
    int amount = 3;
    int capacity = 20;
    double requirement = 0;
    int joinRequests = 0;
    Json members = Json::array();
};

inline Json ClanJson(const ClanSpec& spec) {
    return {{"id", spec.id},
            {"title", "Clan " + spec.id},
            {"description", "We dig deep"},
            {"is_public", spec.isPublic},
            {"amount_users", spec.amount},
            {"max_users", spec.capacity},
            {"score", 1520.5},
            {"place", 12},
            {"local_place", 3},
            {"country", "fr"},
            {"tag", "AB12"},
            {"join_requirement", spec.requirement},
            {"join_requests", spec.joinRequests},
            {"created", 1000000 - 3 * 86400},
            {"clan_members", spec.members}};
}

class ClanPageHarness : public clansscreenstest::ClansScreensHarness {
protected:
    ClanPageHarness() { withLanding = false; }

    void SetUp() override {
        // The base goes first because it builds the environment in which the alerts feature is
        // looked up and the answers are registered.
        ClansScreensHarness::SetUp();
        // Null when the fixture switched the alerts off, so users of this pointer have to allow
        // for that.
        alerts = FeatureStorageUtils::Get<AlertsFeature>();
        if (alerts != nullptr) alerts->SetRoot(AlertsRoot{true, "alerts"});
        // The table is searched at every request. An unknown id, and a request without one, both
        // get refusal 4.
        fake.Handle("clan/view", [this](const fixtures::RecordedRequest& request) {
            const auto it = clans.find(request.Field("id").value_or(""));
            if (it == clans.end()) return Answer::Refusal(4, "no such clan");
            return Answer::Envelope({{"clan", it->second}});
        });
        fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1520.5}});
        fake.Respond("clan/get-timeline", {{"timeline", Json::array()}});  // a member's landing reads its chat
        // p4 has an empty nickname on purpose, so that texts must fall back to a temporary name.
        gameServer.nicks = {{"p1", "Digger"}, {"p2", "Boss"}, {"p3", "Mole"}, {"p4", ""}, {"p5", "Rock"}};
    }

    // The player's record: no clan, or a role in a clan of the table.
    void Player(int role, const std::string& clanId = "") {
        // An empty clan id alone means no clan; the role is then ignored, and -1 is just how the
        // tests write it.
        if (clanId.empty()) {
            fake.Respond("clan-user/view", {{"state", 3}});
            return;
        }
        fake.Respond("clan-user/view",
                     {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", clanId}, {"role", role}, {"accept_pushes", true}}}});
    }

    // The player's record read again while the landing stays.
    void Revalidate() {
        // Both callbacks set the flag, so a refused validation ends the wait just as a successful
        // one does.
        bool done = false;
        core->Validate([&] { done = true; }, [&](int64_t, const std::string&) { done = true; });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        Settle();
    }

    void SetClan(const ClanSpec& spec) { clans[spec.id] = ClanJson(spec); }

    LandingClanPanel& OpenLanding() {
        Connect(true);
        // The state must be initialised before the panel is shown, and the landing's log line is
        // awaited because choosing what to show takes further frames.
        EXPECT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
        core->Show(canvas->Clans());
        auto* panel = dynamic_cast<LandingClanPanel*>(Controller().CurrentPanel());
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(RunUntil([&] { return log.Count("Clans: landing shows") > 0; }));
        return *panel;
    }

    // Needs the landing, so it may be used only after OpenLanding has been stored or OpenClan has
    // run.
    Clans::UI::FragmentsController& Stack() { return *landing->fragmentsController.Get(); }

    // The landing, then the page of that clan once its first load has ended.
    ClanInfoFragment& OpenClan(const std::string& clanId) {
        if (landing == nullptr) landing = &OpenLanding();
        const size_t before = fake.RequestCount();
        Stack().ShowClanInfo(std::make_shared<Clans::Clan>(clanId));
        auto* page = dynamic_cast<ClanInfoFragment*>(Stack().CurrentFragment());
        EXPECT_NE(page, nullptr);
        // Waits until the page has sent its request; Settle then lets the answer in. The reference
        // returned is good for as long as the page stays on the stack.
        EXPECT_TRUE(RunUntil([&] { return fake.RequestCount() > before; }));
        Settle();
        return *page;
    }

    // Answers in, the 0.25 s delays and the header's end-of-frame roll done.
    void Settle() {
        // The condition is never true, so this uses up its 150 ms of real time, in which the fake
        // server can answer. The half second after it is game time for the delays.
        RunUntil([] { return false; }, std::chrono::milliseconds(150));
        Seconds(0.5);
    }

    Clans::UI::ClanInfoRollable& Header(ClanInfoFragment& page) { return *page.headerRollable.Get(); }
    // The join button pressed; the request goes after its wait.
    void PressJoin(ClanInfoFragment& page) { Header(page).GetJoinButtonController()->Button()->onClick.Invoke(); }

    // Looks at the object's own flag, so an object under a hidden parent still counts as shown.
    static bool Shown(const engine::GameObject* object) { return object != nullptr && object->ActiveSelf(); }
    template <typename T>
    static bool Shown(const engine::Ref<T>& ref) {
        if constexpr (std::is_same_v<T, engine::GameObject>) return Shown(ref.Get());
        else return ref && Shown(ref->GetGameObject());
    }

    // Null when there is no alerts feature, no alert or an alert of another kind.
    YesNoAlert* CurrentAlert() const {
        return alerts != nullptr ? dynamic_cast<YesNoAlert*>(alerts->CurrentAlert().get()) : nullptr;
    }
    // Answers the shown confirmation as its buttons would.
    void AnswerAlert(bool accept) {
        // The copy keeps the alert alive through its release, since the callback is read from it
        // afterwards. Releasing first means the callback already finds this alert gone.
        auto alert = alerts->CurrentAlert();
        auto* yesNo = dynamic_cast<YesNoAlert*>(alert.get());
        ASSERT_NE(yesNo, nullptr);
        alerts->ReleaseAlert(alert.get());
        DelegateUtils::SafeInvoke(accept ? yesNo->onActionCallback : yesNo->onCancelCallback);
    }

    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& request : fake.Requests()) paths.push_back(request.path);
        return paths;
    }
    size_t PathCount(const std::string& path) const {
        size_t count = 0;
        // Recorded paths begin with a slash, while callers give them without one.
        for (const auto& request : fake.Requests()) count += request.path == "/" + path ? 1 : 0;
        return count;
    }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (const auto& toast : notifications->Queue()) texts.push_back(toast.message);
        return texts;
    }

    std::map<std::string, Json> clans;
    AlertsFeature* alerts = nullptr;
    LandingClanPanel* landing = nullptr;
};

}  // namespace clanpagetest
