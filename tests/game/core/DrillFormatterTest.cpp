/*
 * Pins the exact texts that DrillFormatter writes for times, button countdowns and short money
 * amounts. The countdown gets its unit words through DelvmarLocalizator, which needs a
 * LocalizationFeature set up in DOZA; without one the bare keys appear. UnitWords supplies fixed
 * words, and tests that want them call WithUnitWords first. DOZA and AmountUtils keep state
 * outside the fixture, so SetUp resets both.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/AmountUtils.h"
#include "framework/core/DOZA.h"
#include "framework/localization/LocalizationFeature.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using Korvel::Delvmar::DelvmarLocalizator;
namespace dv = Korvel::Delvmar;

// Unit words in lower case; upper case only when asked for it.
class UnitWords : public Localizator {
public:
    // The other overloads drop their extra arguments and end up here. An unknown key is returned
    // as it is, before any upper-casing, so a failed lookup stays visible in the text.
    std::string Get(const std::string& key, Modificator m, const LanguageName&) override {
        static const std::map<std::string, std::string> words{{"TIME_HOUR", "h"}, {"TIME_MIN", "min"}, {"TIME_SEC", "sec"}};
        const auto it = words.find(key);
        if (it == words.end()) return key;
        std::string text = it->second;
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        if (m == Modificator::ToUpper)
            for (auto& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return text;
    }
    std::string Get(const std::string& key, int64_t, Modificator m, const LanguageName& l) override { return Get(key, m, l); }
    std::string Get(const std::string& key, int64_t, int64_t, Modificator m, const LanguageName& l) override {
        return Get(key, m, l);
    }
    std::string Get(const std::string& key, int64_t, int64_t, int64_t, Modificator m, const LanguageName& l) override {
        return Get(key, m, l);
    }
    std::string Get(const std::string& key, const std::string&, Modificator m, const LanguageName& l) override {
        return Get(key, m, l);
    }
    std::string Get(const std::string& key, const std::string&, const std::string&, Modificator m,
                    const LanguageName& l) override {
        return Get(key, m, l);
    }
    std::string Get(const std::string& key, const std::string&, const std::string&, const std::string&, Modificator m,
                    const LanguageName& l) override {
        return Get(key, m, l);
    }
};

class DrillFormatter : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        DOZA::Reset();
        AmountUtils::ResetMultipliers();
    }
    // DOZA is reset while root_ and config_, whose addresses WithUnitWords handed to it, still
    // exist.
    void TearDown() override {
        DOZA::Reset();
        gametest::GameTest::TearDown();
    }
    // Builds a storage whose single feature is localisation. It may be called in the middle of a
    // test to switch from bare keys to words.
    void WithUnitWords() {
        DOZA::InternalInit(&config_, &root_, [](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> list;
            list.push_back(std::make_unique<LocalizationFeature>(std::make_shared<UnitWords>()));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
    }

private:
    fakes::ManualRoot root_;
    GCConfig config_;
};

// Fractions round up before the split into fields: 3725.2 becomes 3726, which is 1 h, 2 min and 6
// s, and 59.2 becomes 60 and carries into the minutes. Negative input gives zero, and hours may
// grow to three digits.
TEST_F(DrillFormatter, TimeFormatterRoundsUpAndDoesNotWrapHours) {
    const std::vector<std::pair<double, const char*>> cases{
        {59.2, "00:01:00"}, {0, "00:00:00"},    {3725.2, "01:02:06"}, {219600, "61:00:00"},
        {59.0, "00:00:59"}, {360000, "100:00:00"}, {-5.5, "00:00:00"}, {0.01, "00:00:01"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(dv::DrillFormatter::TimeFormatter(seconds), text) << seconds;
}

// The hour part is left out when zero, the minute part is not: 59.5 rounds up to 60 and gives 1
// min 0 sec, while 0 gives 0 min 0 sec. The leading minus and the trailing space belong to the
// expected text.
TEST_F(DrillFormatter, TimeFormatterForBtnWritesTheUpperCaseUnitWords) {
    WithUnitWords();
    const std::vector<std::pair<float, const char*>> cases{
        {65, "-1 MIN 5 SEC "},          {3725, "-1 H 2 MIN 5 SEC "}, {59.5f, "-1 MIN 0 SEC "},
        {0, "-0 MIN 0 SEC "},           {219600, "-61 H 0 MIN 0 SEC "}, {3599.5f, "-1 H 0 MIN 0 SEC "},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(dv::DrillFormatter::TimeFormatterForBtn(seconds), text) << seconds;
}

TEST_F(DrillFormatter, WithoutTheLocalisationFeatureTheKeysStand) {
    EXPECT_EQ(DelvmarLocalizator::GetLocalizationString("TIME_MIN", Modificator::ToLower), "TIME_MIN");
    EXPECT_EQ(dv::DrillFormatter::TimeFormatterForBtn(65), "-1 TIME_MIN 5 TIME_SEC ");
    WithUnitWords();
    EXPECT_EQ(DelvmarLocalizator::GetLocalizationString("TIME_MIN"), "min");
    EXPECT_EQ(DelvmarLocalizator::GetLocalizationString("NO_SUCH_KEY", Modificator::ToUpper), "NO_SUCH_KEY");
}

// The text keeps two decimals and drops trailing zeros: 1234567 / 1000000 = 1.234567 gives 1.23M,
// and 1000 / 1000 gives 1k. 999 is still below the first suffix.
TEST_F(DrillFormatter, MoneyKFormatterWritesTheShortMoneyText) {
    const std::vector<std::pair<double, const char*>> cases{
        {1250, "1.25k"}, {999, "999"}, {1000, "1k"}, {1234567, "1.23M"}, {0, "0"},
    };
    for (const auto& [money, text] : cases) EXPECT_EQ(dv::DrillFormatter::MoneyKFormatter(money), text) << money;
}

}  // namespace
