#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "foundation/ui/InfiniteList.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiFactory.h"

namespace {

using namespace Korvel::UI::Additional;
using engine::Vector2;

class CountingAdapter : public InfiniteAdapter {
public:
    explicit CountingAdapter(int n) : count(n) {}
    int count;  // -1: unbounded
    int created = 0;
    int unbound = 0;
    bool IsValidIndex(int i) override { return i >= 0 && (count < 0 || i < count); }
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override {
        ++created;
        return engine::Instantiate(prefab, nullptr);
    }
    void BindItem(engine::GameObject* item, int index, int) override {
        item->SetActive(true);
        item->SetName(std::to_string(index));
    }
    void UnbindItem(engine::GameObject*, int, int) override { ++unbound; }
};

class InfiniteListTest : public ::testing::Test {
protected:
    // A vertical list: viewport and content of `viewHeight`, items `itemHeight` high.
    void Build(float viewHeight, float itemHeight, float contentHeight = -1) {
        ui::RectTransform* root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
        view = ui::CreateScrollView("list", root, {400, viewHeight}, {400, contentHeight < 0 ? viewHeight : contentHeight});
        view.scroll->movementType = ui::ScrollRect::MovementType::Clamped;
        ui::RectTransform* item = ui::CreateRect("item", root, {400, itemHeight});
        item->SetAnchors({0, 1}, {0, 1});
        item->SetPivot({0, 1});
        ui::AddImage(item);
        item->GetGameObject()->SetActive(false);
        list = view.scroll->GetGameObject()->AddComponent<VerticalInfiniteController>();
        list->prefabs.emplace_back(item->GetGameObject());
    }
    float C() const { return view.content->AnchoredPosition().y; }
    void ScrollTo(float c) {
        view.content->SetAnchoredPosition({0, c});
        engine.Tick(0.05);
    }
    std::vector<float> Positions() const {
        std::vector<float> out;
        for (auto* r : list->Items()) out.push_back(r->AnchoredPosition().y);
        return out;
    }
    engine::Engine engine;
    ui::ScrollView view{};
    VerticalInfiniteController* list = nullptr;
};

TEST_F(InfiniteListTest, FillsTwoViewportLengthsOfUnboundedData) {
    Build(1000, 100);
    list->SetAdapter(std::make_shared<CountingAdapter>(-1));
    list->Initiate(0);
    EXPECT_EQ(list->LiveCount(), 23u);  // 0..22: adds while 100 * i - 100 <= 2000
    EXPECT_EQ(list->MinIndex(), 0);
    EXPECT_EQ(list->MaxIndex(), 22);
    EXPECT_EQ(Positions()[1], -100.0f);
}

TEST_F(InfiniteListTest, ShortDataRestsAtTheStart) {
    Build(300, 80);
    list->SetAdapter(std::make_shared<CountingAdapter>(3));
    list->Initiate(0);
    EXPECT_EQ(Positions(), (std::vector<float>{0, -80, -160}));
    ScrollTo(120);
    EXPECT_EQ(C(), 0.0f);
    EXPECT_EQ(list->LiveCount(), 3u);
}

TEST_F(InfiniteListTest, TwentyThreeRowsInAViewOfThreeReuseTheirViews) {
    Build(300, 100);
    auto adapter = std::make_shared<CountingAdapter>(23);
    list->SetAdapter(adapter);
    list->Initiate(0);
    engine.Tick(0.05);
    const size_t atStart = list->LiveCount();
    size_t most = atStart;
    std::set<ui::RectTransform*> views;
    for (float c = 0; c <= 2200; c += 25) {
        ScrollTo(c);
        most = std::max(most, list->LiveCount());
        for (auto* r : list->Items()) views.insert(r);
        // Live rows are consecutive and laid out one item apart.
        const auto pos = Positions();
        for (size_t i = 1; i < pos.size(); ++i) ASSERT_EQ(pos[i - 1] - pos[i], 100.0f);
        ASSERT_EQ(list->MaxIndex() - list->MinIndex() + 1, static_cast<int>(list->LiveCount()));
    }
    // The last row rests at the bottom edge: 23 rows of 100 in a 300 view.
    EXPECT_EQ(C(), 2000.0f);
    EXPECT_EQ(list->MaxIndex(), 22);
    // 3 visible rows, one viewport of spare rows beyond each edge and a partial row at each end.
    EXPECT_EQ(atStart, 7u);  // after the first scroll step trims what Initiate added
    EXPECT_LE(most, 13u);
    const int createdAtEnd = adapter->created;
    EXPECT_LE(createdAtEnd, static_cast<int>(most) + 2);
    for (float c = 2000; c >= -100; c -= 25) ScrollTo(c);
    EXPECT_EQ(C(), 0.0f);
    EXPECT_EQ(list->MinIndex(), 0);
    EXPECT_EQ(adapter->created, createdAtEnd);  // the way back only reuses pooled views
    EXPECT_EQ(list->LiveCount(), atStart);
}

TEST_F(InfiniteListTest, ForceReturnTakesTheViewOffTheLiveList) {
    Build(300, 100);
    auto adapter = std::make_shared<CountingAdapter>(-1);
    list->SetAdapter(adapter);
    list->Initiate(0);
    const size_t live = list->LiveCount();
    ui::RectTransform* last = list->Items().back();
    list->ForceReturnItem(last, list->MaxIndex());
    EXPECT_EQ(list->LiveCount(), live - 1);
    EXPECT_EQ(list->PooledCount(), 1u);
    // The pooled view serves the next row, and only that row.
    ASSERT_TRUE(list->ForceAddNext());
    EXPECT_EQ(list->Items().back(), last);
    const auto items = list->Items();
    EXPECT_EQ(std::set<ui::RectTransform*>(items.begin(), items.end()).size(), items.size());
    EXPECT_EQ(list->PooledCount(), 0u);
    EXPECT_EQ(list->LiveCount(), live);
}

TEST_F(InfiniteListTest, ForceAddNextAddsOnePastTheEndAndStopsAtTheData) {
    Build(300, 100);
    list->SetAdapter(std::make_shared<CountingAdapter>(10));
    list->Initiate(0);
    const int max = list->MaxIndex();
    EXPECT_TRUE(list->ForceAddNext());
    EXPECT_EQ(list->MaxIndex(), max + 1);
    while (list->MaxIndex() < 9) list->ForceAddNext();
    EXPECT_FALSE(list->ForceAddNext());
}

TEST_F(InfiniteListTest, InvalidStartAndAdapterChanges) {
    Build(300, 100);
    auto first = std::make_shared<CountingAdapter>(0);
    list->SetAdapter(first);
    list->Initiate(0);
    EXPECT_EQ(list->LiveCount(), 0u);
    list->ToIndex(5, false);
    EXPECT_EQ(list->LiveCount(), 0u);

    int unloads = 0;
    SetUnloadRequester([&] { ++unloads; });
    auto second = std::make_shared<CountingAdapter>(50);
    list->SetAdapter(second);  // initiated: resets from the new adapter
    EXPECT_EQ(second->Controller(), list);
    EXPECT_EQ(list->LiveCount(), 9u);
    EXPECT_EQ(unloads, 1);
    list->SetAdapter(second);  // the same adapter again: nothing
    EXPECT_EQ(unloads, 1);
    std::vector<engine::Ref<ui::RectTransform>> oldViews;
    for (auto* r : list->Items()) oldViews.emplace_back(r);
    auto third = std::make_shared<CountingAdapter>(50);
    list->SetAdapter(third);
    engine.Tick(0.05);
    for (const auto& gone : oldViews) EXPECT_FALSE(gone);
    EXPECT_EQ(second->unbound, 0);  // destroyed, not pooled
    EXPECT_EQ(unloads, 2);
    SetUnloadRequester({});
}

}  // namespace

namespace {

TEST_F(InfiniteListTest, AdapterForgetsItsControllerOnceTheListIsDestroyed) {
    Build(300, 100);
    auto adapter = std::make_shared<CountingAdapter>(5);
    list->SetAdapter(adapter);
    list->Initiate(0);
    EXPECT_EQ(adapter->Controller(), list);

    engine::Destroy(view.scroll->GetGameObject());
    engine.Tick(0.05);
    EXPECT_EQ(adapter->Controller(), nullptr);  // the adapter outlives the list
}

}  // namespace
