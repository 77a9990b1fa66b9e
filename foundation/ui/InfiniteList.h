#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"

namespace Korvel::UI::Additional {

class BaseInfiniteController;

// What the list asks of the screen: which indices exist, their view types, how to make and fill
// a view. The list never knows the data.
class InfiniteAdapter {
public:
    virtual ~InfiniteAdapter() = default;
    BaseInfiniteController* Controller() const;
    void SetController(BaseInfiniteController* c);

    virtual int GetTypeByIndex(int /*index*/) { return 0; }
    virtual void BindItem(engine::GameObject* /*item*/, int /*index*/, int /*type*/) {}
    virtual void UnbindItem(engine::GameObject* /*item*/, int /*index*/, int /*type*/) {}
    virtual bool IsValidIndex(int index) = 0;
    virtual engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) = 0;
    // Re-parents the item keeping its place on screen (nothing when already there).
    virtual void SetupParent(ui::RectTransform* item, ui::RectTransform* parent);

private:
    engine::Ref<BaseInfiniteController> controller_;
};

// Where the list posts its one request to release unused assets after a reset. The resource
// unloading gate (foundation/assets) installs itself here; tests may put their own.
using UnloadRequester = std::function<void()>;
void SetUnloadRequester(UnloadRequester requester);

// The recycling algorithm: keeps only the item views near the viewport alive.
class BaseInfiniteController : public engine::Component {
public:
    bool initOnStart = false;
    float reactSizeValue = 2.0f;
    float startOverscroll = 0.0f;

    bool Initiated() const { return initiated_; }
    ui::ScrollRect* Scroll() const { return scroll_.Get(); }
    int MinIndex() const { return minIndex_; }
    int MaxIndex() const { return maxIndex_; }
    float ScrollPos() const { return scrollPos_; }
    // The live item views, first to last.
    std::vector<ui::RectTransform*> Items() const;
    size_t LiveCount() const { return items_.size(); }

    void Initiate(int index);
    void ToIndex(int index, bool init);
    void Invalidate() { OnScroll(); }
    void ToTop() { ToIndex(0, false); }
    // Takes one live view off the list and hands it back to its pool, unbound under the index it
    // was bound with; the other rows keep theirs. A view that is not live is left alone.
    void ForceReturnItem(ui::RectTransform* item, int index);
    // The data index each live view was bound with, first to last.
    std::vector<int> ItemIndices() const;
    bool ForceAddNext() { return TryAddToEnd(true); }

    virtual int VectorMainIndex() const = 0;
    virtual int VectorSecondaryIndex() const = 0;
    virtual bool InNormalDirection() const = 0;
    virtual float Sign() const = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    virtual void Reset() {}
    virtual void InternalInitiate() = 0;
    virtual ui::RectTransform* GetItemByIndex(int index) = 0;
    virtual void UnloadItem(ui::RectTransform* item, int index) = 0;
    virtual void SetupParent(ui::RectTransform* item, ui::RectTransform* parent) = 0;
    virtual bool IsValidIndex(int index) = 0;
    virtual float ActualSize(const ui::RectTransform* rect) const = 0;
    virtual void LayoutItemGroup(ui::LayoutGroup* group) = 0;
    virtual void OnItemAddedToStart(ui::RectTransform* /*item*/) {}
    virtual void OnItemAddedToEnd(ui::RectTransform* /*item*/) {}

    void UnloadAll();
    // Unloads every live view and rests the content at its start, leaving the list empty.
    void Clear();
    ui::RectTransform* Content() const;

private:
    void OnScroll();
    float C() const;
    void SetC(float value);
    float P(const ui::RectTransform* r) const;
    float ViewSize() const;
    float ContentSize() const;
    void Prepare(ui::RectTransform* item);
    bool CanAddToEnd(bool force);
    bool CanAddToStart();
    bool CanRemoveAtEnd();
    bool CanRemoveAtStart();
    bool TryAddToEnd(bool force);
    bool TryAddToStart();
    void TryRemoveAtEnd();
    void TryRemoveAtStart();
    void CheckForStoppingAtStart();
    void CheckForStoppingAtEnd();
    ui::RectTransform* First() const { return items_.empty() ? nullptr : items_.front().view.Get(); }
    ui::RectTransform* Last() const { return items_.empty() ? nullptr : items_.back().view.Get(); }

    // A live view and the data index it was bound with.
    struct Row {
        engine::Ref<ui::RectTransform> view;
        int index = 0;
    };

    engine::Ref<ui::ScrollRect> scroll_;
    ui::Event<engine::Vector2>::Token scrollToken_ = 0;
    std::deque<Row> items_;
    int minIndex_ = 0;
    int maxIndex_ = 0;
    float scrollPos_ = 0;
    bool initiated_ = false;
};

class BaseHorizontalInfiniteController : public BaseInfiniteController {
public:
    int VectorMainIndex() const override { return 0; }
    int VectorSecondaryIndex() const override { return 1; }
    bool InNormalDirection() const override { return true; }

protected:
    void InternalInitiate() override;
    float ActualSize(const ui::RectTransform* rect) const override { return rect ? rect->Width() : 0; }
    void LayoutItemGroup(ui::LayoutGroup* group) override {
        group->CalculateLayoutInputHorizontal();
        group->SetLayoutHorizontal();
    }
};

class BaseVerticalInfiniteController : public BaseInfiniteController {
public:
    int VectorMainIndex() const override { return 1; }
    int VectorSecondaryIndex() const override { return 0; }
    bool InNormalDirection() const override { return false; }
    float Sign() const override { return -1.0f; }

protected:
    void InternalInitiate() override;
    float ActualSize(const ui::RectTransform* rect) const override { return rect ? rect->Height() : 0; }
    void LayoutItemGroup(ui::LayoutGroup* group) override {
        group->CalculateLayoutInputVertical();
        group->SetLayoutVertical();
    }
};

// Templates per view type, pools per type and an adapter.
template <class AxisBase, bool AddedAtStartFirst>
class PooledInfiniteController : public AxisBase {
public:
    std::vector<engine::Ref<engine::GameObject>> prefabs;

    const std::shared_ptr<InfiniteAdapter>& Adapter() const { return adapter_; }
    void SetAdapter(std::shared_ptr<InfiniteAdapter> adapter);
    size_t PooledCount() const;
    void Reset() override;

protected:
    void InternalInitiate() override;
    ui::RectTransform* GetItemByIndex(int index) override;
    void UnloadItem(ui::RectTransform* item, int index) override;
    void SetupParent(ui::RectTransform* item, ui::RectTransform* parent) override {
        if (adapter_) adapter_->SetupParent(item, parent);
    }
    bool IsValidIndex(int index) override { return adapter_ && adapter_->IsValidIndex(index); }
    void OnItemAddedToStart(ui::RectTransform* item) override;
    void OnItemAddedToEnd(ui::RectTransform* item) override;

private:
    void SetupAdapter();
    std::shared_ptr<InfiniteAdapter> adapter_;
    std::vector<std::deque<engine::Ref<ui::RectTransform>>> pools_;
    bool poolsMade_ = false;
    bool onReset_ = false;
};

class HorizontalInfiniteController : public PooledInfiniteController<BaseHorizontalInfiniteController, true> {
public:
    float Sign() const override { return 1.0f; }
};
class VerticalInfiniteController : public PooledInfiniteController<BaseVerticalInfiniteController, false> {};

// Self-contained variants: the content's children are the templates; 15 items.
class SimpleAdapter {
public:
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    void Initiate(ui::RectTransform* viewport, ui::RectTransform* content);
};

template <class AxisBase>
class SimpleInfiniteController : public AxisBase {
public:
    SimpleAdapter adapter;

protected:
    void InternalInitiate() override;
    ui::RectTransform* GetItemByIndex(int index) override;
    void UnloadItem(ui::RectTransform* item, int index) override;
    void SetupParent(ui::RectTransform* item, ui::RectTransform* parent) override;
    bool IsValidIndex(int index) override { return index >= 0 && index <= 14; }
    void OnItemAddedToStart(ui::RectTransform* item) override { item->GetGameObject()->SetAsLastSibling(); }
    void OnItemAddedToEnd(ui::RectTransform* item) override { item->GetGameObject()->SetAsFirstSibling(); }
};

class SimpleHorizontalInfiniteController : public SimpleInfiniteController<BaseHorizontalInfiniteController> {
public:
    float Sign() const override { return 1.0f; }
};
class SimpleVerticalInfiniteController : public SimpleInfiniteController<BaseVerticalInfiniteController> {};

}  // namespace Korvel::UI::Additional
