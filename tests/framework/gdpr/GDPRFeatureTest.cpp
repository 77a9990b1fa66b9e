/*
 * Runs the consent check against a fake country server, up to the point where start-up may go on.
 * CheckForGDPR completes at once when there is no player id or the id is already stored; otherwise
 * it looks up the country, and a country on the included list leads to a consent alert whose
 * callback signs the player up. When the lookup fails, the settings decide between the device's
 * locale and an error alert with a retry. An online result stores the player id, while a result
 * reached from the locale stores nothing, so the next start asks again. Lookups finish only while
 * frames run, which Settle takes care of.
 */
#include <gtest/gtest.h>

#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/PromptAlertModels.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/gdpr/GDPRFeature.h"
#include "framework/services/OVRAFeature.h"
#include "framework/services/OVRAFilesFeature.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using nlohmann::ordered_json;

constexpr const char* kKey = "AbC123xyz456QwE";  // 15 letters and digits, like the service's keys

// The consent alert as the tests see it: it keeps the sign-up callback.
class TestConsentAlert : public Alert {
public:
    explicit TestConsentAlert(Block<Block<>, FailBlock> postback) : signInPostback(std::move(postback)) {}
    // Calling this stands for the player's consent. The first argument hides the alert after
    // success, the second receives the code and text of a failure; both may be null.
    Block<Block<>, FailBlock> signInPostback;
};

// A complete framework with a fake server, a scripted sign-up service and a recording Android
// bridge. gdpr and alerts point into features owned by fw and are valid only as long as it lives.
struct ConsentWorld {
    fixtures::FakeServer server;
    std::shared_ptr<outside::ScriptOVRA> ovra = std::make_shared<outside::ScriptOVRA>();
    std::shared_ptr<fakes::FakeTextAssets> assets = std::make_shared<fakes::FakeTextAssets>();
    std::shared_ptr<android::RecordingAndroidBridge> bridge = std::make_shared<android::RecordingAndroidBridge>();
    // Declared before fw, so the bridge is in place when the features are built and is removed
    // only after they are destroyed.
    android::ScopedBridge scopedBridge{bridge};
    std::unique_ptr<outside::Framework> fw;
    GDPRFeature* gdpr = nullptr;
    AlertsFeature* alerts = nullptr;
    std::vector<std::shared_ptr<TestConsentAlert>> consentAlerts;
    // A count rather than a flag, so that a check completing twice is noticed.
    int completed = 0;

    // An empty url means the fake server's /json. With testAlerts off the feature keeps its own
    // alert factory, so the alerts module's real consent alert is queued.
    explicit ConsentWorld(bool workWithoutInternet = true, std::string url = "", ordered_json countries = {"DE", "FR"},
                          bool testAlerts = true) {
        if (url.empty()) url = server.Url("/json");
        // The country list reaches the check as the core_defaults file, so this path must be the
        // same as the one put in defaultAssets below.
        assets->texts["defaults/core_defaults.json"] = ordered_json{{"included_countries", countries}}.dump();
        OVRAFilesFeatureConfig files;
        files.defaultAssets.push_back(DefaultTextAsset{"core_defaults", "defaults/core_defaults.json"});
        GDPRFeatureConfig config;
        config.url = url;
        config.apiKey = kKey;
        config.workWithoutInternet = workWithoutInternet;
        fw = std::make_unique<outside::Framework>([&](outside::FeatureList& f, IAppEvents& events) {
            f.push_back(std::make_unique<AlertsFeature>(nullptr));
            f.push_back(std::make_unique<OVRAFeature>(OVRAFeatureConfig{}, ovra));
            f.push_back(std::make_unique<OVRAFilesFeature>(files, ovra, assets));
            f.push_back(std::make_unique<CoreDefaultsFeature>(nullptr, &events, "1.0"));
            f.push_back(std::make_unique<GDPRFeature>(&config));
        });
        EXPECT_TRUE(fw->InitAll());
        gdpr = fw->Get<GDPRFeature>();
        alerts = fw->Get<AlertsFeature>();
        // Replaces the real alert with one the test keeps hold of. It is recorded when the feature
        // asks for it, before any view exists.
        if (testAlerts) gdpr->SetConsentAlertFactory([this](Block<Block<>, FailBlock> postback) {
            consentAlerts.push_back(std::make_shared<TestConsentAlert>(std::move(postback)));
            return consentAlerts.back();
        });
    }
    void Check(const std::optional<std::string>& playerId) {
        gdpr->CheckForGDPR([this] { ++completed; }, playerId);
    }
    // Runs frames until the check has an outcome: completed, a test alert made, or an alert
    // queued. False means none came in time. An alert kept from an earlier check satisfies it at
    // once, so a second check in the same world needs its own condition.
    bool Settle() {
        return fw->FramesUntil([&] { return completed > 0 || !consentAlerts.empty() || alerts->QueuedCount() > 0; });
    }
    // Tells a key that was never written (nullopt) from one that holds an empty string.
    std::optional<std::string> Stored() const {
        if (!engine::PlayerPrefs::HasKey(GDPRFeature::kShowedKey)) return std::nullopt;
        return engine::PlayerPrefs::GetString(GDPRFeature::kShowedKey);
    }
};

TEST(GDPRFeature, StoredPlayerIdOrNoIdAtAllSkipsTheLookup) {
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> player;
        bool lookup;
    };
    // The third case has an id stored for another player: "p0" does not cover "p1", so the country
    // is looked up again.
    for (const Case& c : std::vector<Case>{{"p1", "p1", false}, {std::nullopt, std::nullopt, false}, {"p0", "p1", true}}) {
        // Each case gets its own world, so the completion and request counts start from zero.
        ConsentWorld w;
        w.server.Always("/json", fixtures::Answer::Json({{"countryCode", "US"}}));
        if (c.stored) engine::PlayerPrefs::SetString(GDPRFeature::kShowedKey, *c.stored);
        w.Check(c.player);
        if (!c.lookup) {
            EXPECT_EQ(w.completed, 1);  // at once, in the call
        } else {
            EXPECT_EQ(w.completed, 0);
            ASSERT_TRUE(w.Settle());
            EXPECT_EQ(w.completed, 1);
        }
        EXPECT_EQ(w.server.RequestCount(), c.lookup ? 1u : 0u);
    }
}

TEST(GDPRFeature, CountryWithoutConsentStoresThePlayerAndCompletes) {
    ConsentWorld w;
    w.server.Always("/json", fixtures::Answer::Json({{"countryCode", "US"}}));
    w.Check("p1");
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.completed, 1);
    EXPECT_TRUE(w.consentAlerts.empty());
    EXPECT_EQ(w.Stored(), "p1");
    // The key travels as the "key" query field.
    EXPECT_EQ(w.server.Last().Field("key"), kKey);
}

TEST(GDPRFeature, ConsentCountryQueuesTheAlertAndASignUpContinuesStartUp) {
    for (const char* answered : {"DE", "de"}) {  // compared without regard to case
        SCOPED_TRACE(answered);
        ConsentWorld w;
        // Duplicate means the player had signed up before; it counts as consent just as Success
        // does.
        w.ovra->signUpAnswer = GDPRStatus::Duplicate;
        w.server.Always("/json", fixtures::Answer::Json({{"countryCode", answered}}));
        w.Check("p1");
        ASSERT_TRUE(w.Settle());
        ASSERT_EQ(w.consentAlerts.size(), 1u);
        EXPECT_EQ(w.completed, 0);
        // Nothing is stored while the alert is open, so a start broken off here asks for consent
        // again.
        EXPECT_EQ(w.Stored(), std::nullopt);

        int hidden = 0;
        w.consentAlerts[0]->signInPostback([&] { ++hidden; }, nullptr);
        EXPECT_EQ(hidden, 1);
        EXPECT_EQ(w.completed, 1);
        EXPECT_EQ(w.Stored(), "p1");
        ASSERT_EQ(w.ovra->signUps.size(), 1u);
        EXPECT_EQ(w.ovra->signUps[0].playerId, "p1");
        // The country is passed on as the server wrote it; only the comparison with the list
        // ignores case.
        EXPECT_EQ(w.ovra->signUps[0].country, answered);
    }
}

TEST(GDPRFeature, TheConsentAlertOfTheAlertsModuleIsQueued) {
    ConsentWorld w(true, "", {"DE"}, false);
    w.server.Always("/json", fixtures::Answer::Json({{"countryCode", "DE"}}));
    w.Check("p1");
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(w.alerts->QueuedCount(), 1u);
    w.alerts->SetViewFactory([](AlertsFeature& feature, const std::shared_ptr<Alert>& alert) {
        return std::make_shared<SimpleAlertView>(feature, alert);
    });
    // The alert waits in the queue until there is a root to show it on, so the view factory is set
    // first and CurrentAlert is read afterwards.
    w.alerts->SetRoot(AlertsRoot{true, "test"});
    auto* alert = dynamic_cast<GDPRAlert*>(w.alerts->CurrentAlert().get());
    ASSERT_NE(alert, nullptr);
    // Both blocks are null here, and the sign-up must still complete the check.
    alert->signInPostback(nullptr, nullptr);
    EXPECT_EQ(w.completed, 1);
}

TEST(GDPRFeature, FailedSignUpKeepsTheCheckWaiting) {
    ConsentWorld w;
    // Without an answer the scripted service fails the sign-up, which arrives below as code 500.
    w.ovra->signUpAnswer.reset();
    w.server.Always("/json", fixtures::Answer::Json({{"countryCode", "FR"}}));
    w.Check("p1");
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(w.consentAlerts.size(), 1u);
    int64_t failure = 0;
    w.consentAlerts[0]->signInPostback(nullptr, [&](int64_t code, const std::string&) { failure = code; });
    EXPECT_EQ(failure, 500);
    EXPECT_EQ(w.completed, 0);
    // The check stays on the waiting list after the failure, so consenting again in the same alert
    // can still finish it.
    EXPECT_EQ(w.gdpr->WaitingCount(), 1u);
    w.ovra->signUpAnswer = GDPRStatus::Success;
    w.consentAlerts[0]->signInPostback(nullptr, nullptr);
    EXPECT_EQ(w.completed, 1);
}

TEST(GDPRFeature, OfflineWithTheLocaleInTheListAcceptsOnTheDeviceOnly) {
    // Nothing listens on this port, so the connection is refused and the lookup fails; with
    // offline play allowed, the device's locale then stands in for the server's country.
    ConsentWorld w(true, "http://127.0.0.1:" + std::to_string(fixtures::FakeServer::UnusedPort()) + "/json");
    w.bridge->localeCountry = "FR";
    w.Check("p1");
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(w.consentAlerts.size(), 1u);
    int hidden = 0;
    w.consentAlerts[0]->signInPostback([&] { ++hidden; }, nullptr);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(w.completed, 1);
    // Offline consent reaches no server, so there is no sign-up and no stored id.
    EXPECT_TRUE(w.ovra->signUps.empty());
    EXPECT_EQ(w.Stored(), std::nullopt);  // the next start checks again

    // A locale outside the list completes at once, storing nothing either.
    w.bridge->localeCountry = "US";
    w.completed = 0;
    w.Check("p1");
    // Settle would return at once here, because consentAlerts still holds the first alert. The
    // wait is therefore for the completion alone.
    ASSERT_TRUE(w.fw->FramesUntil([&] { return w.completed > 0; }));
    EXPECT_EQ(w.completed, 1);
    EXPECT_EQ(w.consentAlerts.size(), 1u);
    EXPECT_EQ(w.Stored(), std::nullopt);
}

TEST(GDPRFeature, OfflineWithoutFallbackShowsTheErrorAlertWhoseButtonLooksUpAgainAndNeverLogsTheKey) {
    // Capturing starts before the world is built, so start-up messages are searched for the key as
    // well.
    engine::LogCapture log;
    ConsentWorld w(false);
    // The first answer repeats the key in its error text, which would reach the log if the body
    // were written unmasked. The second lookup gets a plain US answer.
    w.server.Enqueue("/json", fixtures::Answer::Text(503, std::string("down for ") + kKey));
    w.server.Always("/json", fixtures::Answer::Json({{"countryCode", "US"}}));
    w.Check("p1");
    ASSERT_TRUE(w.Settle());
    w.alerts->SetRoot(AlertsRoot{true, "test"});
    auto* error = dynamic_cast<ErrorAlert*>(w.alerts->CurrentAlert().get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->desc.find("(Error:"), std::string::npos);  // code 0: no code line
    EXPECT_TRUE(log.Contains("CheckForGDPR: -1; "));
    static_cast<ErrorAlertView*>(w.alerts->CurrentView())->Accept();
    ASSERT_TRUE(w.fw->FramesUntil([&] { return w.completed > 0; }));
    // One request for the failed lookup and one for the button's retry.
    EXPECT_EQ(w.server.RequestCount(), 2u);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
}

TEST(GDPRFeature, MaskHidesTheKeyInTransportTexts) {
    ConsentWorld w;
    EXPECT_EQ(w.gdpr->Behaviour()->Mask(std::string("GET http://h/json?key=") + kKey + " timed out"),
              "GET http://h/json?key=*** timed out");
}

TEST(GDPRFeature, AnswerThatIsNotAJsonObjectIsALookupFailure) {
    ConsentWorld w;
    // The locale is off the list, so the fallback completes without an alert.
    w.bridge->localeCountry = "US";
    w.server.Always("/json", fixtures::Answer::Text(200, "<html>"));
    w.Check("p1");
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.completed, 1);
    // Shows that the fallback ran: an online answer of "US" would have stored the player id.
    EXPECT_EQ(w.Stored(), std::nullopt);
}

}  // namespace
