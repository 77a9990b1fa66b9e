/*
 * Runs the cross-promotion feature against a local fake server and a recording Android bridge.
 * Adding a listener with AddOnBannersLoaded starts the download of the list; once it has loaded,
 * banners can be read by index, opened, and have their icons fetched. Transfers need frames to
 * progress, so the tests step the framework with FramesUntil until the awaited state is reached.
 * The number of requests the server saw is the main evidence, as it shows retries, shared
 * downloads and cached answers.
 */
#include <gtest/gtest.h>

#include "framework/crosspromo/DUZivarOzazeve.h"
#include "framework/services/OVRAFilesFeature.h"
#include "foundation/assets/ResourceUnloadManager.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Prefs.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using nlohmann::ordered_json;

// Wraps the banners in {"response": {"banners": ...}}, the shape in which the feature expects both
// the downloaded and the built-in list.
ordered_json List(ordered_json banners) { return ordered_json{{"response", {{"banners", std::move(banners)}}}}; }

// A server and a framework with the files feature and the promo feature. server is declared before
// fw and so outlives the features that talk to it; promo is borrowed from fw.
struct PromoWorld {
    fixtures::FakeServer server;
    std::shared_ptr<fakes::FakeTextAssets> assets = std::make_shared<fakes::FakeTextAssets>();
    std::unique_ptr<outside::Framework> fw;
    DUZivarOzazeve* promo = nullptr;

    explicit PromoWorld(std::string url = "/banners") {
        // An empty url stays an empty address instead of becoming the root of the server, which
        // makes the feature read the built-in file.
        std::string address = url.empty() ? std::string() : server.Url(url);
        OVRAFilesFeatureConfig files;
        files.defaultAssets.push_back(DefaultTextAsset{"korvel_banners", "defaults/korvel_banners.json"});
        fw = std::make_unique<outside::Framework>([&](outside::FeatureList& f, IAppEvents&) {
            f.push_back(std::make_unique<OVRAFilesFeature>(files, nullptr, assets));
            f.push_back(std::make_unique<DUZivarOzazeve>(address, 5));
        });
        EXPECT_TRUE(fw->InitAll());
        promo = fw->Get<DUZivarOzazeve>();
    }
    // Frames until the requests seen by the server stop changing and nothing is loading.
    void Quiet() {
        size_t seen = 0;
        int still = 0;
        fw->FramesUntil([&] {
            size_t now = server.RequestCount();
            // Idle means that a load could be started, so none is running, or that the list is
            // already there.
            bool idle = promo->IsNeedStartLoading() || promo->DataLoaded();
            // One new request or one busy frame sets the count back to 0, so the wait ends after
            // 31 quiet frames in a row. That leaves time for a retry to show up.
            still = (now == seen && idle) ? still + 1 : 0;
            seen = now;
            return still > 30;
        });
    }
};

TEST(CrossPromo, UnreachableListGetsThreeAttemptsThenSilenceAndALaterListenerOneMore) {
    PromoWorld w;
    w.server.Always("/banners", fixtures::Answer::Text(500, "down"));
    int fired = 0;
    w.promo->AddOnBannersLoaded([&] { ++fired; });
    w.Quiet();
    EXPECT_EQ(w.server.RequestCount(), 3u);
    EXPECT_EQ(w.promo->TryCount(), 3);
    EXPECT_FALSE(w.promo->DataLoaded());
    // Giving up leaves the feature ready to load again; otherwise the next listener could not
    // start anything.
    EXPECT_TRUE(w.promo->IsNeedStartLoading());

    w.promo->AddOnBannersLoaded([&] { ++fired; });
    w.Quiet();
    // 3 + 1: after the first three failures a new listener buys a single attempt, not another
    // three. Neither listener is told about a failure.
    EXPECT_EQ(w.server.RequestCount(), 4u);
    EXPECT_EQ(fired, 0);
}

TEST(CrossPromo, AListTimeOutOfZeroOrLessMeansFiveSeconds) {
    using std::chrono::seconds;
    // The pairs sit on both sides of the border: 0 and -3 are replaced by five seconds, while 1 is
    // the smallest value used as given.
    const std::pair<int, seconds> cases[] = {{0, seconds(5)}, {-3, seconds(5)}, {1, seconds(1)}, {12, seconds(12)}};
    for (const auto& [configured, used] : cases)
        EXPECT_EQ(KorvelGamesBehaviour::ListTimeout(configured), used) << configured;
}

TEST(CrossPromo, AnAnswerOfAnotherShapeIsAFailureNotAStuckLoad) {
    PromoWorld w;
    // The status is 200, so only the content reveals the failure. It has to be retried like a
    // failed request, or the load would never end.
    w.server.Enqueue("/banners", fixtures::Answer::Text(200, "<html>oops</html>", "text/html"));
    w.server.Always("/banners", fixtures::Answer::Json(List(ordered_json::array())));
    int fired = 0;
    w.promo->AddOnBannersLoaded([&] { ++fired; });
    ASSERT_TRUE(w.fw->FramesUntil([&] { return fired > 0; }));
    EXPECT_EQ(w.server.RequestCount(), 2u);
    // Two requests but one counted try: the failed answer counts, the good one does not add to it.
    EXPECT_EQ(w.promo->TryCount(), 1);
}

TEST(CrossPromo, EmptyListLoadsAndFiresOnceAndLateListenersAreNeverCalled) {
    PromoWorld w;
    w.server.Always("/banners", fixtures::Answer::Json(List(ordered_json::array())));
    int first = 0, removed = 0, late = 0;
    auto token = w.promo->AddOnBannersLoaded([&] { ++removed; });
    w.promo->AddOnBannersLoaded([&] { ++first; });
    // Removed before a frame has run, so this listener must stay silent although the download was
    // already asked for.
    w.promo->RemoveOnBannersLoaded(token);
    ASSERT_TRUE(w.fw->FramesUntil([&] { return w.promo->DataLoaded(); }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(w.promo->BannersCount(), 0);
    // The list is already loaded, so this listener neither runs nor causes a second request.
    w.promo->AddOnBannersLoaded([&] { ++late; });
    w.Quiet();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(w.server.RequestCount(), 1u);
}

TEST(CrossPromo, SeenFlagIsStoredUnderItsOwnPrefixAndSurvivesANewDownload) {
    PromoWorld w;
    // The same name is used below as the banner's url_shema. Without a prefix of its own the seen
    // flag would overwrite this entry.
    engine::PlayerPrefs::SetString("DOZA_GDPR_SHOWED", "p1");
    // The first banner also has a key the feature does not know, the second has nothing but a
    // name; neither may spoil the list.
    const ordered_json banners = List({{{"banner_id", 3}, {"img", w.server.Url("/i.png")}, {"link", "com.korvel.mine"},
                                        {"name", "Mine"}, {"url_shema", "DOZA_GDPR_SHOWED"}, {"extra", true}},
                                       {{"name", "Bare"}}});
    w.server.Always("/banners", fixtures::Answer::Json(banners));
    // The listener itself does nothing; adding it is what starts the download.
    w.promo->AddOnBannersLoaded([] {});
    ASSERT_TRUE(w.fw->FramesUntil([&] { return w.promo->DataLoaded(); }));
    ASSERT_EQ(w.promo->BannersCount(), 2);
    BannerData* mine = w.promo->Item(0);
    EXPECT_EQ(mine->bannerId, 3);
    EXPECT_EQ(w.promo->Item(1)->link, "");  // missing keys read empty
    EXPECT_EQ(w.promo->Item(2), nullptr);
    EXPECT_FALSE(mine->IsOld());

    auto bridge = std::make_shared<android::RecordingAndroidBridge>();
    // Installed before OpenBanner, so that the opening is recorded by the bridge instead of
    // reaching a device.
    android::ScopedBridge scoped(bridge);
    EXPECT_TRUE(w.promo->OpenBanner(*mine));
    EXPECT_TRUE(mine->IsOld());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string(BannerData::kSeenKeyPrefix) + "DOZA_GDPR_SHOWED"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DOZA_GDPR_SHOWED"), "p1");  // untouched

    // A new feature (as after a restart) downloads again and reads the banner as seen.
    DUZivarOzazeve again(w.server.Url("/banners"), 5);
    // This instance belongs to no framework list, so it is initialised by hand; the frames of fw
    // still carry its download forward.
    again.Initialize({}, nullptr, nullptr);
    again.AddOnBannersLoaded([] {});
    ASSERT_TRUE(w.fw->FramesUntil([&] { return again.DataLoaded(); }));
    EXPECT_TRUE(again.Item(0)->IsOld());
    EXPECT_FALSE(again.Item(1)->IsOld());
}

TEST(CrossPromo, OnlyWebAddressesAndPackageIdsAreOpened) {
    PromoWorld w;
    auto bridge = std::make_shared<android::RecordingAndroidBridge>();
    android::ScopedBridge scoped(bridge);
    struct Case {
        std::string link;
        bool opened;
    };
    // The scheme is matched without regard to case, and a package id may contain digits and
    // underscores. Refused are other schemes, an address with a space or with nothing after the
    // scheme, an id with other characters, and an empty link.
    for (const Case& c : std::vector<Case>{{"https://play.google.com/store/apps/details?id=a.b", true},
                                           {"HTTP://korvel.example/x", true},
                                           {"com.korvel.drill_2", true},
                                           {"market://details?id=a.b", false},
                                           {"javascript:alert(1)", false},
                                           {"file:///data/files/main.state", false},
                                           {"com.x;rm -rf", false},
                                           {"https://a b", false},
                                           {"https://", false},
                                           {"", false}}) {
        BannerData banner;
        banner.link = c.link;
        banner.urlScheme = "s" + std::to_string(c.link.size());
        EXPECT_EQ(w.promo->OpenBanner(banner), c.opened) << c.link;
        EXPECT_EQ(banner.IsOld(), c.opened) << c.link;
    }
    // Web addresses go to the URL handler, package ids to the store page.
    EXPECT_EQ(bridge->openedUrls,
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=a.b", "HTTP://korvel.example/x"}));
    // Of the accepted links just the package id starts an intent; the two web addresses are found
    // in openedUrls.
    ASSERT_EQ(bridge->started.size(), 1u);
    EXPECT_NE(bridge->started[0].intent.data->ToString().find("com.korvel.drill_2"), std::string::npos);
}

TEST(CrossPromo, TwoRequestersShareOneIconDownloadAndALaterOneGetsItAtOnce) {
    PromoWorld w;
    w.server.Always("/icon.png", fixtures::Answer::Text(200, "PNGDATA", "image/png"));
    BannerData banner;
    banner.imagePath = w.server.Url("/icon.png");
    std::vector<BannerTexturePtr> got;
    // The second request comes while the first is still loading and joins it: one download answers
    // both, with the same texture object.
    for (int i = 0; i < 2; ++i) w.promo->LoadBanner(&banner, [&](BannerTexturePtr t) { got.push_back(t); }, nullptr);
    ASSERT_TRUE(w.fw->FramesUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(w.server.RequestCount(), 1u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->data, "PNGDATA");
    // The download holds a blocker against unloading resources and must give it back once it is
    // done.
    EXPECT_EQ(Korvel::ResourceUnloadManager::BlockerCount(), 0u);

    // The texture is kept after the first download, so no frame and no request is needed here.
    w.promo->LoadBanner(&banner, [&](BannerTexturePtr t) { got.push_back(t); }, nullptr);
    EXPECT_EQ(got.size(), 3u);  // inside the call
    EXPECT_EQ(w.server.RequestCount(), 1u);

    int64_t nullCode = 0;
    // A null banner is reported through the failure callback inside the call, and the missing
    // success callback does no harm.
    w.promo->LoadBanner(nullptr, nullptr, [&](int64_t code, const std::string&) { nullCode = code; });
    EXPECT_EQ(nullCode, -1);
}

TEST(CrossPromo, FailedIconRunsEveryMergedFailureAndTheNextRequestDownloadsAgain) {
    PromoWorld w;
    // The queued 404 is used up by the first request; later ones get the image. The final count of
    // two requests shows that a failure is not remembered as a result.
    w.server.Enqueue("/icon.png", fixtures::Answer::Text(404, "no"));
    w.server.Always("/icon.png", fixtures::Answer::Text(200, "PNG", "image/png"));
    BannerData banner;
    banner.imagePath = w.server.Url("/icon.png");
    std::vector<int64_t> failures;
    for (int i = 0; i < 2; ++i) {
        w.promo->LoadBanner(&banner, nullptr, [&](int64_t code, const std::string&) { failures.push_back(code); });
    }
    EXPECT_EQ(Korvel::ResourceUnloadManager::BlockerCount(), 1u);  // unloading waits for the download
    ASSERT_TRUE(w.fw->FramesUntil([&] { return failures.size() == 2; }));
    // Each merged caller hears of the failure, and receives -1 rather than the HTTP status 404.
    EXPECT_EQ(failures, (std::vector<int64_t>{-1, -1}));
    EXPECT_EQ(Korvel::ResourceUnloadManager::BlockerCount(), 0u);
    BannerTexturePtr texture;
    w.promo->LoadBanner(&banner, [&](BannerTexturePtr t) { texture = t; }, nullptr);
    ASSERT_TRUE(w.fw->FramesUntil([&] { return texture != nullptr; }));
    EXPECT_EQ(w.server.RequestCount(), 2u);
}

TEST(CrossPromo, WithoutAnAddressTheBuiltInListIsRead) {
    PromoWorld w("");
    // The built-in file has the same wrapping as the server's answer, so both can be read in the
    // same way.
    w.assets->texts["defaults/korvel_banners.json"] = List({{{"name", "Built in"}, {"link", "com.korvel.a"}}}).dump();
    int fired = 0;
    w.promo->AddOnBannersLoaded([&] { ++fired; });
    ASSERT_TRUE(w.fw->FramesUntil([&] { return fired > 0; }));
    ASSERT_EQ(w.promo->BannersCount(), 1);
    EXPECT_EQ(w.promo->Item(0)->name, "Built in");
    EXPECT_EQ(w.server.RequestCount(), 0u);
}

}  // namespace
