#pragma once

#include <fmt/format.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "clans/core/resourceshare/Warehouse.h"
#include "clans/fragments/FragmentTemplates.h"
#include "clans/fragments/resources/ResourceRequestFragment.h"
#include "clans/fragments/resources/ResourceTakeFragment.h"
#include "foundation/core/ColorUtils.h"
#include "tests/clans/ClansScreensHarness.h"

namespace resourcepagestest {

using Json = nlohmann::ordered_json;

constexpr int kWood = 1;
constexpr int64_t kOak = 7;
constexpr int64_t kForget = 7200;
constexpr int64_t kOld = 600;

// Takes incoming donations unless their value is listed as refused.
class PickyGame : public clanstest::ResourceGameAdapter {
public:
    std::set<double> refusedValues;
    bool AddResource(int type, int64_t id, double value) override {
        if (refusedValues.count(value) > 0) return false;
        return ResourceGameAdapter::AddResource(type, id, value);
    }
    std::string AmountToPrettyString(double amount) override { return fmt::format("{}", amount); }
};

// The clans screens' harness with resource sharing configured, a game with shareable resources,
// and a page stack on the clans root that the real page templates are pushed onto.
class ResourcePagesTest : public clansscreenstest::ClansScreensHarness {
protected:
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        const Json params = {{"block_request_interval", 3600},      {"resource_donation_max_count", 3},
                             {"income_donation_old_time", kOld},     {"income_donation_forget_time", kForget},
                             {"invalidate_interval", 300}};
        settings.parameters.warehouse = Clans::WarehouseConfig(&params);
        return settings;
    }

    void SetUp() override {
        ClansScreensHarness::SetUp();
        rich.resources = {{kWood, kOak, "oak", "RES_OAK"}, {2, 1, "stone", "RES_STONE"}, {3, 9, "gem", "RES_GEM"}};
        rich.stocks = {{{kWood, kOak}, 500}, {{3, 9}, 5}};
    }

    // The stored donations (oldest first is not required), then the game connection.
    void Start(const Json& donations = Json::array()) {
        core->InitState({{"wrhs", {{"rqst_blck_tm", 0}, {"out_dnts", Json::array()}, {"in_dnts", donations}}}});
        core->ConnectWithGame(&rich, &analytics);
        auto* rect = canvas->Clans().object.Get();
        stack = engine::Instantiate(Clans::UI::FragmentTemplates::BuildFragmentsController(Holder()), rect);
        stack->GetGameObject()->SetActive(false);
        stack->Inject(core, &core->Settings(), nullptr);
    }

    static Json Donation(const std::string& id, const std::string& player, double value, int64_t grabTime,
                         int type = kWood, int64_t resource = kOak) {
        return {{"donation_id", id}, {"player_id", player}, {"value", value},
                {"resource_type", type}, {"resource_id", resource}, {"grab_time", grabTime}};
    }

    std::vector<fixtures::RecordedRequest> Sent(const std::string& path) const {
        std::vector<fixtures::RecordedRequest> result;
        for (const auto& r : fake.Requests())
            if (r.path == "/" + path) result.push_back(r);
        return result;
    }

    // Frames of 0.05 s until done holds, at most that many seconds of them.
    bool FramesUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !done(); ++i) Frames(1);
        return done();
    }

    // A form field of a recorded request; empty when it was not sent.
    static std::string Field(const fixtures::RecordedRequest& request, const std::string& key) {
        for (const auto& [name, value] : request.formFields)
            if (name == key) return value;
        return "";
    }

    template <class Page>
    Page* Top() const {
        return stack != nullptr ? dynamic_cast<Page*>(stack->CurrentFragment()) : nullptr;
    }

    PickyGame rich;
    Clans::UI::FragmentsController* stack = nullptr;
};

}  // namespace resourcepagestest
