/*
 * Checks the English wording of the prompt alert templates as a player would read it. The fixture
 * starts an engine on the project's assets, brings up a framework whose only feature is
 * localization, and lets PromptAlertTemplates fill params_ with the template objects. The test
 * then copies each template under the alerts root, gathers its label texts by name and compares
 * the whole map, and at the end looks up the collected keys in the localization table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/alerts/CoreAlertsParams.h"
#include "framework/core/DOZA.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/localization/LocalizedText.h"
#include "framework/promptalerts/PromptAlertTemplates.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Graphics.h"
#include "tests/framework/AlertsTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

// The views' fixed texts come from the framework's built-in English table.
class PromptAlertTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The localization manager is a singleton shared by tests in the same process, so its
        // sources are cleared here and again in TearDown; a leftover table could otherwise supply
        // the texts.
        l10n::LocalizationManager::Instance().ClearSources();
        engine::EngineOptions options;
        options.assetsDir = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "promptalerttexts";
        engine_ = std::make_unique<engine::Engine>(options);
        DOZA::Reset();
        DOZA::InternalInit(&config_, &frameworkRoot_, [](const GCConfig&, IAppEvents&) {
            LocalizationFeatureConfig localization;
            localization.localizator = {{"type", "I2Localizator"}, {"language", "English"}};
            std::vector<std::unique_ptr<Feature>> features;
            features.push_back(std::make_unique<LocalizationFeature>(&localization));
            return std::make_unique<FeatureStorage>(std::move(features));
        });
        root_ = alertstest::MakeAlertsRoot();
        PromptAlertTemplates::BuildAll(params_);
    }
    void TearDown() override {
        // The engine goes first, taking the copies left under root_ with it while the framework is
        // still up.
        engine_.reset();
        DOZA::Reset();
        l10n::LocalizationManager::Instance().ClearSources();
    }
    // Label name (its object's, or its button's for a caption) -> the text a copy shows.
    std::map<std::string, std::string> TextsOfACopy(const engine::Ref<engine::GameObject>& source) {
        auto* copy = engine::Instantiate(source.Get(), root_->GetGameObject());
        std::map<std::string, std::string> texts;
        for (auto* text : copy->GetComponentsInChildren<ui::Text>(true)) {
            auto* go = text->GetGameObject();
            // A button's caption sits in a child called "Text", a name that does not tell one
            // button from another, so it is filed under the parent: "Text" inside "LaterButton"
            // becomes "LaterButton", while "Title" keeps its own name. Two labels with the same
            // resulting name would overwrite one another in the map.
            const bool caption = go->Name() == "Text" && go->Parent() != nullptr;
            texts[caption ? go->Parent()->Name() : go->Name()] = text->GetText();
            if (auto* localized = go->GetComponent<LocalizedText>()) keys_.push_back(localized->key);
        }
        return texts;
    }

    // Passed by address to InternalInit together with frameworkRoot_, so both are members that
    // outlive the Reset in TearDown.
    GCConfig config_;
    fakes::ManualRoot frameworkRoot_;
    std::unique_ptr<engine::Engine> engine_;
    ui::RectTransform* root_ = nullptr;
    CoreAlertsParams params_;
    // Grows with each copied template and is checked once, after the last one.
    std::vector<std::string> keys_;
};

TEST_F(PromptAlertTextsTest, EveryFixedTextOfTheTemplatesReadsInEnglish) {
    using Texts = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        engine::Ref<engine::GameObject> source;
        Texts expected;
    };
    // The maps are compared whole, so a label added to a template, or renamed, fails until it is
    // listed here too.
    const std::vector<Case> cases = {
        {"rate", params_.rateAlert,
         {{"Title", "Enjoying the game?"}, {"Body", "Tap a star to rate it."}, {"LaterButton", "Not now"}}},
        {"bad rate", params_.badRateAlert,
         {{"Title", "Sorry to hear that"},
          {"Body", "Tell us what went wrong, and we will do our best to fix it."},
          {"WriteButton", "Write to us"},
          {"CancelButton", "No thanks"}}},
        {"consent", params_.gdprAlert,
         {{"Title", "Terms and privacy"},
          {"Body", "To play, please read and agree to our Terms of Service and our Privacy Policy."},
          {"TermsButton", "Terms of Service"},
          {"PrivacyButton", "Privacy Policy"},
          {"SignUpButton", "I agree"}}},
        {"forced update", params_.appUpdateAlert,
         {{"Title", "Update required"},
          {"Body", "A new version of the game is available. Please update it to go on playing."},
          {"StoreButton", "Update"}}},
        // The amount is the view's own text.
        {"award", params_.awardAlert, {{"Title", "You got a reward!"}, {"Amount", ""}, {"TakeButton", "Take"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The template is handed on as a raw pointer to be copied, so an empty reference has to
        // stop the test here.
        ASSERT_TRUE(c.source);
        EXPECT_EQ(TextsOfACopy(c.source), c.expected);
    }
    // Every key is one of the framework's table (a key the table lacks would show as itself).
    for (const auto& key : keys_) EXPECT_TRUE(l10n::LocalizationManager::Instance().Translate(key)) << key;
}

}  // namespace
