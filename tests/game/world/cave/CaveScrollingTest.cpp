/*
 * Tests how the cave's scrolling parts lay themselves out and move, with sprites and screens small
 * enough to work out by hand. The fixture's helpers build a background, a side column or a
 * CaveController; a controller passes its scroll speed on through Injects, while a part tested
 * alone gets its Inject call directly. Frames then advances time, and a frame of zero seconds lets
 * pending start and update work run without movement. With the default scaler one pixel is one
 * world unit, so screen sizes, sprite heights and positions can be compared directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/PositioningUtils.h"
#include "game/world/cave/CaveScrolling.h"
#include "tests/game/world/cave/CaveTestSupport.h"

using namespace Korvel::Delvmar;
using cavetest::MakeSprite;

namespace {

class CaveScrolling : public cavetest::CaveTest {
protected:
    // The second and third tiles are children of the first, so their local positions are offsets
    // from it and moving the first carries the whole stack. The scaler is not injected here, which
    // lets a test choose the speed or leave the background without a layout.
    CaveBackgroundController* Background(float tileHeight) {
        auto* go = engine::GameObject::Create("Background");
        go->AddComponent<render2d::SpriteRenderer>()->sprite = MakeSprite("tile", 64, tileHeight);
        auto* second = engine::GameObject::Create("Second", go);
        second->AddComponent<render2d::SpriteRenderer>()->sprite = MakeSprite("tile", 64, tileHeight);
        auto* third = engine::GameObject::Create("Third", go);
        third->AddComponent<render2d::SpriteRenderer>()->sprite = MakeSprite("tile", 64, tileHeight);
        auto* b = go->AddComponent<CaveBackgroundController>();
        b->secondBackground = second;
        b->thirdBackground = third;
        return b;
    }
    // minHeightOrigin counts screen heights: 1 starts the stack at the column's own origin, 2
    // starts it one screen lower, and 0 or less builds nothing. The column is injected at speed 0,
    // so it has its scaler but stands still until a test injects a speed.
    CaveSideController* Column(float minHeightOrigin, int alignment = 0) {
        auto* side = engine::GameObject::Create("Side")->AddComponent<CaveSideController>();
        side->minHeightOrigin = minHeightOrigin;
        side->alignment = alignment;
        side->Inject(scaler, 0.0f);
        return side;
    }
    // The speed is written straight to the field, past the setter, and reaches no part until
    // Injects or a frame passes it on.
    CaveController* Cave(float speed) {
        auto* cave = engine::GameObject::Create("Cave")->AddComponent<CaveController>();
        cave->cameraScaler = scaler;
        cave->scrollSpeed = speed;
        return cave;
    }
};

TEST_F(CaveScrolling, ScreenInWorldUnitsComesFromTheScale) {
    engine::Screen::SetSize(800, 600);
    EXPECT_EQ(PositioningUtils::TopRight(), (engine::Vector2{800, 600}));
    // A scale of 2 pixels per unit halves both sides: 800 x 600 pixels become 400 x 300 units.
    EXPECT_EQ(PositioningUtils::GetTopRightPosition(2.0f), (engine::Vector2{400, 300}));
}

TEST_F(CaveScrolling, BackgroundCoversTwiceTheScreenWithAnEvenNumberOfTiles) {
    engine::Screen::SetSize(1080, 530);  // 5.3 tiles of 100: ceil(10.6) = 11, odd, so 12
    auto* b = Background(100);
    b->Inject(scaler, 0.0f);
    Frames(1, 0.0);
    auto* own = b->GetGameObject()->GetComponent<render2d::SpriteRenderer>();
    EXPECT_EQ(own->drawMode, render2d::SpriteRenderer::DrawMode::Tiled);
    EXPECT_EQ(own->size, (engine::Vector2{1080, 1200}));
    // The scroll length is half the tiled height, 1200 / 2. It has to be a whole number of tiles
    // or the picture would jump at the wrap, which is why the tile count is rounded up to an even
    // number.
    EXPECT_FLOAT_EQ(b->scrollLength, 600.0f);  // 6 tiles
    // 1060 is twice the screen height, so y is -70; adding half the tiled height, 600, gives 530,
    // the height of the screen.
    EXPECT_EQ(b->startPos, (engine::Vector3{540, (1060.0f - 1200.0f) / 2.0f, 0}));
    EXPECT_EQ(b->secondBackground->LocalPosition(), (engine::Vector3{0, 1200, 0}));
    EXPECT_EQ(b->thirdBackground->LocalPosition(), (engine::Vector3{0, 2400, 0}));
    EXPECT_EQ(b->thirdBackground->GetComponent<render2d::SpriteRenderer>()->size, (engine::Vector2{1080, 1200}));
}

TEST_F(CaveScrolling, BackgroundMovesByItsModifierAndWraps) {
    struct Case {
        float modifier;
        float expectedOffset;  // after 1 s at 100 units per second, then 5 s more (wrap at 600)
        float afterWrap;
    };
    // At modifier 1 the offset reaches 100 and then 600, which wraps to 0. At 0.5 it reaches 50
    // and then 300, short of the wrap. A negative modifier is raised to 0, so that background does
    // not move at all.
    for (const Case& c : {Case{1.0f, 100, 0}, Case{0.5f, 50, 300}, Case{-1.0f, 0, 0}}) {
        SCOPED_TRACE(c.modifier);
        engine::Screen::SetSize(1080, 530);
        auto* b = Background(100);
        b->scrollSpeedModifier = c.modifier;
        auto* cave = Cave(100);
        cave->backgroundController = b;
        cave->Injects();  // as the scene does once it is wired, before anything starts
        Frames(1, 0.0);
        Frames(1, 1.0);
        EXPECT_FLOAT_EQ(b->currentYPos, c.expectedOffset);
        EXPECT_FLOAT_EQ(b->GetGameObject()->LocalPosition().y, b->startPos.y + c.expectedOffset);
        Frames(5, 1.0);
        // A tolerance is used because this offset is the sum of several frames and may have gone
        // through the wrap.
        EXPECT_NEAR(b->currentYPos, c.afterWrap, 1e-3);
        EXPECT_GE(b->scrollSpeedModifier, 0.0f);
        // Both objects go before the next case, so an earlier cave does not keep updating beside
        // the new one.
        engine::DestroyImmediate(b->GetGameObject());
        engine::DestroyImmediate(cave->GetGameObject());
    }
}

TEST_F(CaveScrolling, NegativeSpeedIsStoredAsZeroAndTheCaveStands) {
    auto* cave = Cave(-5);
    // Just one strip is wired; the second strip, the background and the side list stay unset, and
    // Injects has to cope with that.
    auto* strip = engine::GameObject::Create("Strip")->AddComponent<CaveGroundController>();
    cave->groundController1 = strip;
    // A value other than 0, so that the 0 found after Injects must have been written by the cave
    // and is not a default.
    strip->scrollSpeed = 3;
    cave->Injects();
    EXPECT_EQ(cave->GetCaveScrollSpeed(), 0.0f);
    EXPECT_EQ(strip->scrollSpeed, 0.0f);
    // The new speed is checked after one frame without a further Injects call: the cave's own
    // update hands it on.
    cave->SetCaveScrollSpeed(12);
    Frames(1, 0.1);
    EXPECT_EQ(strip->scrollSpeed, 12.0f);
}

// Each part notes when it is handed the speed.
std::vector<std::string> g_order;
struct RecordingStrip : CaveGroundController {
    // The name is recorded before the base call, so the list shows the order in which the calls
    // arrive, and the real Inject still runs so that the stored speeds can be checked too.
    void Inject(Scaler* s, float v) override { g_order.push_back(GetGameObject()->Name()), CaveGroundController::Inject(s, v); }
};
struct RecordingSide : CaveSideController {
    void Inject(Scaler* s, float v) override { g_order.push_back(GetGameObject()->Name()), CaveSideController::Inject(s, v); }
};
struct RecordingBackground : CaveBackgroundController {
    void Inject(Scaler* s, float v) override { g_order.push_back(GetGameObject()->Name()), CaveBackgroundController::Inject(s, v); }
};

TEST_F(CaveScrolling, SpeedGoesToStripsThenColumnsThenBackgroundAndANullScalerChangesNothing) {
    auto* cave = Cave(7);
    // The parts are created in a different order from the one expected, background first and g2
    // before g1, so creation order cannot produce the right list by accident.
    cave->backgroundController = engine::GameObject::Create("bg")->AddComponent<RecordingBackground>();
    cave->groundController2 = engine::GameObject::Create("g2")->AddComponent<RecordingStrip>();
    cave->groundController1 = engine::GameObject::Create("g1")->AddComponent<RecordingStrip>();
    cave->sideControllers = {engine::GameObject::Create("s1")->AddComponent<RecordingSide>(),
                             engine::GameObject::Create("s2")->AddComponent<RecordingSide>()};
    g_order.clear();
    cave->Injects();
    EXPECT_EQ(g_order, (std::vector<std::string>{"g1", "g2", "s1", "s2", "bg"}));
    EXPECT_EQ(cave->backgroundController->originalScrollSpeed, 7.0f);

    cave->cameraScaler = nullptr;
    // 20 is stored in the cave but must not reach the parts: with no scaler Injects passes nothing
    // on, and they keep the 7 from the first call.
    cave->SetCaveScrollSpeed(20);
    cave->Injects();
    EXPECT_EQ(cave->backgroundController->originalScrollSpeed, 7.0f);
    EXPECT_EQ(cave->groundController1->scrollSpeed, 7.0f);
    EXPECT_EQ(cave->sideControllers[0]->originalScrollSpeed, 7.0f);
    g_order.clear();

    // Without a scaler the background keeps its layout and a column stays where it is.
    auto* b = Background(100);
    Frames(1, 0.0);
    // A scroll length of 0 shows that no layout was made: the background started without having
    // been given a scaler.
    EXPECT_EQ(b->scrollLength, 0.0f);
    auto* side = engine::GameObject::Create("Side")->AddComponent<CaveSideController>();
    side->GetGameObject()->SetLocalPosition({3, 4, 5});
    side->AlignHorizontal();
    EXPECT_EQ(side->GetGameObject()->LocalPosition(), (engine::Vector3{3, 4, 5}));
}

TEST_F(CaveScrolling, GroundOffsetWrapsAndCarriesOverATextureSwap) {
    auto* go = engine::GameObject::Create("Strip");
    // x and y differ so the swap below can show which axis it touches: x becomes the screen width
    // of 1080, y stays 50.
    go->SetLocalScale({1, 50, 1});
    go->AddComponent<render2d::MeshFilter>();
    auto* renderer = go->AddComponent<render2d::MeshRenderer>();
    auto original = std::make_shared<render2d::Material>("ground");
    original->SetFloat("_TilingY", 3);
    renderer->SetMaterial(original);
    auto* strip = go->AddComponent<CaveGroundController>();
    strip->Inject(scaler, 40);
    Frames(1, 1.0);
    EXPECT_EQ(strip->material, nullptr);  // nothing scrolls before the first texture

    strip->SwapGroundTexture(MakeSprite("t0", 64, 100));
    // The strip puts a material of its own on the renderer, so writing the offset does not alter
    // the original that others may share. The tiling of 3 must survive the copy.
    EXPECT_NE(renderer->sharedMaterial, original);
    EXPECT_EQ(renderer->sharedMaterial, strip->material);
    EXPECT_EQ(strip->material->GetFloat("_TilingY"), 3.0f);
    EXPECT_EQ(strip->material->mainTexture()->name, "t0");
    EXPECT_EQ(go->LocalScale(), (engine::Vector3{1080, 50, 1}));
    // Speed is kept in texture heights per second: 40 units over a height of 100 give 0.4.
    EXPECT_FLOAT_EQ(strip->textureSpeed, 0.4f);
    Frames(3, 1.0);  // 1.2 texture heights
    // Three seconds at 0.4 make 1.2 heights, and only the fraction 0.2 is kept.
    EXPECT_NEAR(strip->material->GetFloat("_Offset"), 0.2f, 1e-5);

    strip->SwapGroundTexture(MakeSprite("t1", 64, 200));
    // The offset is a fraction of the texture, so it stays 0.2 although the new texture is twice
    // as high; starting again at 0 would make the ground jump at a swap.
    EXPECT_NEAR(strip->material->GetFloat("_Offset"), 0.2f, 1e-5);
    strip->Inject(scaler, 0);
    Frames(2, 1.0);
    EXPECT_NEAR(strip->material->GetFloat("_Offset"), 0.2f, 1e-5);
    // 200 units per second over a height of 200 is one texture height per second, so a 0.7 s frame
    // takes the offset from 0.2 to 0.9 and the next one past 1, back to about 0.6.
    strip->Inject(scaler, 200);
    for (int i = 0; i < 7; ++i) {
        Frames(1, 0.7);
        const float offset = strip->material->GetFloat("_Offset");
        EXPECT_GE(offset, 0.0f);
        EXPECT_LT(offset, 1.0f);
    }
}

TEST_F(CaveScrolling, ColumnBuildsUpToTheMarginInDoublePrecision) {
    // h = 3, one screen: the limit is 3 x 1.3 in double (3.9000000000000004); a piece as high as
    // the float product (3.8999999) does not reach it, so a second piece is made.
    engine::Screen::SetSize(40, 3);
    auto* side = Column(1.0f, 1);
    // A negative order that the pieces must not take over: their sortingOrder is expected to be 0.
    side->orderInLayer = -3;
    const auto piece = MakeSprite("wall", 8, 3.0f * 1.3f);
    side->SwapSidesSprite({piece, piece});
    // Alignment 1 puts the column at the right edge, x = 40, the width of this screen.
    EXPECT_EQ(side->GetGameObject()->LocalPosition(), (engine::Vector3{40, 1600, 0}));
    ASSERT_EQ(side->parts.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(side->parts[k]->GetGameObject()->Name(), "Wall_" + std::to_string(k));
        EXPECT_EQ(side->parts[k]->GetGameObject()->Parent(), side->GetGameObject());
        EXPECT_FLOAT_EQ(side->parts[k]->GetGameObject()->LocalPosition().y, 3.0f * 1.3f * static_cast<float>(k));
        EXPECT_EQ(side->parts[k]->Renderer()->sortingOrder, 0);
    }
    // The index names the highest piece, which right after building is the last one made.
    EXPECT_EQ(side->topElementIndex, 1);
    EXPECT_EQ(side->screenHeight, 3.0f);
    // Two screens below the origin: pieces start one screen down.
    engine::Screen::SetSize(40, 100);
    auto* deep = Column(2.0f);
    deep->SwapSidesSprite({MakeSprite("w", 8, 50)});
    // The stack must reach 2 x 100 x 1.3 = 260 units; five pieces of 50 give 250, so a sixth is
    // added.
    EXPECT_EQ(deep->parts.size(), 6u);  // 260 / 50
    EXPECT_FLOAT_EQ(deep->parts[0]->GetGameObject()->LocalPosition().y, -100.0f);
}

TEST_F(CaveScrolling, LaterSwapsOnlyChangeSprites) {
    engine::Screen::SetSize(40, 100);
    auto* side = Column(2.0f);
    // Pieces of 30 need nine to reach 260, while pieces of 50 would need six. A swap that rebuilt
    // the column would therefore change the count as well as the positions.
    side->SwapSidesSprite({MakeSprite("a", 8, 30)});
    std::vector<engine::Vector3> before;
    for (auto& p : side->parts) before.push_back(p->GetGameObject()->LocalPosition());
    const int top = side->topElementIndex;
    side->SwapSidesSprite({MakeSprite("b", 8, 50)});
    ASSERT_EQ(side->parts.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(side->parts[k]->GetGameObject()->LocalPosition(), before[k]);
        EXPECT_EQ(side->parts[k]->Renderer()->sprite->name, "b");
        // The piece's recorded height follows the new sprite even though the spacing stays at the
        // old 30.
        EXPECT_EQ(side->parts[k]->SpriteHeight, 50.0f);
    }
    EXPECT_EQ(side->topElementIndex, top);
    // Counting the children as well catches pieces that were created but never entered in the
    // list.
    EXPECT_EQ(side->GetGameObject()->ChildCount(), before.size());
}

TEST_F(CaveScrolling, ALongFrameRecyclesOnePiece) {
    engine::Screen::SetSize(40, 100);
    auto* side = Column(2.0f);
    side->SwapSidesSprite({MakeSprite("a", 8, 40)});  // 260 / 40: 7 pieces from -100 to 140
    ASSERT_EQ(side->parts.size(), 7u);
    side->Inject(scaler, 10);
    Frames(1, 10.0);  // everything moves up 100: the top three pass 100
    const float lowest = -100.0f + 100.0f;
    // After the move the pieces stand 40 apart from 0 to 240. Piece 6, the highest, goes one
    // height below the lowest, to -40, and piece 5 becomes the top.
    EXPECT_FLOAT_EQ(side->parts[6]->GetGameObject()->LocalPosition().y, lowest - 40.0f);
    EXPECT_EQ(side->topElementIndex, 5);
    // Piece 5 was built at 100 and has just risen to 200. It stays there for now, because one
    // frame moves a single piece to the bottom.
    EXPECT_FLOAT_EQ(side->parts[5]->GetGameObject()->LocalPosition().y, 200.0f + 100.0f - 100.0f);
    // No time passes, so nothing scrolls, yet the next recycle still happens: piece 5 goes below
    // piece 6, from -40 to -80.
    Frames(1, 0.0);
    EXPECT_EQ(side->topElementIndex, 4);
    EXPECT_FLOAT_EQ(side->parts[5]->GetGameObject()->LocalPosition().y, lowest - 80.0f);
}

TEST_F(CaveScrolling, AColumnWithoutHeightBuildsNothing) {
    for (float origin : {0.0f, -1.0f}) {
        auto* side = Column(origin);
        side->SwapSidesSprite({MakeSprite("a", 8, 40)});
        EXPECT_TRUE(side->parts.empty());
        // Scrolling an empty column must do no harm either: there is no top piece to recycle, and
        // the frames must not create one.
        side->Inject(scaler, 10);
        Frames(2, 1.0);
        EXPECT_EQ(side->GetGameObject()->ChildCount(), 0u);
    }
    // A sprite without height would stack forever: one piece and no more.
    auto* side = Column(2.0f);
    side->SwapSidesSprite({nullptr});
    EXPECT_EQ(side->parts.size(), 1u);
}

}  // namespace
