#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clans/fragments/edit/ClanEditFragment.h"
#include "clans/fragments/top/ClanTopFragment.h"
#include "clans/screens/LandingClanPanel.h"
#include "framework/alerts/AlertsFeature.h"
#include "tests/clans/ClansScreensHarness.h"

// The real landing panel, its page stack and the real rankings and clan form on the clans
// screens' harness, with canned clans-server answers.
namespace clanpagestest {

using Json = nlohmann::ordered_json;
using fixtures::Answer;

inline Json Member(int role, const char* clanId = "c1") {
    return {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", clanId}, {"role", role}}}};
}
inline Json Newbie() { return {{"state", 3}}; }

// A clan record of a top: id "c<n>", title "Clan <n>", world place 100 + n.
inline Json ClanRecord(int n) {
    return {{"id", "c" + std::to_string(n)},     {"title", "Clan " + std::to_string(n)},
            {"score", 1000 - n},                 {"place", 100 + n},
            {"amount_users", n % 7},             {"max_users", 30},
            {"is_public", n % 2 == 0},           {"icon", {{"t", 0}, {"id", 1}}}};
}
inline Json ClansFrom(int first, int count) {
    Json clans = Json::array();
    for (int i = 0; i < count; ++i) clans.push_back(ClanRecord(first + i));
    return clans;
}

class ClanPagesHarness : public clansscreenstest::ClansScreensHarness {
protected:
    ClanPagesHarness() { withLanding = false; }

    // The base harness queues the confirmations; these pages answer them through it.
    void MoreFeatures(std::vector<std::unique_ptr<Feature>>& list) override {
        for (auto& feature : list)
            if (auto* found = dynamic_cast<AlertsFeature*>(feature.get())) alerts = found;
    }

    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        settings.configuration->clanIcons.icons = std::vector<SpritePack>(4);
        settings.configuration->minScoreInviteRequirement = minScore;
        settings.configuration->maxScoreInviteRequirement = maxScore;
        settings.configuration->stepScoreInviteRequirement = stepScore;
        settings.parameters.createClanCost = 150;
        settings.parameters.updateClanCost = 30;
        return settings;
    }

    void ScriptView(const Json& view, const Json& clan) {
        fake.Respond("clan-user/view", view);
        fake.Respond("clan/view", {{"clan", clan}});
        fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1520.5}});
    }
    // The player's clan as the view answers it.
    static Json OwnClan() {
        return {{"id", "c1"},        {"title", "Deep Diggers"}, {"description", "We dig"}, {"score", 1520.5},
                {"place", 12},       {"local_place", 3},        {"amount_users", 2},       {"max_users", 30},
                {"is_public", true}, {"country", "fr"},         {"join_requirement", 500}, {"icon", {{"t", 0}, {"id", 2}}},
                {"clan_members", Json::array({{{"player_id", "p1"}, {"role", 3}, {"score", 20}}})}};
    }

    // A registered player validated with that view; the landing panel open and shown.
    Clans::UI::LandingClanPanel& OpenLanding(const Json& view) {
        ScriptView(view, OwnClan());
        Connect(true);
        EXPECT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
        core->Show(canvas->Clans());
        auto* panel = dynamic_cast<Clans::UI::LandingClanPanel*>(Controller().CurrentPanel());
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(RunUntil([&] { return log.Contains("Clans: landing shows"); }));
        Seconds(0.5);
        return *panel;
    }

    Clans::UI::FragmentsController& Stack() { return *landing->fragmentsController.Get(); }

    template <class Page>
    Page* Current() {
        return dynamic_cast<Page*>(Stack().CurrentFragment());
    }

    // Every top page answers its page's clans by the request's page number from `pages`.
    void CannedTop(const std::string& path, std::vector<Json> pages, Json extra = Json::object()) {
        fake.Handle(path, [pages, extra](const fixtures::RecordedRequest& request) {
            const int page = std::stoi(request.Field("page").value_or("1"));
            Json response = extra;
            response["clans"] = page >= 1 && page <= static_cast<int>(pages.size()) ? pages[page - 1] : Json::array();
            return Answer::Envelope(response);
        });
    }

    // The rankings opened from the landing panel's stack and its first answer shown.
    Clans::UI::ClanTopFragment* OpenTop(const Json& view = Newbie()) {
        landing = &OpenLanding(view);
        Stack().ShowClanTop();
        auto* page = Current<Clans::UI::ClanTopFragment>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr) IdleTop(page);
        return page;
    }

    // Until the list has its answer and the page loader is gone.
    void IdleTop(Clans::UI::ClanTopFragment* page) {
        Frames(1);
        RunUntil([&] { return !page->topList->OnLoad() && !LoaderShown(page); });
        Seconds(0.3);
    }

    // Long enough for an answer, its 0.25 s wait and the loader's 0.25 s.
    void Settle() {
        const size_t before = fake.RequestCount();
        RunUntil([&] { return fake.RequestCount() > before; }, std::chrono::milliseconds(300));
        Seconds(0.8);
    }

    static std::vector<std::string> Texts(const std::vector<Clans::UI::ClanCellController*>& rows,
                                          engine::Ref<ui::Text> Clans::UI::ClanCellController::*text) {
        std::vector<std::string> out;
        for (auto* row : rows) out.push_back((row->*text)->GetText());
        return out;
    }
    static bool LoaderShown(Clans::UI::Fragment* page) { return page->Loader() != nullptr && page->Loader()->Requested(); }
    static bool ErrorShown(Clans::UI::Fragment* page) { return page->Error() != nullptr && page->Error()->Pending(); }
    size_t Requests(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : fake.Requests()) count += request.path == "/" + path ? 1 : 0;
        return count;
    }

    double minScore = 0, maxScore = 3000, stepScore = 500;
    AlertsFeature* alerts = nullptr;
    Clans::UI::LandingClanPanel* landing = nullptr;
};

}  // namespace clanpagestest
