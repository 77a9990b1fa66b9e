/*
 * Drives the infinite list controllers frame by frame and checks which rows are live, where they
 * lie and which views are reused. Apart from the horizontal and simple lists, a test calls Build
 * for a scroll view with one inactive row template, gives the list a shared adapter and calls
 * Initiate. Moving the content and ticking the engine then makes the list add and trim rows. The
 * adapter says which indices exist and makes, binds and unbinds the views, so its records can be
 * compared with the list's own live and pooled counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "foundation/ui/InfiniteList.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiFactory.h"

namespace {

using namespace Korvel::UI::Additional;
using engine::Vector2;

// Rows 0 to count - 1 exist; a negative count makes every index from 0 on valid, and a count of 0
// makes none valid. Reuse shows up as a row being bound without `created` going up.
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
        // Views are cloned from an inactive template, so binding has to switch them on. The name
        // is the row index, which lets a test read the sibling order from the names.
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
        // The tests that scroll past either end rely on the position falling back to the limit.
        view.scroll->movementType = ui::ScrollRect::MovementType::Clamped;
        ui::RectTransform* item = ui::CreateRect("item", root, {400, itemHeight});
        // With anchors and pivot at the top left corner, row 0 lies at y 0 and later rows at
        // negative y, e.g. row 2 of 80 high rows at -160.
        item->SetAnchors({0, 1}, {0, 1});
        item->SetPivot({0, 1});
        ui::AddImage(item);
        item->GetGameObject()->SetActive(false);
        list = view.scroll->GetGameObject()->AddComponent<VerticalInfiniteController>();
        list->prefabs.emplace_back(item->GetGameObject());
    }
    float C() const { return view.content->AnchoredPosition().y; }
    // Places the content directly and runs one frame, in which the list reacts. The offset may be
    // clamped, so read C() afterwards instead of assuming c.
    void ScrollTo(float c) {
        view.content->SetAnchoredPosition({0, c});
        engine.Tick(0.05);
    }
    std::vector<float> Positions() const {
        std::vector<float> out;
        for (auto* r : list->Items()) out.push_back(r->AnchoredPosition().y);
        return out;
    }
    // Declared first so that it exists before Build creates objects and is destroyed after the
    // members below. The list pointer stays null until Build has run.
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

// Three rows of 80 make 240, less than the 300 high viewport, so there is nowhere to scroll: an
// offset of 120 is back at 0 after one frame and no row is trimmed.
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
    // Initiate alone gives nine rows here, 0 to 8; this frame trims the ones too far below the
    // viewport and leaves seven.
    engine.Tick(0.05);
    const size_t atStart = list->LiveCount();
    size_t most = atStart;
    std::set<ui::RectTransform*> views;
    // Steps of a quarter row, so several frames pass between two row boundaries. The loop runs 200
    // beyond the last valid offset to cover the clamping at the end as well.
    for (float c = 0; c <= 2200; c += 25) {
        ScrollTo(c);
        most = std::max(most, list->LiveCount());
        for (auto* r : list->Items()) views.insert(r);
        // Live rows are consecutive and laid out one item apart.
        const auto pos = Positions();
        for (size_t i = 1; i < pos.size(); ++i) ASSERT_EQ(pos[i - 1] - pos[i], 100.0f);
        // No index may be skipped or held twice: rows 4 to 14, for example, need exactly eleven
        // live views.
        ASSERT_EQ(list->MaxIndex() - list->MinIndex() + 1, static_cast<int>(list->LiveCount()));
    }
    // The last row rests at the bottom edge: 23 rows of 100 in a 300 view.
    EXPECT_EQ(C(), 2000.0f);
    EXPECT_EQ(list->MaxIndex(), 22);
    // 3 visible rows, one viewport of spare rows beyond each edge and a partial row at each end.
    EXPECT_EQ(atStart, 7u);  // after the first scroll step trims what Initiate added
    // Three visible rows, three spare on either side and two partial ones make 11; the bound
    // leaves room for two more.
    EXPECT_LE(most, 13u);
    const int createdAtEnd = adapter->created;
    // Views are made for the peak number of live rows. Without pooling this count would grow with
    // the distance scrolled.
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
    // The view goes to the pool instead of being destroyed, so ForceAddNext is expected to give
    // back the same pointer.
    list->ForceReturnItem(last, list->MaxIndex());
    EXPECT_EQ(list->LiveCount(), live - 1);
    EXPECT_EQ(list->PooledCount(), 1u);
    // The pooled view serves the next row, and only that row.
    ASSERT_TRUE(list->ForceAddNext());
    EXPECT_EQ(list->Items().back(), last);
    const auto items = list->Items();
    // A view that was pooled but also stayed on the live list would now be there twice, and the
    // set would be smaller than the list.
    EXPECT_EQ(std::set<ui::RectTransform*>(items.begin(), items.end()).size(), items.size());
    EXPECT_EQ(list->PooledCount(), 0u);
    EXPECT_EQ(list->LiveCount(), live);
}

TEST_F(InfiniteListTest, ForceAddNextAddsOnePastTheEndAndStopsAtTheData) {
    Build(300, 100);
    list->SetAdapter(std::make_shared<CountingAdapter>(10));
    list->Initiate(0);
    // Rows 0 to 8 are live, so the first ForceAddNext adds row 9, the last that exists. The call
    // after that asks for row 10, which the adapter rejects.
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
    // With no valid index, a jump must leave the list empty too and not make a view for row 5.
    list->ToIndex(5, false);
    EXPECT_EQ(list->LiveCount(), 0u);

    int unloads = 0;
    // The requester is set outside the list and captures a local by reference, so it has to be
    // replaced before this test returns.
    SetUnloadRequester([&] { ++unloads; });
    auto second = std::make_shared<CountingAdapter>(50);
    list->SetAdapter(second);  // initiated: resets from the new adapter
    EXPECT_EQ(second->Controller(), list);
    // The list is refilled at once, without a frame in between, so this is the untrimmed count of
    // nine, as after Initiate.
    EXPECT_EQ(list->LiveCount(), 9u);
    EXPECT_EQ(unloads, 1);
    list->SetAdapter(second);  // the same adapter again: nothing
    EXPECT_EQ(unloads, 1);
    // These references turn false when their view is destroyed; plain pointers would dangle and
    // could not be tested.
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

    // The test's shared pointer keeps the adapter alive past this point, so a controller pointer
    // left in it would dangle.
    engine::Destroy(view.scroll->GetGameObject());
    engine.Tick(0.05);
    EXPECT_EQ(adapter->Controller(), nullptr);  // the adapter outlives the list
}

}  // namespace

namespace {

// Records every bind and unbind; rows of odd indices are of view type 1 when `types` is 2.
class RecordingAdapter : public CountingAdapter {
public:
    explicit RecordingAdapter(int n, int viewTypes = 1) : CountingAdapter(n), types(viewTypes) {}
    int types;
    std::map<engine::GameObject*, std::pair<int, int>> bound;  // view -> (index, type)
    std::vector<std::string> faults;
    // With one type the remainder is 0 for every row; with two, row 7 gives type 1 and row 8 type
    // 0.
    int GetTypeByIndex(int index) override { return index % types; }
    // One view type: the view is named after its row; more: it keeps its template's name.
    void BindItem(engine::GameObject* item, int index, int type) override {
        // The base renames the view to its index, which would overwrite the template name compared
        // below, so it is skipped when there are several types.
        if (types == 1) CountingAdapter::BindItem(item, index, type);
        item->SetActive(true);
        // A view still in the map has not been unbound since its last bind, which means it would
        // serve two rows at once.
        if (bound.count(item) != 0) faults.push_back("bound twice: " + std::to_string(index));
        if (types > 1 && item->Name() != "type" + std::to_string(type))
            faults.push_back("wrong view type for " + std::to_string(index));
        bound[item] = {index, type};
    }
    void UnbindItem(engine::GameObject* item, int index, int type) override {
        CountingAdapter::UnbindItem(item, index, type);
        auto it = bound.find(item);
        // The list must unbind with the pair it bound with: a view bound as row 4 and unbound as
        // row 5 is a fault, and so is one that was not bound.
        if (it == bound.end() || it->second != std::pair{index, type})
            faults.push_back("unbound as " + std::to_string(index));
        // Erased even after a mismatch, so that one wrong unbind does not cause a second fault at
        // the next bind.
        if (it != bound.end()) bound.erase(it);
    }
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override {
        auto* made = CountingAdapter::InstantiatePrefab(prefab);
        // The template's name on the clone lets BindItem tell which template a view came from,
        // whichever row it serves later.
        made->SetName(prefab->Name());
        return made;
    }
};

// Both ends are included; the result is empty when from is greater than to.
std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

TEST_F(InfiniteListTest, AReturnedMiddleRowLeavesTheOthersInOrderAndEachViewIsUnboundAsItWasBound) {
    Build(300, 100);
    auto adapter = std::make_shared<RecordingAdapter>(-1);
    list->SetAdapter(adapter);
    list->Initiate(0);
    ASSERT_EQ(list->ItemIndices(), Range(0, 8));
    ui::RectTransform* returned = list->Items()[2];
    // Taking out a middle row leaves a gap: row 2 is not refilled, and the next row added is 9,
    // one past the highest live index.
    list->ForceReturnItem(returned, 2);
    list->ForceReturnItem(returned, 2);  // no longer live: nothing
    std::vector<int> expected = {0, 1, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(list->ItemIndices(), expected);
    ASSERT_TRUE(list->ForceAddNext());
    expected.push_back(9);
    EXPECT_EQ(list->ItemIndices(), expected);
    EXPECT_EQ(list->Items().back(), returned);  // the pooled view serves row 9 only
    // The first return unbinds the view once; the repeated return must not do so again.
    EXPECT_EQ(adapter->unbound, 1);
    // Scrolling unloads rows off the start and the end under their own indices.
    for (float c = 0; c <= 1500; c += 50) ScrollTo(c);
    for (float c = 1500; c >= 0; c -= 50) ScrollTo(c);
    const auto indices = list->ItemIndices();
    EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
    EXPECT_EQ(std::set<int>(indices.begin(), indices.end()).size(), indices.size());
    EXPECT_EQ(adapter->faults, std::vector<std::string>{});
    // Bound and live views must match in number, so a view pooled without being unbound shows up
    // here.
    EXPECT_EQ(adapter->bound.size(), list->LiveCount());
}

TEST_F(InfiniteListTest, AResetToDataWithoutRowZeroDestroysEveryOldRow) {
    Build(300, 100);
    list->SetAdapter(std::make_shared<CountingAdapter>(50));
    list->Initiate(0);
    // Moves off the start, so that the reset also has to bring the content back to 0.
    ScrollTo(400);
    std::vector<engine::Ref<ui::RectTransform>> oldViews;
    for (auto* r : list->Items()) oldViews.emplace_back(r);
    ASSERT_FALSE(oldViews.empty());
    auto empty = std::make_shared<CountingAdapter>(0);
    list->SetAdapter(empty);
    engine.Tick(0.05);
    for (const auto& gone : oldViews) EXPECT_FALSE(gone);
    EXPECT_EQ(list->LiveCount(), 0u);
    EXPECT_EQ(C(), 0.0f);
    // The list stays initiated while it is empty, so an adapter with rows fills it without another
    // Initiate.
    list->SetAdapter(std::make_shared<CountingAdapter>(2));  // and then the data it has
    EXPECT_EQ(list->ItemIndices(), Range(0, 1));
    EXPECT_EQ(Positions(), (std::vector<float>{0, -100}));
}

TEST_F(InfiniteListTest, TwoViewTypesComeFromTheirOwnTemplatesAndPools) {
    Build(300, 100);
    ui::RectTransform* second = ui::CreateRect("type1", view.content, {400, 100});
    second->SetAnchors({0, 1}, {0, 1});
    second->SetPivot({0, 1});
    second->GetGameObject()->SetActive(false);
    // A row's type is the position of its template in prefabs, so the first must be called "type0"
    // to pass the adapter's name check.
    list->prefabs[0]->SetName("type0");
    list->prefabs.emplace_back(second->GetGameObject());
    auto adapter = std::make_shared<RecordingAdapter>(40, 2);
    list->SetAdapter(adapter);
    list->Initiate(0);
    for (float c = 0; c <= 2000; c += 50) ScrollTo(c);
    for (float c = 2000; c >= 0; c -= 50) ScrollTo(c);
    EXPECT_EQ(adapter->faults, std::vector<std::string>{});
    EXPECT_EQ(adapter->bound.size(), list->LiveCount());
    EXPECT_GE(list->PooledCount(), 2u);
}

TEST_F(InfiniteListTest, HorizontalAndSimpleListsGrowTheirWayWithTheirSiblingOrders) {
    ui::RectTransform* root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
    auto strip = ui::CreateScrollView("strip", root, {300, 100}, {300, 100});
    ui::RectTransform* item = ui::CreateRect("item", root, {100, 100});
    item->SetAnchors({0, 1}, {0, 1});
    item->SetPivot({0, 1});
    item->GetGameObject()->SetActive(false);
    auto* horizontal = strip.scroll->GetGameObject()->AddComponent<HorizontalInfiniteController>();
    horizontal->prefabs.emplace_back(item->GetGameObject());
    auto adapter = std::make_shared<RecordingAdapter>(-1);
    horizontal->SetAdapter(adapter);
    // Row 3 is placed at x 0 and the rows lie 100 apart, so a row's x is 100 * (index - 3): -300
    // for row 0 and 600 for row 9.
    horizontal->Initiate(3);
    EXPECT_TRUE(strip.scroll->horizontal);
    EXPECT_FALSE(strip.scroll->vertical);
    ASSERT_EQ(horizontal->ItemIndices(), Range(0, 9));  // rows before 3 fill the start
    std::vector<float> xs;
    std::vector<std::string> siblings;
    for (auto* r : horizontal->Items()) xs.push_back(r->AnchoredPosition().x);
    // The template sits under the canvas root, so the content's children are just the rows, which
    // the adapter names after their indices.
    for (auto* child : strip.content->GetGameObject()->Children()) siblings.push_back(child->Name());
    EXPECT_EQ(xs, (std::vector<float>{-300, -200, -100, 0, 100, 200, 300, 400, 500, 600}));  // growing right
    // Added at the end: last sibling; at the start: first sibling. So the siblings read in index order.
    EXPECT_EQ(siblings, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    // The simple variant: the content's children are its templates, 15 rows, and the reverse order.
    auto column = ui::CreateScrollView("column", root, {100, 300}, {100, 300});
    // These templates start out inside the content. After Initiate they count as prefabs and have
    // left the content, so the child names read below are rows alone.
    for (const char* name : {"a", "b"}) {
        auto* t = ui::CreateRect(name, column.content, {100, 100});
        t->SetAnchors({0, 1}, {0, 1});
        t->SetPivot({0, 1});
    }
    auto* simple = column.scroll->GetGameObject()->AddComponent<SimpleVerticalInfiniteController>();
    // The data ends at 14, so just one row fits after 13; the others are added before it, down to
    // 9.
    simple->Initiate(13);
    EXPECT_EQ(simple->ItemIndices(), Range(9, 14));  // nothing past 14
    std::vector<std::string> names;
    for (auto* child : column.content->GetGameObject()->Children()) names.push_back(child->Name());
    // Added at the end: first sibling; at the start: last sibling.
    EXPECT_EQ(names, (std::vector<std::string>{"14", "13", "12", "11", "10", "9"}));
    EXPECT_EQ(simple->adapter.prefabs.size(), 2u);
    EXPECT_NE(column.viewport->GetGameObject()->FindChild("a"), nullptr);
}

}  // namespace
