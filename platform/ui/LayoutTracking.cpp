// What the UI pass lays out again. A frame in which nothing changed costs a few comparisons per
// canvas and per layout component: no layout runs and no transform is written.
//
// - A rectangle, text or sprite that changes marks its layout root: the topmost rectangle of the
//   chain of layout groups above it (or itself), whose tree is laid out at the next pass.
// - Objects, active flags, children and components under a canvas change its root's hierarchy
//   version; the canvas is then laid out whole, as is one whose screen rectangle changed.
// - Layout settings are public fields: the pass compares them with what it saw last time.
// A layout that moved a rectangle is laid out once more at the next pass, so a layout whose sizes
// settle over two passes settles as it did when every pass laid out everything.

#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiInternal.h"

namespace ui {

namespace {
bool g_passEnabled = true;
int g_rebuildDepth = 0;   // inside a layout run: rectangle changes are the run's own doing
bool g_moved = false;     // a layout run changed a rectangle
uint64_t g_pass = 0;

std::vector<engine::Ref<RectTransform>>& Queue() {
    static std::vector<engine::Ref<RectTransform>> queue;
    return queue;
}

std::vector<detail::WatchedSettings*>& Watched() {
    static std::vector<detail::WatchedSettings*> list;
    return list;
}

void SyncTree(engine::GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) rt->SyncTransform();
    for (auto* child : go->Children())
        if (child->ActiveInHierarchy()) SyncTree(child);
}

bool ControlsChildren(const engine::GameObject* go) {
    auto* group = go->GetComponent<LayoutGroup>();
    return group != nullptr && group->Enabled();
}

// The topmost canvas at or above go (a root canvas), or null.
Canvas* TopCanvas(engine::GameObject* go) {
    Canvas* top = nullptr;
    for (engine::GameObject* o = go; o != nullptr; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) top = c;
    return top;
}
}  // namespace

namespace detail {
void EnsureUiPass() {
    static HookSlot slot;
    slot.Ensure(engine::FramePhase::EndOfFrame, [] { RunUiPass(); });
}

void RunUiPass() {
    if (g_passEnabled) LayoutTracking::Pass();
}

void SetUiPassEnabled(bool enabled) { g_passEnabled = enabled; }

void WatchedSettings::Watch() {
    if (slot_ != static_cast<size_t>(-1)) return;
    slot_ = Watched().size();
    Watched().push_back(this);
}

void WatchedSettings::Unwatch() {
    if (slot_ == static_cast<size_t>(-1)) return;
    auto& list = Watched();
    list[slot_] = list.back();
    list[slot_]->slot_ = slot_;
    list.pop_back();
    slot_ = static_cast<size_t>(-1);
}
}  // namespace detail

void RectTransform::Changed() {
    if (g_rebuildDepth > 0) g_moved = true;
    else LayoutTracking::Mark(this);
}

void LayoutTracking::Mark(RectTransform* rect) {
    if (rect == nullptr) return;
    engine::GameObject* go = rect->GetGameObject();
    // Inactive trees are not laid out; activating one lays its canvas out.
    if (go == nullptr || !go->ActiveInHierarchy()) return;
    RectTransform* root = rect;
    for (engine::GameObject* p = go->Parent(); p != nullptr && ControlsChildren(p); p = p->Parent()) {
        auto* prt = p->GetComponent<RectTransform>();
        if (prt == nullptr) break;
        root = prt;
    }
    if (root->queued_) return;
    root->queued_ = true;
    Queue().emplace_back(root);
    detail::EnsureUiPass();
}

bool LayoutTracking::Rebuild(RectTransform* rect, bool sync) {
    const bool outer = g_rebuildDepth == 0;
    if (outer) g_moved = false;
    ++g_rebuildDepth;
    detail::LayOutTree(rect);
    if (sync) SyncTree(rect->GetGameObject());
    --g_rebuildDepth;
    const bool moved = g_moved;
    if (outer) g_moved = false;
    return moved;
}

void LayoutTracking::Pass() {
    ++g_pass;
    for (detail::WatchedSettings* w : Watched())
        if (w->SettingsChanged())
            if (auto* rt = w->Owner()->GetComponent<RectTransform>()) Mark(rt);

    // Canvases lay out independent trees: the order among them does not matter here.
    for (Canvas* canvas : Canvas::Registered()) {
        if (canvas == nullptr || !canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
        canvas->UpdateRootRect();
        const engine::GameObject* root = canvas->GetGameObject()->Root();
        if (!canvas->layoutStale_ && root->HierarchyVersion() == canvas->seenHierarchy_) continue;
        auto* rt = canvas->GetComponent<RectTransform>();
        if (rt == nullptr) continue;
        canvas->layoutStale_ = Rebuild(rt, true);
        canvas->seenHierarchy_ = root->HierarchyVersion();
        canvas->rebuiltInPass_ = g_pass;
    }

    auto queued = std::move(Queue());
    Queue().clear();
    std::vector<RectTransform*> again;
    for (auto& ref : queued) {
        RectTransform* rect = ref.Get();
        if (rect == nullptr) continue;
        engine::GameObject* go = rect->GetGameObject();
        if (!go->ActiveInHierarchy()) continue;
        bool covered = false;  // a queued rectangle above lays this tree out too
        for (engine::GameObject* p = go->Parent(); p != nullptr && !covered; p = p->Parent())
            if (auto* prt = p->GetComponent<RectTransform>()) covered = prt->queued_;
        if (covered) continue;
        Canvas* canvas = TopCanvas(go);
        if (canvas == nullptr || !canvas->IsActiveAndEnabled() || canvas->rebuiltInPass_ == g_pass) continue;
        if (Rebuild(rect, true)) again.push_back(rect);
    }
    for (auto& ref : queued)
        if (RectTransform* rect = ref.Get()) rect->queued_ = false;
    for (RectTransform* rect : again) Mark(rect);
}

}  // namespace ui
