/*
 * Sets up tests of the player's pages so that no network is needed for referrals: the fake client
 * answers inside the call, from fields the test sets beforehand. The harness's SetUp collects the
 * features and settings through MoreFeatures and Settings; PlayerPagesTest then initializes the
 * referrals feature and injects the core into a hidden page stack. Whatever shapes the features,
 * such as withReferals, must therefore be set before SetUp runs, while the fake's answers can be
 * changed between calls.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clans/fragments/FragmentTemplates.h"
#include "clans/fragments/profile/PlayerPagesTemplates.h"
#include "framework/referals/ReferalsFeature.h"
#include "tests/clans/ClansScreensHarness.h"

// The player's pages on the clans screens harness: a live page stack on the clans root, the real
// page templates, and a scripted referral client behind a referrals feature.
namespace playerpagestest {

using Json = nlohmann::ordered_json;

// The referral client: a scripted link, reward list and take answers; failures where told.
class FakeReferals : public IReferalsModule {
public:
    std::optional<std::string> link;  // held by the module: LoadLink is skipped
    std::string linkToLoad = "https://delvmar.example/i/p1";
    double inviteReward = 50;
    std::shared_ptr<RewardInformation> information = std::make_shared<RewardInformation>();
    // A code and a message for each kind of request. While one is set, those requests fail, and
    // they go on failing until the test resets it. The counters and takes still record them,
    // because they are updated first.
    std::optional<std::pair<int, std::string>> linkFails, infoFails, takeFails;
    // The take's answer: how many rewards and which installs; a count below 1 grants nothing.
    int takeCount = 1;
    std::vector<std::string> takeNames;
    int linkLoads = 0, infoLoads = 0;
    // The installation ids asked for, in order, with an empty string for a request that named
    // none.
    std::vector<std::string> takes;

    void SetAnalytics(IAnalyticsAdapter*) override {}
    // An empty link counts as no link, just like an unset one.
    bool HasConnectionLink() const override { return link && !link->empty(); }
    const std::optional<std::string>& ConnectionLink() const override { return link; }
    double InviteReward() const override { return inviteReward; }
    // A negative count gives 0 rather than a negative reward; with the default of 50, a count of 3
    // gives 150.
    double CalculateReward(int count) const override { return std::max(0.0, inviteReward * count); }
    // A success stores the link, so the module holds it from then on; a failure leaves the field
    // as it was.
    void LoadLink(const std::optional<std::string>&, Block<std::string> onSuccess, FailBlock onFail) override {
        ++linkLoads;
        if (linkFails) return DelegateUtils::SafeInvoke(onFail, linkFails->first, linkFails->second);
        link = linkToLoad;
        DelegateUtils::SafeInvoke(onSuccess, *link);
    }
    // Hands out the shared object itself, so repeated loads return the same instance until
    // SetInformation replaces it.
    void LoadRewardInformation(const std::optional<std::string>&, Block<std::shared_ptr<RewardInformation>> onSuccess,
                               FailBlock onFail) override {
        ++infoLoads;
        if (infoFails) return DelegateUtils::SafeInvoke(onFail, infoFails->first, infoFails->second);
        DelegateUtils::SafeInvoke(onSuccess, information);
    }
    // The answer's reward_count and its rows are set independently: takeCount fills the first,
    // takeNames the second. A test can thus have a count of 0 next to rows with a true status.
    void TakeReward(const std::optional<std::string>&, const std::optional<std::string>& installationId,
                    Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail) override {
        takes.push_back(installationId.value_or(""));
        if (takeFails) return DelegateUtils::SafeInvoke(onFail, takeFails->first, takeFails->second);
        Json rewards = Json::array();
        // With takeNames empty the answer has one row, for the installation asked for; with {"a",
        // "b"} it has two, whatever was asked. The conditional yields a temporary vector, which
        // the loop keeps alive until it ends.
        for (const auto& name : takeNames.empty() ? std::vector<std::string>{installationId.value_or("")} : takeNames)
            rewards.push_back({{"installation_id", name}, {"status", true}});
        auto answer = std::make_shared<RewardTakeAnswer>(Json{{"reward_count", takeCount}, {"rewards", rewards}});
        DelegateUtils::SafeInvoke(onSuccess, answer);
    }

    // Installs (id, installer, taken) and link clicks.
    void SetInformation(const std::vector<std::tuple<std::string, std::string, bool>>& installs, std::vector<int64_t> clicks) {
        Json items = Json::array();
        for (const auto& [installation, installer, taken] : installs)
            items.push_back({{"installation_id", installation}, {"installer_id", installer}, {"status", taken}});
        Json clicked = Json::array();
        for (const int64_t at : clicks) clicked.push_back({{"click_timestamp", at}});
        information = std::make_shared<RewardInformation>(Json{{"rewarded_list", items}, {"clicked_list", clicked}});
    }
};

// Ignores the parameters and returns the fixture's fake, which it does not own.
class ScriptedReferalsService : public IReferalsService {
public:
    explicit ScriptedReferalsService(FakeReferals* module) : module_(module) {}
    IReferalsModule* Init(const ReferalsParameters&, const std::string&, const std::string&) override { return module_; }

private:
    FakeReferals* module_;
};

class PlayerPagesTest : public clansscreenstest::ClansScreensHarness {
protected:
    bool withReferals = true;

    void SetUp() override {
        ClansScreensHarness::SetUp();
        // Null when withReferals is false, because MoreFeatures then added nothing.
        if (referalsFeature != nullptr) referalsFeature->Initialize({}, nullptr, nullptr);
        auto* holder = Holder();
        Clans::UI::FragmentsController* templateStack = Clans::UI::FragmentTemplates::BuildFragmentsController(holder);
        stack = engine::Instantiate(templateStack, canvas->Clans().object.Get());
        stack->GetGameObject()->SetActive(false);
        stack->Inject(core, &core->Settings(), nullptr);
    }

    // Keeps a raw pointer for SetUp before the list takes ownership of the feature.
    void MoreFeatures(std::vector<std::unique_ptr<Feature>>& list) override {
        if (!withReferals) return;
        auto feature = std::make_unique<ReferalsFeature>(ReferalsFeatureConfig{}, std::make_shared<ScriptedReferalsService>(&referals));
        referalsFeature = feature.get();
        list.push_back(std::move(feature));
    }

    // Extends the harness's settings with the four real page templates, built under the holder so
    // that the stack can copy them.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansScreensHarness::Settings();
        auto& pages = settings.configuration->fragments;
        pages.profile = Clans::UI::PlayerPagesTemplates::BuildProfilePage(Holder())->GetGameObject();
        pages.profileEdit = Clans::UI::PlayerPagesTemplates::BuildProfileEditPage(Holder())->GetGameObject();
        pages.invites = Clans::UI::PlayerPagesTemplates::BuildInvitesPage(Holder())->GetGameObject();
        pages.support = Clans::UI::PlayerPagesTemplates::BuildSupportPage(Holder())->GetGameObject();
        settings.parameters.updatePlayerCost = 200;
        return settings;
    }

    // Null when the current page is of another type, so a test can check in one step which page is
    // on top.
    template <class Page>
    Page* Top() const {
        return dynamic_cast<Page*>(stack->CurrentFragment());
    }
    // Looks at the object's own flag, not at its parents: an element inside a hidden panel still
    // counts as shown. A null object counts as hidden.
    static bool Shown(const engine::GameObject* object) { return object != nullptr && object->ActiveSelf(); }
    // The same for weak references. A component is asked for its game object while a game object
    // is tested directly; if constexpr keeps the branch that does not fit the type from being
    // compiled.
    template <class T>
    static bool Shown(const engine::Ref<T>& ref) {
        if constexpr (std::is_same_v<T, engine::GameObject>) return ref && ref->ActiveSelf();
        else return ref && ref->GetGameObject()->ActiveSelf();
    }
    // Gives a marker for a missing element, which a comparison can tell from a text that is
    // present but empty.
    static std::string TextOf(const engine::Ref<ui::Text>& text) { return text ? text->GetText() : std::string("<none>"); }

    FakeReferals referals;
    ReferalsFeature* referalsFeature = nullptr;
    Clans::UI::FragmentsController* stack = nullptr;
};

}  // namespace playerpagestest
