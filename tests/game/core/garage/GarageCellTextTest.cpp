/*
 * Checks that a garage cell waiting for an engine level does not ask for its translated level word
 * again on each frame. A counting localizator is installed through a DOZA set up with the
 * localization feature alone, and the cell reaches it by the normal lookup. The test keeps a
 * shared pointer to that localizator, so it can read the count after the cell has been driven.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/DOZA.h"
#include "framework/localization/LocalizationFeature.h"
#include "game/core/garage/GarageCell.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

// Every lookup counted; the level word is "LVL".
class CountedWords : public Localizator {
public:
    int lookups = 0;
    // The other overloads end here, so a lookup is counted exactly once whichever form the caller
    // uses. Other keys come back unchanged, and the letter-case modifier is ignored.
    std::string Get(const std::string& key, Modificator, const LanguageName&) override {
        ++lookups;
        return key == "BEAM_PRE_LVL" ? "LVL" : key;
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

// Owns what DOZA is given by pointer. The root and config are members, so they live until after
// TearDown has reset DOZA.
class GarageCellText : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        // Clears any earlier setup before this one is installed.
        DOZA::Reset();
        DOZA::InternalInit(&config_, &root_, [this](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> list;
            // The feature shares ownership of the localizator with the fixture, so `words_` stays
            // readable whatever DOZA does with its copy.
            list.push_back(std::make_unique<LocalizationFeature>(words_));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
    }
    void TearDown() override {
        // DOZA goes first and the base fixture last, the reverse of SetUp.
        DOZA::Reset();
        gametest::GameTest::TearDown();
    }
    std::shared_ptr<CountedWords> words_ = std::make_shared<CountedWords>();

private:
    fakes::ManualRoot root_;
    GCConfig config_;
};

// A cell waiting for an engine level names it every frame; its word is looked up once.
TEST_F(GarageCellText, TheWaitingCellLooksItsLevelWordUpOnce) {
    auto* cell = engine::GameObject::Create("Cell")->AddComponent<GarageCell>();
    auto* text = engine::GameObject::Create("Level")->AddComponent<ui::Text>();
    cell->engineLvlText = text;
    // The call repeats as a waiting cell would make it on 30 frames; a lookup per call would leave
    // the count at 30.
    for (int frame = 0; frame < 30; ++frame) cell->SetNeedEngineLvlState(true, 3);
    EXPECT_EQ(text->text, "3 LVL");
    // A new level must change the text yet reuse the stored word, so the count stays at 1 after 31
    // calls.
    cell->SetNeedEngineLvlState(true, 7);
    EXPECT_EQ(text->text, "7 LVL");
    EXPECT_EQ(words_->lookups, 1);
}

}  // namespace
