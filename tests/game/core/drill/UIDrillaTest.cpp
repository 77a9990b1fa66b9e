/*
 * Checks how the drill picture turns part levels into bands and redraws only what a new band
 * needs. A level is looked up in a table of band starts, and the band number picks the skeleton,
 * sprite or ladles object to show. `SetDetail`, `SetEngine` and `SetLadles` count levels from
 * zero, while `SetAllDetails` takes levels counted from one. The engine picture remembers its last
 * band in `alredySetElement`, so the order of calls decides whether it is drawn again; the ladles
 * are rebuilt on each accepted call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/drill/DrillScene.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar::Drill;

// Builds a fresh picture with default settings for each test, so remembered bands and draw counts
// do not carry over.
class UIDrillaTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        picture = BuildDrillPicture(nullptr, DrillSceneSettings{});
    }
    void Frame() { Frames(1, 0.1); }
    // An image without a sprite gives an empty name instead of a null access.
    std::string Shown(const engine::Ref<ui::Image>& image) const {
        return image->GetSprite() ? image->GetSprite()->name : std::string();
    }
    // The type here is still the picture component. The alias after the class gives its name to
    // the fixture, so later code has to spell the component out in full.
    UIDrilla* picture = nullptr;
};
using UIDrilla = UIDrillaTest;

TEST_F(UIDrilla, BandTablesStartWhereTheyShouldAndEveryHullBandStartsAPartBand) {
    // The checked starts fit 3 * n - 2 from band 1 on: 1 for band 1, 4 for band 2 and 88 for band
    // 30. The final 200 only closes the last band, so levels 88 to 199 share band 30.
    const auto parts = picture->swapDetaillvls;
    EXPECT_EQ(parts[0], 0);
    EXPECT_EQ(parts[1], 1);
    EXPECT_EQ(parts[2], 4);
    EXPECT_EQ(parts[30], 88);
    EXPECT_EQ(parts[31], 200);
    // Hull bands are three part bands wide, with starts at 9 * n - 2: 7, 16 and so on up to 79.
    const auto hulls = picture->hulChangeLvls;
    EXPECT_EQ(hulls[1], 7);
    EXPECT_EQ(hulls[9], 79);
    EXPECT_EQ(hulls[10], 200);
    // The hull is redrawn along with a part band, so a hull start that was not also a part start
    // would be missed.
    for (size_t j = 0; j < 10; ++j) EXPECT_NE(std::find(parts.begin(), parts.end(), hulls[j]), parts.end()) << hulls[j];
    // Levels on both sides of a start catch an off-by-one in the search: 3 is still band 1 and 4
    // is band 2. Anything outside 0 to 199 gives -1.
    const std::pair<int, int> partBands[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 2}, {87, 29}, {88, 30}, {199, 30}, {200, -1}, {-1, -1}};
    for (const auto& [lvl, band] : partBands) EXPECT_EQ(picture->PartBand(lvl), band) << lvl;
    const std::pair<int, int> hullBands[] = {{0, 0}, {6, 0}, {7, 1}, {15, 1}, {16, 2}, {79, 9}, {199, 9}, {200, -1}};
    for (const auto& [lvl, band] : hullBands) EXPECT_EQ(picture->HullBand(lvl), band) << lvl;
}

TEST_F(UIDrilla, WithinABandOnlyItsStartRedrawsTheEngineAndANewBandRedrawsTheHullToo) {
    picture->SetEngine(4);  // engine level 5 starts part band 2
    EXPECT_EQ(picture->engine->ShownSkeleton(), "drill_engine_2");
    EXPECT_EQ(picture->battery->ShownSkeleton(), "drill_battery_2");
    const int engineDraws = picture->engine->Initializations();
    const int hullDraws = picture->topHull->Initializations();
    // Levels 5 and 6 lie in band 2 with level 4, so neither draw counter may move.
    picture->SetEngine(5);
    picture->SetEngine(6);
    EXPECT_EQ(picture->engine->Initializations(), engineDraws);
    EXPECT_EQ(picture->topHull->Initializations(), hullDraws);
    EXPECT_EQ(picture->alredySetElement, 2);

    picture->SetEngine(7);  // engine level 8: part band 3 and hull band 1 together
    EXPECT_EQ(picture->alredySetElement, 3);
    EXPECT_EQ(picture->engine->ShownSkeleton(), "drill_engine_3");
    EXPECT_EQ(picture->topHull->ShownSkeleton(), "drill_hull_top_1");
    EXPECT_EQ(Shown(picture->midHull), "drill_hull_mid_1");
    EXPECT_EQ(Shown(picture->botHull), "drill_hull_bot_1");
    EXPECT_EQ(picture->topHull->Initializations(), hullDraws + 1);

    // Entering a band from inside it (a load at level 9) still shows it.
    picture->SetEngine(8);
    // One draw more than at the start, and that one came from level 7; level 8 is in the same band
    // 3 and adds none.
    EXPECT_EQ(picture->engine->Initializations(), engineDraws + 1);
    // Makes the picture believe it last showed band 0. Level 8 is not a band start, yet its band 3
    // differs from the remembered one, so the engine is drawn again.
    picture->alredySetElement = 0;
    picture->SetEngine(8);
    EXPECT_EQ(picture->engine->ShownSkeleton(), "drill_engine_3");
    EXPECT_EQ(picture->engine->Initializations(), engineDraws + 2);
}

TEST_F(UIDrilla, BitAndStorageShowTheirBandsSprite) {
    const std::pair<int, const char*> bits[] = {{0, "drill_boer_0"}, {1, "drill_boer_1"}, {3, "drill_boer_1"}, {4, "drill_boer_2"}};
    for (const auto& [lvl, sprite] : bits) {
        picture->SetDetail(1, lvl);
        EXPECT_EQ(Shown(picture->boer), sprite) << lvl;
    }
    // Index 3 is the storage; level 10 is the start of band 4, as 3 * 4 - 2 = 10.
    picture->SetDetail(3, 10);
    EXPECT_EQ(Shown(picture->storage), "drill_storage_4");
}

TEST_F(UIDrilla, LevelsFromTwoHundredOnAndUnknownIndexesChangeNothing) {
    picture->SetAllDetails({9, 6, 3, 12});
    Frame();
    const std::string bit = Shown(picture->boer), tank = Shown(picture->storage), engine = picture->engine->ShownSkeleton();
    // Kept for identity only. An accepted ladles call builds a new object even for the same band,
    // so finding this very child later proves that the call was turned away.
    const engine::GameObject* ladles = picture->ladlesContainer->GetChild(0);
    ASSERT_NE(ladles, nullptr);
    for (int index = 0; index < 4; ++index) {
        // 200 is the closing table entry and 512 lies beyond it; both must be refused for each of
        // the four parts.
        picture->SetDetail(index, 200);
        picture->SetDetail(index, 512);
    }
    picture->SetDetail(4, 3);
    picture->SetDetail(-1, 3);
    EXPECT_EQ(Shown(picture->boer), bit);
    EXPECT_EQ(Shown(picture->storage), tank);
    EXPECT_EQ(picture->engine->ShownSkeleton(), engine);
    EXPECT_EQ(picture->ladlesContainer->GetChild(0), ladles);
    EXPECT_EQ(picture->ladlesContainer->ChildCount(), 1u);
}

TEST_F(UIDrilla, TwoLadlesPicturesInOneFrameLeaveOneChild) {
    picture->SetLadles(0);
    picture->SetLadles(5);
    // The replaced child leaves the container at once, not at the end of the frame, so code that
    // reads the first child right after the call gets the new one.
    EXPECT_EQ(picture->ladlesContainer->ChildCount(), 1u);
    Frame();
    ASSERT_EQ(picture->ladlesContainer->ChildCount(), 1u);
    EXPECT_EQ(picture->ladlesContainer->GetChild(0)->Name(), "drill_ladles_2(Clone)");
    // The same band is rebuilt all the same.
    const engine::Ref<engine::GameObject> before(picture->ladlesContainer->GetChild(0));
    picture->SetLadles(6);
    Frame();
    // The reference turns false because the object it pointed to has been destroyed, which shows a
    // rebuild although levels 5 and 6 are both in band 2.
    EXPECT_FALSE(before);
    EXPECT_EQ(picture->ladlesContainer->ChildCount(), 1u);
}

TEST_F(UIDrilla, SetAllDetailsTakesTheFourLevelsFromOneInPartOrder) {
    // Each level loses one before the lookup: engine 8 becomes 7 and band 3, bit 1 becomes 0 and
    // band 0, ladles 5 becomes 4 and band 2, storage 2 becomes 1 and band 1.
    picture->SetAllDetails({8, 1, 5, 2});
    EXPECT_EQ(picture->engine->ShownSkeleton(), "drill_engine_3");
    EXPECT_EQ(Shown(picture->boer), "drill_boer_0");
    EXPECT_EQ(picture->ladlesContainer->GetChild(0)->Name(), "drill_ladles_2(Clone)");
    EXPECT_EQ(Shown(picture->storage), "drill_storage_1");
}

TEST_F(UIDrilla, ASkeletonPictureShowsNewDataOnlyOnceClearedAndInitialisedAgain) {
    auto* skeleton = engine::GameObject::Create("Skeleton")->AddComponent<ui::SkeletonPicture>();
    EXPECT_FALSE(skeleton->IsValid());
    skeleton->skeletonDataName = "a";
    skeleton->Initialize(false);
    EXPECT_EQ(skeleton->ShownSkeleton(), "a");
    skeleton->skeletonDataName = "b";
    // With false, a skeleton that is already valid keeps its data, so changing the name alone
    // shows nothing new.
    skeleton->Initialize(false);
    EXPECT_EQ(skeleton->ShownSkeleton(), "a");
    UIDrillaTest::picture->ReinitSkeleton(skeleton);
    EXPECT_EQ(skeleton->ShownSkeleton(), "b");
    // The refused call in the middle is not counted: only the first initialisation and the one
    // after clearing are.
    EXPECT_EQ(skeleton->Initializations(), 2);
    skeleton->skeletonDataName.clear();
    ::Korvel::Delvmar::Drill::UIDrilla::ReinitSkeleton(skeleton);
    // With an empty data name the old skeleton is still cleared and nothing takes its place. A
    // null skeleton is accepted too.
    EXPECT_FALSE(skeleton->IsValid());
    ::Korvel::Delvmar::Drill::UIDrilla::ReinitSkeleton(nullptr);
}

}  // namespace
