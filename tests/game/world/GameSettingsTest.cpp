/*
 * Drives the settings screen through one fixture that builds it on a fresh canvas, hands it an
 * optional banner source and runs one frame before the checks. The screen reads saved switches and
 * device state while it opens, then asks the banner source for icons, and an entry is made when an
 * icon arrives for a package id. The fake source holds back both the list and the icon callbacks,
 * so a test decides the order of events. Two further tests cover the cutting of a banner's name
 * and the making of a sprite from PNG bytes without the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/settings/GameSettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/pictures/Png.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Json = nlohmann::ordered_json;

// A banner list the test loads; icons arrive when the test says.
class FakeBanners : public IBannerSource {
public:
    bool loaded = false;
    std::vector<BannerData> list;
    std::vector<Block<>> listeners;
    // Requests still waiting for their icon, in the order they were made. Calling the stored block
    // delivers the icon; leaving it alone plays an icon that never comes.
    std::vector<std::pair<const BannerData*, Block<BannerTexturePtr>>> asked;

    bool DataLoaded() const override { return loaded; }
    int BannersCount() const override { return loaded ? static_cast<int>(list.size()) : 0; }
    // The pointer points into the list, so it holds until the list is replaced by another Load.
    const BannerData* Item(int index) override { return &list.at(static_cast<size_t>(index)); }
    void AddOnBannersLoaded(Block<> listener) override { listeners.push_back(std::move(listener)); }
    // Nothing is called back here and the failure block is dropped, so a request stays pending
    // until the test answers it.
    void LoadBanner(const BannerData* banner, Block<BannerTexturePtr> onLoad, FailBlock) override {
        asked.emplace_back(banner, std::move(onLoad));
    }
    // The list and the flag are set before the listeners run, because a listener that asks for the
    // count would otherwise still get 0. Clearing afterwards makes each waiting listener run once.
    void Load(std::vector<BannerData> banners) {
        list = std::move(banners);
        loaded = true;
        for (auto& l : listeners) l();
        listeners.clear();
    }
};

BannerData Banner(const std::string& name, const std::string& link) {
    BannerData b;
    b.name = name;
    b.link = link;
    return b;
}

class SettingsScreen : public gametest::GameTest {
protected:
    SettingsScreenParts parts;
    // The source is set after the build but before the frame, so that what the screen does in its
    // first frame already sees it. With the default null the screen runs without a banner source.
    void Open(IBannerSource* banners = nullptr) {
        auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
        WorldSettings settings;
        settings.supportEmail = "help@example.org";
        parts = BuildSettingsScreen(canvas->GetComponent<ui::RectTransform>(), settings);
        parts.settings->banners = banners;
        Frames(1, 0.02);
    }
    // Both signs must agree: the strip object is active and the bar has its online height. A false
    // result can come from either one, which is why some tests also check the object or the height
    // alone.
    bool StripShown() const {
        return parts.settings->ourGames->ActiveSelf() &&
               parts.settings->settingsBar->SizeDelta().y == parts.settings->MenuOnlineSize.y;
    }
    // Wraps the list as {"save": [{"GC": list}]}. Call it before Open, since the screen takes over
    // the switches while it opens.
    void SavedGC(const Json& list) { Save::SaveCreator::Load(Json{{"save", Json::array({Json{{"GC", list}}})}}); }
};

TEST_F(SettingsScreen, WithoutTheFeaturesTheStripHidesAndVibrationIsOffAndLocked) {
    engine::Application::SetInternetReachable(false);
    Open();
    // Reachability is static state shared with other tests, so it goes back on at once; the screen
    // has already run its first frame offline.
    engine::Application::SetInternetReachable(true);
    auto* s = parts.settings;
    EXPECT_FALSE(s->ourGames->ActiveSelf());
    EXPECT_EQ(s->settingsBar->SizeDelta().y, s->MenuOfflineSize.y);
    EXPECT_FALSE(s->vibroToggle->IsOn());
    EXPECT_FALSE(s->vibroToggle->Interactable());
    EXPECT_FALSE(GameSettingsData::vibration);
    EXPECT_TRUE(GameSettingsData::sound) << "no \"GC\": sound and music on";
    EXPECT_TRUE(GameSettingsData::music);
}

TEST_F(SettingsScreen, ASavedSoundSwitchComesBackAndMusicRaisesMute) {
    // Each switch is its own one-key object in the list: "sc" false brings sound back off, "mc"
    // true brings music back on.
    SavedGC(Json::array({Json{{"sc", false}}, Json{{"mc", true}}}));
    Open();
    EXPECT_FALSE(GameSettingsData::sound);
    EXPECT_FALSE(parts.settings->soundToggle->IsOn());
    EXPECT_TRUE(GameSettingsData::music);
    int mutes = 0;
    // Subscribed after Open, so the count covers the switch below and not what the opening itself
    // may raise.
    Managers::EventManager::MuteMusic.Subscribe([&] { ++mutes; });
    parts.settings->musicToggle->SetIsOn(false);
    EXPECT_FALSE(GameSettingsData::music);
    EXPECT_EQ(mutes, 1);
}

TEST_F(SettingsScreen, TheMailLinkIsEncodedAndTheSocialPagesOpen) {
    const std::string model = engine::Device::Model();
    engine::Device::SetModel("Desk 1");
    Open();
    // The real model returns before the link is opened, yet the mail still says "Desk 1": the
    // screen took the model while it opened.
    engine::Device::SetModel(model);
    parts.settings->GoToSite();
    // Spaces become %20 and the colon %3A, so "Desk 1" ends up as Desk%201. The version goes
    // through the same escaping as in the screen, which keeps the expected text right for whatever
    // version the build has.
    EXPECT_EQ(engine::Application::OpenedUrls().back(),
              "mailto:help@example.org?subject=My%20Delvmar&body=Game%20version%3A%20" +
                  GameSettings::MyEscapeURL(engine::Application::Version()) + "%0A%20%0DLinux%0A%20%0DDesk%201");
    parts.settings->GoToVk();
    EXPECT_EQ(engine::Application::OpenedUrls().back(), WorldSettings{}.socialPages[0]);
    // The ampersand must become %26, or it would end the body field of the mail link; the plus
    // becomes %2B and the space %20.
    EXPECT_EQ(GameSettings::MyEscapeURL("a+b &c"), "a%2Bb%20%26c");
}

TEST_F(SettingsScreen, AnEmptyListHidesTheStripWhetherLoadedBeforeOrAfterTheStart) {
    FakeBanners before;
    before.loaded = true;
    Open(&before);
    EXPECT_FALSE(StripShown());
    EXPECT_FALSE(parts.settings->ourGames->ActiveSelf());

    FakeBanners after;
    // This builds a second screen and parts now points at it, so the checks below concern the new
    // one.
    Open(&after);
    ASSERT_EQ(after.listeners.size(), 1u) << "waits for the list";
    // An empty list still runs the listener, but there is no banner to ask an icon for.
    after.Load({});
    EXPECT_FALSE(StripShown());
    EXPECT_TRUE(after.asked.empty());
}

// The strip is an empty box until an entry is in it: while the list loads (a list that never
// loads offline), after it loaded, and while only icons of entries that are not made arrive.
TEST_F(SettingsScreen, TheStripShowsWithItsFirstEntryOnly) {
    FakeBanners banners;
    Open(&banners);
    EXPECT_FALSE(StripShown()) << "the list is loading";
    EXPECT_EQ(parts.settings->settingsBar->SizeDelta().y, parts.settings->MenuOfflineSize.y);
    // Icons are requested in list order, so asked[0] belongs to the web link and asked[1] to the
    // game.
    banners.Load({Banner("Web", "https://example.org/x"), Banner("Game", "com.maker.game")});
    EXPECT_FALSE(StripShown()) << "no icon has come";
    auto icon = std::make_shared<BannerTexture>();
    banners.asked[0].second(icon);
    EXPECT_FALSE(StripShown()) << "a web link makes no entry";
    banners.asked[1].second(icon);
    EXPECT_TRUE(StripShown());
    EXPECT_EQ(parts.settings->entries.size(), 1u);
}

TEST_F(SettingsScreen, EntriesComeInTheOrderTheirIconsArriveAndOnlyForPackageIds) {
    FakeBanners banners;
    Open(&banners);
    banners.Load({Banner("[ANDROID ID] First", "com.maker.first"), Banner("Web", "https://example.org/x"),
                  Banner("Second", "com.maker.second"), Banner("Lost", "com.maker.lost")});
    // The web link is asked for as well: whether a link is a package id decides about the entry
    // when the icon arrives, not about the request.
    ASSERT_EQ(banners.asked.size(), 4u);
    auto icon = std::make_shared<BannerTexture>();
    banners.asked[2].second(icon);  // "Second" first
    EXPECT_TRUE(StripShown());
    banners.asked[1].second(icon);  // a web link: no entry
    banners.asked[0].second(icon);
    // "Lost" never gets its icon.
    const auto& entries = parts.settings->entries;
    // Arrival order gives "Second" index 0 and "First" index 1; the web link and the pending
    // "Lost" leave no gap.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->gameName->GetText(), "Second");
    EXPECT_EQ(entries[1]->gameName->GetText(), "First");
    entries[1]->goToGame->onClick.Invoke();
    EXPECT_EQ(engine::Application::OpenedUrls().back(), "market://details?id=com.maker.first");
}

TEST(OurGameEntry, CutNameRemovesTheMarkerWhereItStands) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // The marker goes together with the one space after it, so "Deep [ANDROID ID] Delve" keeps a
    // single space. A name that is the bare marker has no such space and stays whole.
    for (const Case c : {Case{"[ANDROID ID] Delve", "Delve"}, Case{"Delve", "Delve"},
                         Case{"Deep [ANDROID ID] Delve", "Deep Delve"}, Case{"[ANDROID ID]", "[ANDROID ID]"},
                         Case{"", ""}})
        EXPECT_EQ(OurGameElement::CutName(c.name), c.shown) << c.name;
}

TEST_F(SettingsScreen, AnEntryOpensItsStorePageOnlyForAPackageId) {
    Open();
    auto* entry = parts.settings->ourGameElement.Get();
    ASSERT_NE(entry, nullptr);
    // Each refused id is empty or holds a character outside letters, digits, dots and underscores:
    // a slash, colon, space, equals sign or ampersand.
    for (const char* bad : {"", "com.x/../y", "https://example.org", "com.x y", "id=1&z"})
        EXPECT_FALSE(entry->SetImageAndName(nullptr, "Bad", bad)) << bad;
    // A refused id must leave the button without a listener, so a tap on it opens nothing.
    EXPECT_EQ(entry->goToGame->onClick.ListenerCount(), 0u);
    ASSERT_TRUE(entry->SetImageAndName(nullptr, "[ANDROID ID] Other", "com.maker.other_game2"));
    EXPECT_EQ(entry->gameName->GetText(), "Other");
    entry->goToGame->onClick.Invoke();
    EXPECT_EQ(engine::Application::OpenedUrls().back(), "market://details?id=com.maker.other_game2");
}

TEST(WholeTextureSprite, CoversThePictureWithACentredPivot) {
    pictures::Picture picture;
    picture.width = 3;
    picture.height = 2;
    // Four bytes for each of the 3 x 2 pixels, 24 in all, every one opaque white.
    picture.rgba.assign(3 * 2 * 4, 255);
    std::string png, error;
    ASSERT_TRUE(pictures::EncodePng(picture, png, error)) << error;
    const auto sprite = SpriteFromWholeTexture("icon", png);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect.width, 3);
    EXPECT_EQ(sprite->rect.height, 2);
    EXPECT_EQ(sprite->rect.x, 0);
    EXPECT_EQ(sprite->pivot.x, 0.5f);
    EXPECT_EQ(sprite->picture->width, 3);
    // Bytes that do not decode give null instead of a sprite, so callers have to check the result.
    EXPECT_EQ(SpriteFromWholeTexture("bad", "not a png"), nullptr);
}

}  // namespace
