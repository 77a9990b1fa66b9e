/*
 * Builds the icon tweens, pools the icons and ties builders, receivers and the pulse effect to the
 * drop-item system. A builder lends views from its pool or makes new ones, three parallel
 * sequences animate a view, and the system returns it through AddItem. Builders and receivers look
 * the system up themselves unless it was set before, and add or remove themselves in their
 * lifecycle methods. A delivery reaches the pulse effect through the receiver's subject.
 */
#include "framework/dropitems/DropItemViews.h"

#include <algorithm>

#include "framework/dropitems/DropItemSystem.h"
#include "framework/dropitems/DropItemSystemFeature.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UiFactory.h"

namespace {

// A tween of eased progress that reads its start value when it starts, bound to nothing.
tween::Tween Progress(float duration, tween::Ease ease, std::function<void()> capture,
                      std::function<void(float)> apply) {
    // The flag is shared because copying a std::function copies its target, and a copied bool
    // could capture twice. Reading the start value at the first tick matters since a whole
    // sequence is built up front, before its earlier steps have moved anything.
    auto started = std::make_shared<bool>(false);
    auto t = tween::Value(nullptr, 0.0f, 1.0f, duration,
                          [started, capture = std::move(capture), apply = std::move(apply)](float e) {
                              if (!*started) {
                                  *started = true;
                                  capture();
                              }
                              apply(e);
                          });
    t.SetEase(ease);
    return t;
}

float Lerp(float a, float b, float e) { return e >= 1.0f ? b : a + (b - a) * e; }
engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float e) { return {Lerp(a.x, b.x, e), Lerp(a.y, b.y, e)}; }
engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float e) {
    return {Lerp(a.x, b.x, e), Lerp(a.y, b.y, e), Lerp(a.z, b.z, e)};
}

}  // namespace

DropItemSystemConfiguration DropItemSystemConfiguration::FromJson(const nlohmann::ordered_json& json) {
    DropItemSystemConfiguration c;
    // Bad input doesn't fail: a non-object gives all defaults, and a missing or non-numeric key
    // leaves just its own field at the default.
    if (!json.is_object()) return c;
    auto number = [&json](const char* key, float& out) {
        if (json.contains(key) && json[key].is_number()) out = json[key].get<float>();
    };
    number("separationRadius", c.separationRadius);
    number("minPauseMoveSpeed", c.minPauseMoveSpeed);
    number("maxPauseMoveSpeed", c.maxPauseMoveSpeed);
    return c;
}

engine::Vector2 LocalPointOf(const ui::RectTransform* rect) {
    return rect != nullptr ? rect->LocalPositionInParent() : engine::Vector2{};
}

void SetLocalPoint(ui::RectTransform* rect, engine::Vector2 point) {
    if (rect == nullptr) return;
    // Shifts the anchored position by the gap between the wanted and the current local point, so
    // the anchors needn't be known: anchored 10, local 110 and a target of 150 give an anchored
    // 50.
    rect->SetAnchoredPosition(rect->AnchoredPosition() + point - rect->LocalPositionInParent());
}

// Four steps run in turn: the staggered pause, the scatter to startOffsetPos, the sink by
// waitDelta, which changes only y, and the flight.
tween::Sequence DropItemView::ViewAnimation::moveSequence(DropItemView& view, const AnimationSettings& s,
                                                          float waitDelta, engine::Vector2 receiverPos) {
    auto seq = tween::NewSequence(nullptr);
    engine::Ref<ui::RectTransform> rect = view.rectTransform;
    seq.AppendInterval(s.appearPause);
    auto from = std::make_shared<engine::Vector2>();
    seq.Append(Progress(
        s.appearTime, tween::Ease::Linear, [rect, from] { if (rect) *from = rect->AnchoredPosition(); },
        [rect, from, to = s.startOffsetPos](float e) { if (rect) rect->SetAnchoredPosition(Lerp(*from, to, e)); }));
    auto fromY = std::make_shared<float>();
    seq.Append(Progress(
        s.waitNextPauseTime, tween::Ease::Linear, [rect, fromY] { if (rect) *fromY = rect->AnchoredPosition().y; },
        [rect, fromY, toY = s.startOffsetPos.y - waitDelta](float e) {
            if (rect) rect->SetAnchoredPosition({rect->AnchoredPosition().x, Lerp(*fromY, toY, e)});
        }));
    // The fly to the receiver: skipped for an icon whose object no longer exists.
    auto flyFrom = std::make_shared<engine::Vector2>();
    // The flight works in the parent's local space, where receiverPos is given, while the steps
    // before it use anchored positions. InExpo starts slowly and speeds up towards the end.
    seq.Append(Progress(
        s.disappearTime, tween::Ease::InExpo, [rect, flyFrom] { if (rect) *flyFrom = LocalPointOf(rect.Get()); },
        [rect, flyFrom, receiverPos](float e) { if (rect) SetLocalPoint(rect.Get(), Lerp(*flyFrom, receiverPos, e)); }));
    return seq;
}

// Grows from the scale found at the first tick, zero in x and y as AnimateViews leaves it, to full
// size within halfAppearTime.
tween::Sequence DropItemView::ViewAnimation::scaleSequence(DropItemView& view, const AnimationSettings& s,
                                                           const DropItemData&) {
    auto seq = tween::NewSequence(nullptr);
    engine::Ref<engine::GameObject> go = view.gameObject;
    seq.AppendInterval(s.appearPause);
    auto from = std::make_shared<engine::Vector3>();
    seq.Append(Progress(
        s.halfAppearTime, tween::Ease::Linear, [go, from] { if (go) *from = go->LocalScale(); },
        [go, from](float e) { if (go) go->SetLocalScale(Lerp(*from, engine::Vector3::One(), e)); }));
    return seq;
}

tween::Sequence DropItemView::ViewAnimation::alphaSequence(DropItemView& view, const AnimationSettings& s,
                                                           const DropItemData&) {
    auto seq = tween::NewSequence(nullptr);
    engine::Ref<ui::CanvasGroup> group = view.canvasGroup;
    auto fade = [group](float duration, float to) {
        auto from = std::make_shared<float>();
        return Progress(
            duration, tween::Ease::Linear, [group, from] { if (group) *from = group->Alpha(); },
            [group, from, to](float e) { if (group) group->SetAlpha(Lerp(*from, to, e)); });
    };
    seq.AppendInterval(s.appearPause);
    seq.Append(fade(s.halfAppearTime, 1.0f));
    // The hold makes the fade end together with the move. With a wait of 0.7 s and the system's
    // times, the move takes 0.3 + 0.7 + 0.6 = 1.6 s after the pause, and the alpha 0.15 + 1.42 +
    // 0.03 = 1.6 s. This relies on halfAppearTime being half of appearTime.
    seq.AppendInterval(s.waitNextPauseTime + s.halfAppearTime + (s.disappearTime - s.alphaDisappearTime));
    seq.Append(fade(s.alphaDisappearTime, 0.0f));
    return seq;
}

// ---- view builder ----

DropItemViewBuilder::DropItemViewBuilder(const DropItemViewBuilder& other)
    : engine::Component(other),
      unregisterOnDisable(other.unregisterOnDisable),
      autoregister(other.autoregister),
      system(other.system) {}

void DropItemViewBuilder::Start() {
    if (!system) system = DropItemSystemFeature::Current();
    // OnEnable registers only once this flag is set, so the first automatic registration comes
    // from here and later ones from re-enabling.
    started = true;
    if (autoregister) Register();
}

void DropItemViewBuilder::Register() {
    if (system && !isDisposed) system->RegisterViewBuilder(this);
}

void DropItemViewBuilder::OnEnable() {
    if (started && !registered && autoregister && system) Register();
}

void DropItemViewBuilder::OnDisable() {
    // By default a disabled builder stays registered and keeps serving drops.
    if (registered && unregisterOnDisable && system) system->UnregisterViewBuilder(this);
}

void DropItemViewBuilder::OnDestroy() {
    // Set before unregistering, so a late Register call can't put a destroyed builder back in the
    // list.
    isDisposed = true;
    if (system) system->UnregisterViewBuilder(this);
}

std::optional<std::vector<DropItemViewPtr>> DropItemViewBuilder::TakeItemsArray(const DropItemData& itemData,
                                                                                int itemsRange,
                                                                                ui::RectTransform* parent) {
    const int n = std::min(itemData.RandomItemsCount(), itemsRange);
    if (n <= 0) return std::nullopt;
    std::vector<DropItemViewPtr> views;
    views.reserve(static_cast<size_t>(n));
    // TakeItem may return null; such entries stay in the vector and AnimateViews skips them.
    for (int i = 0; i < n; ++i) views.push_back(TakeItem(itemData, parent));
    return views;
}

void DropItemViewBuilder::AddItem(DropItemViewPtr view) {
    if (view) viewPool.push_back(std::move(view));
}

DropItemViewPtr DropItemViewBuilder::TakeFromPool() {
    while (!viewPool.empty()) {
        auto view = std::move(viewPool.front());
        viewPool.pop_front();
        // Views whose object or rectangle was destroyed are popped and dropped here, so the search
        // also clears them from the pool.
        if (view && view->gameObject && view->rectTransform) return view;
    }
    return nullptr;
}

DropItemViewPtr IconDropItemViewBuilder::TakeItem(const DropItemData&, ui::RectTransform* parentRect) {
    ui::RectTransform* target = parentRect != nullptr ? parentRect : Parent();
    if (target == nullptr) return nullptr;
    auto view = TakeFromPool();
    if (view) {
        if (view->gameObject->Parent() != target->GetGameObject())
            view->gameObject->SetParent(target->GetGameObject(), false);
    } else {
        auto* rect = ui::CreateRect("DropIcon", target, iconSize);
        auto* image = ui::AddImage(rect);
        image->SetSprite(sprite);
        // Neither the image nor the group takes pointer hits, so flying icons don't block the
        // controls beneath them.
        image->raycastTarget = false;
        auto* group = rect->GetGameObject()->AddComponent<ui::CanvasGroup>();
        group->blocksRaycasts = false;
        view = std::make_shared<DropItemView>(rect->GetGameObject(), rect, image, group);
        ++created_;
    }
    view->gameObject->SetActive(true);
    // Starts invisible, since alphaSequence fades the icon in only after its appear pause.
    if (view->canvasGroup) view->canvasGroup->SetAlpha(0.0f);
    return view;
}

// ---- receiver ----

DropItemReceiver::DropItemReceiver(const DropItemReceiver& other)
    : engine::Component(other),
      unregisterOnDisable(other.unregisterOnDisable),
      autoregister(other.autoregister),
      targetCamera(other.targetCamera),
      system(other.system),
      onItemDelivered(std::make_shared<rx::Subject<rx::Unit>>()) {}

DropItemReceiver::~DropItemReceiver() = default;

// Tests the same camera as DropPositionIsScreenPoint; the two must agree, or ReceiverPoint would
// project a point twice or not at all.
engine::Vector2 DropItemReceiver::DropPosition() const {
    const auto* rect = GetComponent<ui::RectTransform>();
    const engine::Vector3 world = rect != nullptr ? engine::Vector3(rect->WorldPosition()) : GetGameObject()->Position();
    return targetCamera ? targetCamera->WorldToScreenPoint(world) : world.XY();
}

void DropItemReceiver::SetSystem(DropItemSystem* dropSystem) {
    system = dropSystem;
    // Catches up for a receiver whose OnEnable ran while it had no system.
    if (IsActiveAndEnabled() && !registered && autoregister && system) system->RegisterReceiver(this);
}

void DropItemReceiver::Awake() {
    if (!system) system = DropItemSystemFeature::Current();
}

void DropItemReceiver::OnEnable() {
    if (!registered && autoregister && system) system->RegisterReceiver(this);
}

void DropItemReceiver::OnDisable() {
    if (registered && unregisterOnDisable && system) system->UnregisterReceiver(this);
}

void DropItemReceiver::OnDestroy() {
    if (system) system->UnregisterReceiver(this);
}

// ---- pulse ----

void DropReceiveScaleFx::Start() {
    if (!receiver) {
        engine::Destroy(this);
        return;
    }
    // Taken once at rest, so a pulse cut short by the next delivery still returns to the true size
    // and the scale doesn't creep up.
    startScale = GetGameObject()->LocalScale();
    engine::Ref<DropReceiveScaleFx> self(this);
    subscription = receiver->OnItemDelivered().Subscribe([self](const rx::Unit&) {
        if (self) self->OnDelivered();
    });
}

void DropReceiveScaleFx::OnDelivered() {
    // A new delivery restarts the pulse instead of letting two sequences set the scale at once.
    if (currentSequence) currentSequence->Stop();
    auto* go = GetGameObject();
    auto seq = tween::NewSequence(go);
    seq.Append(tween::Scale(go, animScale, animTime * 0.5f));
    seq.Append(tween::Scale(go, startScale, animTime * 0.5f));
    const int id = seq.Id();
    engine::Ref<DropReceiveScaleFx> self(this);
    seq.AppendCallback([self, id] {
        // The id check keeps the end of an older pulse from clearing a newer one.
        if (self && self->currentSequence && self->currentSequence->Id() == id) self->currentSequence.reset();
    });
    currentSequence = seq;
}

void DropReceiveScaleFx::OnDestroy() {
    // Disposed first, so no delivery can start a new pulse during teardown.
    subscription.Dispose();
    if (currentSequence) currentSequence->Stop();
    currentSequence.reset();
}
