/*
 * Shows a long list through a moving window of live rows, kept in items_ in index order and
 * bounded by minIndex_ and maxIndex_. Each scroll event reaches OnScroll, which adds rows on the
 * side being revealed, unloads those far off the other side and holds the content at the ends of
 * the data. Derived kinds supply views in GetItemByIndex and take them back in UnloadItem: the
 * pooled kind reuses them by type through an adapter, the simple kind copies templates and
 * destroys the copies. Scrolling has no effect until Initiate has run.
 */
#include "foundation/ui/InfiniteList.h"

#include <string>

#include "platform/engine/GameObject.h"

namespace Korvel::UI::Additional {

using engine::Vector2;

namespace {
// A function-local static is built on first use, so a requester can be set even during another
// file's static initialization.
UnloadRequester& Requester() {
    static UnloadRequester requester;
    return requester;
}
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Put(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
}  // namespace

void SetUnloadRequester(UnloadRequester requester) { Requester() = std::move(requester); }

BaseInfiniteController* InfiniteAdapter::Controller() const { return controller_.Get(); }

void InfiniteAdapter::SetController(BaseInfiniteController* c) { controller_ = c; }

void InfiniteAdapter::SetupParent(ui::RectTransform* item, ui::RectTransform* parent) {
    if (item == nullptr || parent == nullptr) return;
    engine::GameObject* go = item->GetGameObject();
    if (go->Parent() == parent->GetGameObject()) return;
    // The world position is read before the move and restored after it, so the item stays where it
    // was under its new parent.
    const Vector2 world = item->WorldPosition();
    go->SetParent(parent->GetGameObject(), false);
    item->SetWorldPosition(world);
}

// ---- BaseInfiniteController ----

std::vector<ui::RectTransform*> BaseInfiniteController::Items() const {
    std::vector<ui::RectTransform*> out;
    for (const auto& row : items_)
        if (row.view) out.push_back(row.view.Get());
    return out;
}

// Applies the same test as Items, so entry i of both lists belongs to the same row.
std::vector<int> BaseInfiniteController::ItemIndices() const {
    std::vector<int> out;
    for (const auto& row : items_)
        if (row.view) out.push_back(row.index);
    return out;
}

ui::RectTransform* BaseInfiniteController::Content() const {
    ui::ScrollRect* s = scroll_.Get();
    return s ? s->Content() : nullptr;
}

void BaseInfiniteController::Awake() {
    scroll_ = GetComponent<ui::ScrollRect>();
    if (ui::ScrollRect* s = scroll_.Get()) {
        // The listener holds a Ref rather than a raw `this`, so an event that comes after the
        // controller is gone does nothing.
        engine::Ref<BaseInfiniteController> self(this);
        scrollToken_ = s->onValueChanged.AddListener([self](Vector2) {
            if (self) self->OnScroll();
        });
    }
}

void BaseInfiniteController::Start() {
    if (initOnStart) Initiate(0);
}

void BaseInfiniteController::OnDestroy() {
    if (ui::ScrollRect* s = scroll_.Get()) s->onValueChanged.RemoveListener(scrollToken_);
}

float BaseInfiniteController::C() const {
    ui::RectTransform* c = Content();
    return c ? Get(c->AnchoredPosition(), VectorMainIndex()) : 0.0f;
}

void BaseInfiniteController::SetC(float value) {
    ui::RectTransform* c = Content();
    if (c == nullptr) return;
    Vector2 p = c->AnchoredPosition();
    Put(p, VectorMainIndex(), value);
    c->SetAnchoredPosition(p);
}

float BaseInfiniteController::P(const ui::RectTransform* r) const {
    return r ? Get(r->AnchoredPosition(), VectorMainIndex()) : 0.0f;
}

float BaseInfiniteController::ViewSize() const {
    ui::ScrollRect* s = scroll_.Get();
    return s ? ActualSize(s->Viewport()) : 0.0f;
}

float BaseInfiniteController::ContentSize() const { return ActualSize(Content()); }

void BaseInfiniteController::Initiate(int index) {
    if (initiated_) return;
    // Free movement leaves the ends to CheckForStoppingAtStart and CheckForStoppingAtEnd, which
    // know where the data stops.
    if (ui::ScrollRect* s = scroll_.Get()) s->movementType = ui::ScrollRect::MovementType::Unrestricted;
    // Must come before ToIndex, because derived kinds prepare their pools or templates here.
    InternalInitiate();
    ToIndex(index, true);
    // Set last, so scroll events raised while the first rows are built are ignored by OnScroll.
    initiated_ = true;
}

void BaseInfiniteController::UnloadAll() {
    // The live list is emptied before the first unload, so code called from UnloadItem sees no
    // half-cleared window.
    auto live = std::move(items_);
    items_.clear();
    for (auto& row : live)
        if (ui::RectTransform* item = row.view.Get()) UnloadItem(item, row.index);
}

void BaseInfiniteController::Clear() {
    UnloadAll();
    // The empty window 0 to -1 makes row 0 the next one added at the end.
    minIndex_ = 0;
    maxIndex_ = -1;
    if (ui::ScrollRect* s = scroll_.Get()) s->StopMovement();
    SetC(0);
}

void BaseInfiniteController::ToIndex(int index, bool init) {
    if (!IsValidIndex(index)) return;
    // `init` is for callers whose list is already empty; otherwise the old rows are unloaded and
    // the content goes back to 0.
    if (!init) Clear();
    // An empty window just before `index`: for 5 the bounds are 5 and 4, so the first row added at
    // the end is 5 and the first at the start is 4.
    minIndex_ = index;
    maxIndex_ = index - 1;
    TryAddToEnd(false);
    TryAddToStart();
    scrollPos_ = 0;
    if (maxIndex_ < minIndex_) maxIndex_ = minIndex_;
}

void BaseInfiniteController::ForceReturnItem(ui::RectTransform* item, int /*index*/) {
    if (item == nullptr) return;
    // The view leaves the live list too, so it can never serve two rows; the rows around it keep
    // their indices, and the ends follow the first and last live rows.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].view.Get() != item) continue;
        const int bound = items_[i].index;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        if (items_.empty()) {
            // With the only row, 7, returned, the bounds become 8 and 7: the end continues with 8
            // and the start with 7.
            minIndex_ = bound + 1;
            maxIndex_ = bound;
        } else {
            minIndex_ = items_.front().index;
            maxIndex_ = items_.back().index;
        }
        UnloadItem(item, bound);
        return;
    }
}

void BaseInfiniteController::Prepare(ui::RectTransform* item) {
    SetupParent(item, Content());
    engine::GameObject* go = item->GetGameObject();
    const engine::Vector3 s = go->LocalScale();
    if (!(s == engine::Vector3::One())) go->SetLocalScale(engine::Vector3::One());
    if (!go->ActiveSelf()) go->SetActive(true);
    // The callers use the row's size to place it and its neighbours, so a layout group is laid out
    // now.
    if (auto* group = go->GetComponent<ui::LayoutGroup>()) {
        ui::LayoutRebuilder::ForceRebuildLayoutImmediate(item);
        LayoutItemGroup(group);
    }
}

// `force` skips the distance test but not the index test, so CanAddToEnd(true) asks just whether
// the data has a next row.
bool BaseInfiniteController::CanAddToEnd(bool force) {
    if (!IsValidIndex(maxIndex_ + 1)) return false;
    if (force) return true;
    ui::RectTransform* last = Last();
    const float edge = last ? P(last) + ActualSize(last) : 0.0f;
    return Sign() * (C() + edge) <= reactSizeValue * ViewSize();
}

bool BaseInfiniteController::CanAddToStart() {
    if (!IsValidIndex(minIndex_ - 1)) return false;
    ui::RectTransform* first = First();
    const float v = ViewSize();
    // With a view of 400 and a reactSizeValue of 1.5 the limit is 400 - 600 = -200: rows are added
    // until the first one begins more than 200 before the view.
    return Sign() * (C() + (first ? P(first) : 0.0f)) >= v - reactSizeValue * v;
}

bool BaseInfiniteController::CanRemoveAtEnd() {
    ui::RectTransform* last = Last();
    // With the same numbers the limit is 600, so a last row is dropped once it begins more than
    // 200 past the view's far edge.
    return last && Sign() * (C() + P(last)) > reactSizeValue * ViewSize();
}

bool BaseInfiniteController::CanRemoveAtStart() {
    ui::RectTransform* first = First();
    const float v = ViewSize();
    // A row just added at the start ends where the former first row begins, which is not below
    // this limit, so it is not removed again at once.
    return first && Sign() * (C() + P(first) + Sign() * ActualSize(first)) < v - reactSizeValue * v;
}

bool BaseInfiniteController::TryAddToEnd(bool force) {
    if (!CanAddToEnd(force)) return false;
    const int main = VectorMainIndex(), other = VectorSecondaryIndex();
    // `force` covers only the first row; the loop continues by distance.
    do {
        ++maxIndex_;
        ui::RectTransform* item = GetItemByIndex(maxIndex_);
        if (item == nullptr) {
            // The index is taken back when no view comes. The result is still true, so OnScroll
            // does not take this for the end of the data and stop there.
            --maxIndex_;
            return true;
        }
        Prepare(item);
        Vector2 pos;
        if (ui::RectTransform* last = Last()) {
            // With the last row at 300 and 100 long, the next goes to 400 when Sign() is 1; at
            // -300 with Sign() -1 it goes to -400.
            Put(pos, main, P(last) + Sign() * ActualSize(last));
            Put(pos, other, Get(last->AnchoredPosition(), other));
        } else {
            Put(pos, main, C());
            Put(pos, other, 0);
        }
        item->SetAnchoredPosition(pos);
        OnItemAddedToEnd(item);
        items_.push_back({item, maxIndex_});
    } while (CanAddToEnd(false));
    return true;
}

bool BaseInfiniteController::TryAddToStart() {
    if (!CanAddToStart()) return false;
    const int main = VectorMainIndex(), other = VectorSecondaryIndex();
    do {
        --minIndex_;
        ui::RectTransform* item = GetItemByIndex(minIndex_);
        if (item == nullptr) {
            ++minIndex_;
            return true;
        }
        // Has to precede the placing below, which uses this row's own size, and a layout rebuild
        // may change it.
        Prepare(item);
        Vector2 pos;
        if (ui::RectTransform* first = First()) {
            // Rows before the first get positions on the other side of it: with the first at 0, a
            // size of 80 and Sign() 1, the new row goes to -80. Existing rows are not moved.
            Put(pos, main, P(first) - Sign() * ActualSize(item));
            Put(pos, other, Get(first->AnchoredPosition(), other));
        } else {
            Put(pos, main, C() - ActualSize(item));
            Put(pos, other, 0);
        }
        item->SetAnchoredPosition(pos);
        OnItemAddedToStart(item);
        items_.push_front({item, minIndex_});
    } while (CanAddToStart());
    return true;
}

void BaseInfiniteController::TryRemoveAtEnd() {
    while (CanRemoveAtEnd()) {
        Row row = items_.back();
        items_.pop_back();
        // When the last live row, 7, goes, the bounds become 7 and 6, so scrolling back to it at
        // the end binds 7 again.
        maxIndex_ = items_.empty() ? row.index - 1 : items_.back().index;
        if (items_.empty()) minIndex_ = row.index;
        if (ui::RectTransform* r = row.view.Get()) UnloadItem(r, row.index);
    }
}

void BaseInfiniteController::TryRemoveAtStart() {
    while (CanRemoveAtStart()) {
        Row row = items_.front();
        items_.pop_front();
        // The mirror case: after the only row, 7, goes, the bounds are 8 and 7, so the start binds
        // 7 again and the end continues with 8.
        minIndex_ = items_.empty() ? row.index + 1 : items_.front().index;
        if (items_.empty()) maxIndex_ = row.index;
        if (ui::RectTransform* r = row.view.Get()) UnloadItem(r, row.index);
    }
}

void BaseInfiniteController::CheckForStoppingAtStart() {
    ui::RectTransform* first = First();
    if (first == nullptr) return;
    const float c = C();
    // `d` is how far the first row has passed its allowed place. With Sign() 1, startOverscroll
    // 20, the row at 0 and the content at 50, it is 30, and the content goes back to 20.
    const float d = c + P(first) - Sign() * startOverscroll;
    if (Sign() * d > 0) {
        if (ui::ScrollRect* s = scroll_.Get()) s->StopMovement();
        SetC(c - d);
    }
}

void BaseInfiniteController::CheckForStoppingAtEnd() {
    ui::RectTransform* last = Last();
    if (last == nullptr) return;
    const float c = C();
    // Here the last row's far edge is held to the content's size. With Sign() 1, a row at 900 of
    // size 100, a content size of 400 and the content at -650, `d` is -50 and the content returns
    // to -600.
    const float d = c + P(last) + Sign() * ActualSize(last) - Sign() * ContentSize();
    if (Sign() * d < 0) {
        if (ui::ScrollRect* s = scroll_.Get()) s->StopMovement();
        SetC(c - d);
    }
}

void BaseInfiniteController::OnScroll() {
    if (!initiated_) return;
    ui::RectTransform* last = Last();
    // The data has no further row and the last one ends inside the content, for example at 300 of
    // 400: the list is too short to scroll and is pinned at 0.
    if (!CanAddToEnd(true) && (last == nullptr || Sign() * P(last) + ActualSize(last) < ContentSize())) {
        if (ui::ScrollRect* s = scroll_.Get()) s->StopMovement();
        SetC(0);
        return;
    }
    const float c = C();
    // An unchanged position counts as toward the start on vertical lists, toward the end on
    // horizontal ones.
    const bool towardStart = c == scrollPos_ ? !InNormalDirection() : InNormalDirection() == (scrollPos_ < c);
    if (towardStart) {
        // Adding comes before the stop, since a new first row moves the edge that the stop would
        // hold the content to.
        if (!TryAddToStart()) CheckForStoppingAtStart();
        TryRemoveAtEnd();
        if (!CanAddToEnd(false)) CheckForStoppingAtEnd();
    } else {
        if (!TryAddToEnd(false)) CheckForStoppingAtEnd();
        TryRemoveAtStart();
        if (!CanAddToStart()) CheckForStoppingAtStart();
    }
    // Read again because the stops may have moved the content; the next event's direction is
    // judged from this settled position.
    scrollPos_ = C();
}

void BaseHorizontalInfiniteController::InternalInitiate() {
    if (ui::ScrollRect* s = Scroll()) {
        s->horizontal = true;
        s->vertical = false;
    }
}

void BaseVerticalInfiniteController::InternalInitiate() {
    if (ui::ScrollRect* s = Scroll()) {
        s->horizontal = false;
        s->vertical = true;
    }
}

// ---- PooledInfiniteController ----

template <class A, bool F>
void PooledInfiniteController<A, F>::SetAdapter(std::shared_ptr<InfiniteAdapter> adapter) {
    // Setting the same adapter again rebuilds nothing. Before Initiate the adapter is just stored,
    // and InternalInitiate attaches it later.
    if (adapter == adapter_) return;
    adapter_ = std::move(adapter);
    if (this->Initiated()) Reset();
}

template <class A, bool F>
size_t PooledInfiniteController<A, F>::PooledCount() const {
    size_t n = 0;
    for (const auto& pool : pools_)
        for (const auto& r : pool) n += r ? 1 : 0;
    return n;
}

template <class A, bool F>
void PooledInfiniteController<A, F>::SetupAdapter() {
    // From the second call on, the waiting views are destroyed, so nothing made before a reset is
    // used after it.
    if (poolsMade_) {
        for (auto& pool : pools_) {
            for (auto& r : pool)
                if (ui::RectTransform* item = r.Get()) engine::Destroy(item->GetGameObject());
            pool.clear();
        }
    } else {
        pools_.assign(prefabs.size(), {});
        poolsMade_ = true;
    }
    if (adapter_) adapter_->SetController(this);
}

template <class A, bool F>
void PooledInfiniteController<A, F>::InternalInitiate() {
    A::InternalInitiate();
    SetupAdapter();
}

template <class A, bool F>
void PooledInfiniteController<A, F>::Reset() {
    SetupAdapter();
    // While this is set, UnloadItem destroys views instead of pooling them, and does not ask the
    // adapter about old indices that the new data may lack.
    onReset_ = true;
    // Every live view goes, also when the new data has no row 0 to rebuild from.
    this->Clear();
    // Clear has just run, so `init` is true to avoid a second one.
    this->ToIndex(0, true);
    onReset_ = false;
    if (Requester()) Requester()();
}

template <class A, bool F>
ui::RectTransform* PooledInfiniteController<A, F>::GetItemByIndex(int index) {
    if (!adapter_) return nullptr;
    const int type = adapter_->GetTypeByIndex(index);
    if (type < 0) return nullptr;
    const size_t t = static_cast<size_t>(type);
    // The pools grow before the reference below is taken, as a resize would invalidate it.
    if (pools_.size() <= t) pools_.resize(t + 1);
    ui::RectTransform* view = nullptr;
    auto& pool = pools_[t];
    // Pooled views that were destroyed meanwhile are discarded until a live one turns up.
    while (!pool.empty() && view == nullptr) {
        view = pool.front().Get();
        pool.pop_front();
    }
    if (view == nullptr) {
        if (t >= prefabs.size() || !prefabs[t]) return nullptr;  // a type without a template
        engine::GameObject* made = adapter_->InstantiatePrefab(prefabs[t].Get());
        view = made ? made->GetComponent<ui::RectTransform>() : nullptr;
        if (view == nullptr) return nullptr;
    }
    // New and reused views are both bound here, before the caller runs Prepare, so the layout is
    // measured with the row's contents in place.
    adapter_->BindItem(view->GetGameObject(), index, type);
    return view;
}

template <class A, bool F>
void PooledInfiniteController<A, F>::UnloadItem(ui::RectTransform* item, int index) {
    if (item == nullptr) return;
    if (onReset_ || !adapter_) {
        engine::Destroy(item->GetGameObject());
        return;
    }
    // The type is asked for again, not remembered from binding, so an index must keep its type
    // while its row is live, or the view lands in another type's pool.
    const int type = adapter_->GetTypeByIndex(index);
    adapter_->UnbindItem(item->GetGameObject(), index, type);
    const size_t t = type < 0 ? 0 : static_cast<size_t>(type);
    if (pools_.size() <= t) pools_.resize(t + 1);
    for (const auto& r : pools_[t])
        if (r.Get() == item) return;  // already pooled
    pools_[t].emplace_back(item);
}

template <class A, bool F>
void PooledInfiniteController<A, F>::OnItemAddedToStart(ui::RectTransform* item) {
    // With F true the siblings follow the row order; with F false they run in reverse, the row
    // nearest the start being the last sibling.
    if (F) item->GetGameObject()->SetAsFirstSibling();
    else item->GetGameObject()->SetAsLastSibling();
}

template <class A, bool F>
void PooledInfiniteController<A, F>::OnItemAddedToEnd(ui::RectTransform* item) {
    if (F) item->GetGameObject()->SetAsLastSibling();
    else item->GetGameObject()->SetAsFirstSibling();
}

// The template bodies are in this file, so the kinds used elsewhere are instantiated here:
// horizontal with siblings in row order, vertical with them reversed.
template class PooledInfiniteController<BaseHorizontalInfiniteController, true>;
template class PooledInfiniteController<BaseVerticalInfiniteController, false>;

// ---- Simple variants ----

void SimpleAdapter::Initiate(ui::RectTransform* viewport, ui::RectTransform* content) {
    if (viewport == nullptr || content == nullptr) return;
    // The children are gathered into a list first, because moving each one changes the content's
    // own children.
    std::vector<engine::GameObject*> children = content->GetGameObject()->Children();
    for (engine::GameObject* child : children) {
        child->SetParent(viewport->GetGameObject(), true);
        // The templates wait inactive under the viewport, leaving the content free for rows.
        child->SetActive(false);
        prefabs.emplace_back(child);
    }
}

template <class A>
void SimpleInfiniteController<A>::InternalInitiate() {
    A::InternalInitiate();
    ui::ScrollRect* s = this->Scroll();
    // Runs before the first rows are built, as GetItemByIndex gives none without templates.
    if (s) adapter.Initiate(s->Viewport(), s->Content());
}

template <class A>
ui::RectTransform* SimpleInfiniteController<A>::GetItemByIndex(int index) {
    if (adapter.prefabs.empty()) return nullptr;
    const size_t n = adapter.prefabs.size();
    // Templates repeat in turn: with 3 of them, row 7 uses template 1.
    engine::GameObject* prefab = adapter.prefabs[static_cast<size_t>(index) % n].Get();
    if (prefab == nullptr) return nullptr;
    // The copy starts beside its template in the viewport; Prepare then moves it into the content
    // and activates it.
    engine::GameObject* copy = engine::Instantiate(prefab, prefab->Parent());
    copy->SetName(std::to_string(index));
    return copy->GetComponent<ui::RectTransform>();
}

template <class A>
void SimpleInfiniteController<A>::UnloadItem(ui::RectTransform* item, int) {
    // There is no pool here, so a row scrolled back into reach is copied anew.
    if (item) engine::Destroy(item->GetGameObject());
}

template <class A>
void SimpleInfiniteController<A>::SetupParent(ui::RectTransform* item, ui::RectTransform* parent) {
    if (item == nullptr || parent == nullptr || item->GetGameObject()->Parent() == parent->GetGameObject()) return;
    const Vector2 world = item->WorldPosition();
    item->GetGameObject()->SetParent(parent->GetGameObject(), false);
    item->SetWorldPosition(world);
}

template class SimpleInfiniteController<BaseHorizontalInfiniteController>;
template class SimpleInfiniteController<BaseVerticalInfiniteController>;

}  // namespace Korvel::UI::Additional
