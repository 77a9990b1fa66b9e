/*
 * Sets screen safe areas and checks how elements turn them into offsets, positions, sizes, padding
 * and scale. A SafeAreaData component on a canvas publishes the area under a key in a shared
 * container, together with the scale of a selector on the same object. Elements find that data
 * through their dataKey and apply the insets when the engine ticks. The safe area, the data and an
 * element's key and sides therefore have to be set before the tick whose result is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/IScaleSelector.h"
#include "foundation/ui/SafeArea.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UiFactory.h"

namespace {

using namespace Korvel::Utils::View::SafeArea;
using engine::Rect;
using engine::Vector2;

// Reports whatever scale a test writes to the field, zero included. DetectScale does nothing, so
// that value is not overwritten.
class FixedScale : public engine::Component, public Korvel::Utils::Scaling::IScaleSelector {
public:
    float scale = 1;
    Korvel::Dodevirur::Scale GraphicScale() override { return Korvel::Dodevirur::Scale::x2; }
    float CurrentScale() override { return scale; }
    void DetectScale() override {}
};

class SafeAreaTest : public ::testing::Test {
protected:
    SafeAreaTest() {
        // The container outlives a single test, so entries left from an earlier one are removed
        // first.
        SafeAreaDataContainer::Clear();
        // Screen and canvas have the same size, so at scale 1 an inset in pixels is the same
        // length in canvas units.
        engine::Screen::SetSize(1080, 1920);
        canvasObject = ui::CreateCanvas("Canvas", {1080, 1920})->GetGameObject();
        root = canvasObject->GetComponent<ui::RectTransform>();
    }
    SafeAreaData* Publish(const std::string& key, float scale, float bottomFactor = 1) {
        auto* selector = canvasObject->AddComponent<FixedScale>();
        selector->scale = scale;
        auto* data = canvasObject->AddComponent<SafeAreaData>();
        data->SetKey(key);
        data->bottomSafeAreaFactor = bottomFactor;
        return data;
    }
    // A stretched rectangle with an element of type E keyed "core".
    template <class E>
    E* Element(int32_t sides = Top | Bottom | Left | Right) {
        ui::RectTransform* rt = ui::CreateRect("e", root);
        ui::Stretch(rt);
        auto* e = rt->GetGameObject()->AddComponent<E>();
        e->dataKey = "core";
        // The sides are assigned just where the type derives from SidedSafeAreaElement; for other
        // types the argument has no effect.
        if constexpr (std::is_base_of_v<SidedSafeAreaElement, E>) e->sides = sides;
        return e;
    }
    engine::Engine engine;
    engine::GameObject* canvasObject = nullptr;
    ui::RectTransform* root = nullptr;
};

TEST_F(SafeAreaTest, PublishedAreaIsSymmetricAndInsetsUseScaleAndBottomFactor) {
    engine::Screen::SetSafeArea({0, 90, 1000, 1920 - 90 - 60});
    SafeAreaData* data = Publish("core", 3, 0.5f);
    auto* e = Element<SafeAreaPos>();
    engine.Tick(0.05);
    // The left inset is 0 and the right one 1080 - 1000 = 80. The larger counts for both, so x
    // becomes 80 and the width 1080 - 160 = 920. Bottom 90 and top 60 stay different.
    EXPECT_EQ(data->Area(), (Rect{80, 90, 920, 1770}));
    EXPECT_FLOAT_EQ(e->BottomOffset(), 15);  // 90 px / 3 * 0.5
    EXPECT_FLOAT_EQ(e->TopOffset(), 20);     // 60 px / 3, no factor
    EXPECT_FLOAT_EQ(e->LeftOffset(), 80.0f / 3);
    EXPECT_FLOAT_EQ(e->RightOffset(), 80.0f / 3);
    SafeAreaData* found = nullptr;
    ASSERT_TRUE(SafeAreaDataContainer::TryGetData("core", found));
    EXPECT_EQ(found, data);
}

TEST_F(SafeAreaTest, ElementsApplyTheirSides) {
    engine::Screen::SetSafeArea({30, 60, 1080 - 30 - 45, 1920 - 60 - 90});  // L 30, R 45, B 60, T 90
    Publish("core", 1);
    auto* offset = Element<SafeAreaOffset>(Top | Bottom);
    auto* pos = Element<SafeAreaPos>(Top | Left);
    auto* size = Element<SafeAreaSize>(Right);
    // The layout group is added after its element and is still found, because the padding is
    // written on the tick.
    auto* group = Element<SafeAreaLayoutGroup>(Top | Bottom);
    group->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    engine.Tick(0.05);
    auto* r = offset->GetComponent<ui::RectTransform>();
    // y grows upwards: the bottom inset raises the lower edge by 60 and the top inset lowers the
    // upper edge by 90.
    EXPECT_EQ(r->OffsetMin(), (Vector2{0, 60}));
    EXPECT_EQ(r->OffsetMax(), (Vector2{0, -90}));  // left and right untouched
    EXPECT_EQ(pos->GetComponent<ui::RectTransform>()->AnchoredPosition(), (Vector2{45, -90}));  // L made symmetric
    EXPECT_EQ(size->GetComponent<ui::RectTransform>()->SizeDelta(), (Vector2{45, 0}));
    // Symmetric area: L = R = 45 from the data.
    const ui::RectOffset p = group->GetComponent<ui::VerticalLayoutGroup>()->padding;
    EXPECT_EQ(p.top, 90);
    EXPECT_EQ(p.bottom, 60);
    EXPECT_EQ(p.left, 0);
}

TEST_F(SafeAreaTest, TopAndBottomInsetsMoveAndGrowEachElementTheirOwnWay) {
    engine::Screen::SetSafeArea({45, 60, 1080 - 90, 1920 - 60 - 90});  // T 90, B 60
    Publish("core", 1);
    enum Value { LowerY, UpperY, PosY, SizeY, MinHeight };
    struct Case {
        const char* what;
        int32_t side;
        Value value;
        float expected;
    };
    // The plain kinds move inwards from the edge, the negative ones move outwards by the same
    // amount, and size and minimum height grow for either side, e.g. 100 + 90 = 190 for the top.
    const Case cases[] = {
        {"offset", Top, UpperY, -90},          {"offset", Bottom, LowerY, 60},
        {"negative offset", Top, UpperY, 90},  {"negative offset", Bottom, LowerY, -60},
        {"pos", Top, PosY, -90},               {"pos", Bottom, PosY, 60},
        {"negative pos", Top, PosY, 90},       {"negative pos", Bottom, PosY, -60},
        {"size", Top, SizeY, 90},              {"size", Bottom, SizeY, 60},
        {"layout element", Top, MinHeight, 190}, {"layout element", Bottom, MinHeight, 160},
    };
    // Holds one element per case in the same order, because the check below pairs them by index. A
    // new name in the table needs its own branch here, or later pairs shift.
    std::vector<SidedSafeAreaElement*> elements;
    for (const auto& c : cases) {
        const std::string what = c.what;
        if (what == "offset") elements.push_back(Element<SafeAreaOffset>(c.side));
        if (what == "negative offset") elements.push_back(Element<SafeAreaNegativeOffset>(c.side));
        if (what == "pos") elements.push_back(Element<SafeAreaPos>(c.side));
        if (what == "negative pos") elements.push_back(Element<SafeAreaNegativePos>(c.side));
        if (what == "size") elements.push_back(Element<SafeAreaSize>(c.side));
        if (what == "layout element") {
            // Built without Element because it needs a LayoutElement whose minimum height of 100
            // is there before the tick adds the inset.
            auto* layout = ui::CreateRect("l", root)->GetGameObject();
            layout->AddComponent<ui::LayoutElement>()->minHeight = 100;
            auto* element = layout->AddComponent<SafeAreaLayoutElementSize>();
            element->dataKey = "core";
            element->sides = c.side;
            elements.push_back(element);
        }
    }
    engine.Tick(0.05);
    for (size_t i = 0; i < elements.size(); ++i) {
        const Case& c = cases[i];
        auto* r = elements[i]->GetComponent<ui::RectTransform>();
        const float got = c.value == LowerY  ? r->OffsetMin().y
                          : c.value == UpperY ? r->OffsetMax().y
                          : c.value == PosY   ? r->AnchoredPosition().y
                          : c.value == SizeY  ? r->SizeDelta().y
                                              : elements[i]->GetComponent<ui::LayoutElement>()->minHeight;
        EXPECT_FLOAT_EQ(got, c.expected) << c.what << (c.side == Top ? " top" : " bottom");
    }
}

TEST_F(SafeAreaTest, LayoutGroupPaddingTruncatesTheInset) {
    engine::Screen::SetSafeArea({0, 0, 1080, 1920 - 147});  // 147 px / 10 = 14.7
    Publish("core", 10);
    auto* e = Element<SafeAreaLayoutGroup>(Top);
    auto* g = e->GetGameObject()->AddComponent<ui::HorizontalLayoutGroup>();
    g->padding.top = 3;
    engine.Tick(0.05);
    // The inset is added to the padding the group already has, and 14.7 is cut to 14 instead of
    // being rounded to 15.
    EXPECT_EQ(g->padding.top, 3 + 14);
}

TEST_F(SafeAreaTest, KeyChangeMovesTheRegistrationAndDestroyUnregisters) {
    SafeAreaData* data = Publish("core", 1);
    engine.Tick(0.05);
    // The registration moves at once, without a tick, so the old key must already be free in the
    // lookup below.
    data->SetKey("game");
    SafeAreaData* found = nullptr;
    EXPECT_FALSE(SafeAreaDataContainer::TryGetData("core", found));
    ASSERT_TRUE(SafeAreaDataContainer::TryGetData("game", found));
    EXPECT_EQ(found, data);
    engine::Destroy(data);
    engine.Tick(0.05);
    EXPECT_FALSE(SafeAreaDataContainer::TryGetData("game", found));
    // A failed lookup also clears its output; found still pointed to the data before that call.
    EXPECT_EQ(found, nullptr);

    // A replaced data object that goes away leaves its successor registered.
    engine::GameObject* other = ui::CreateCanvas("Other", {1080, 1920})->GetGameObject();
    auto* first = other->AddComponent<SafeAreaData>();
    first->SetKey("core");
    auto* second = canvasObject->AddComponent<SafeAreaData>();
    second->SetKey("core");
    engine.Tick(0.05);
    // By now second holds the key. Unregistering must look at the registered object and not just
    // at the key, or this would remove second's entry.
    engine::Destroy(first);
    engine.Tick(0.05);
    ASSERT_TRUE(SafeAreaDataContainer::TryGetData("core", found));
    EXPECT_EQ(found, second);
}

TEST_F(SafeAreaTest, KeyComponentWritesItsKeyAndRemovesItself) {
    ui::RectTransform* rt = ui::CreateRect("e", root);
    engine::GameObject* go = rt->GetGameObject();
    // Inactive while it is put together, so both components are present when the object wakes.
    go->SetActive(false);
    auto* e = go->AddComponent<SafeAreaPos>();
    go->AddComponent<Korvel::Utils::Components::SafeAreaGameKey>();
    go->SetActive(true);
    engine.Tick(0.05);
    EXPECT_EQ(e->dataKey, "game");
    EXPECT_EQ(go->GetComponent<Korvel::Utils::Components::SafeAreaKey>(), nullptr);
}

TEST_F(SafeAreaTest, NoDataFallsBackToTheRawAreaAtScaleOne) {
    engine::Screen::SetSafeArea({0, 40, 1000, 1880});
    auto* e = Element<SafeAreaPos>(Left | Right);
    engine.Tick(0.05);
    // Without data the area is not made symmetric: left stays 0 and right is 1080 - 1000 = 80.
    EXPECT_FLOAT_EQ(e->LeftOffset(), 0);
    EXPECT_FLOAT_EQ(e->RightOffset(), 80);
    // A left inset pushes right and a right inset pushes left, so x is 0 - 80 = -80. y stays 0
    // because neither top nor bottom is selected.
    EXPECT_EQ(e->GetComponent<ui::RectTransform>()->AnchoredPosition(), (Vector2{-80, 0}));
}

TEST_F(SafeAreaTest, BottomOffsetWithScaleKeepsTheFormerHeight) {
    engine::Screen::SetSafeArea({0, 100, 1080, 1820});
    Publish("core", 1);
    auto* e = Element<BottomSafeAreaOffsetWithScale>();
    auto* r = e->GetComponent<ui::RectTransform>();
    ui::Stretch(r, 0, 0, 920, 0);  // 1000 high, bottom at the canvas bottom
    // Scaling works about the pivot, so with the pivot at the bottom the raised lower edge stays
    // in place while the element shrinks.
    r->SetPivot({0.5f, 0});
    engine.Tick(0.05);
    // Bottom raised by 100; laid out at 1000 high and drawn at 0.9.
    EXPECT_NEAR(r->Height(), 1000, 1e-3);
    // 900 of the 1000 units remain above the inset, so the scale is 900 / 1000 = 0.9. The size is
    // divided by it: the height is 900 / 0.9 = 1000 again and the width 1080 / 0.9 = 1200, drawn
    // 1080 wide.
    EXPECT_NEAR(e->GetGameObject()->LocalScale().y, 0.9f, 1e-5);
    EXPECT_NEAR(r->Width(), 1080 / 0.9f, 1e-2);
    engine.Tick(0.05);
    // Scaling again on top of the first result would give 0.9 * 0.9 = 0.81.
    EXPECT_NEAR(e->GetGameObject()->LocalScale().y, 0.9f, 1e-5);  // once per application

    engine::Screen::SetSafeArea({0, 0, 1080, 1920});
    // Without a bottom inset there is nothing to make up for, so scale and size must stay as they
    // were.
    auto* none = Element<BottomSafeAreaOffsetWithScale>();
    engine.Tick(0.05);
    EXPECT_EQ(none->GetGameObject()->LocalScale(), engine::Vector3::One());
    EXPECT_EQ(none->GetComponent<ui::RectTransform>()->SizeDelta(), (Vector2{0, 0}));
}

TEST_F(SafeAreaTest, ZeroScaleOrZeroHeightLeavesTheLayoutAndWarns) {
    engine::Screen::SetSafeArea({0, 100, 1080, 1820});
    // Insets are divided by the scale, so 0 cannot be used; the element keeps its position and
    // logs a warning instead.
    Publish("core", 0);
    engine::LogCapture log;
    auto* pos = Element<SafeAreaPos>();
    engine.Tick(0.05);
    EXPECT_EQ(pos->GetComponent<ui::RectTransform>()->AnchoredPosition(), (Vector2{0, 0}));
    EXPECT_TRUE(log.Contains("scale factor is zero"));

    // Drops the data with scale 0. The key "none" then finds nothing, scale 1 applies and the
    // bottom inset is 100.
    SafeAreaDataContainer::Clear();
    log.Clear();
    // Height equal to the bottom inset (100 at scale 1): the formula would divide by zero.
    ui::RectTransform* rt = ui::CreateRect("short", root, {100, 100});
    auto* neg = rt->GetGameObject()->AddComponent<BottomSafeAreaNegativeOffsetWithScale>();
    neg->dataKey = "none";
    engine.Tick(0.05);
    // The lower left corner of a 100 by 100 rectangle centred on its anchor is at -50, -50, so
    // this shows that no offset was applied.
    EXPECT_EQ(rt->OffsetMin(), (Vector2{-50, -50}));
    EXPECT_TRUE(log.Contains("height equals the bottom inset"));
}

}  // namespace
