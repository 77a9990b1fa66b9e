// Tweens of UI values: each reads its start value when it starts (after its delay) and is
// bound to the object that owns the value.
#include <cmath>
#include <memory>

#include "platform/tween/TweenInternal.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"

namespace tween {

using detail::StartTween;
using detail::Step;

namespace {
// The target itself is returned from e = 1 on, because a + (b - a) * e can miss b by a rounding
// error. Below 1 there is no lower limit: from 10 to 20, e = 0.25 gives 12.5 and e = -0.1 gives 9.
float Lerp(float a, float b, float e) { return e >= 1.0f ? b : a + (b - a) * e; }
Vector2 Lerp(Vector2 a, Vector2 b, float e) { return e >= 1.0f ? b : Vector2{Lerp(a.x, b.x, e), Lerp(a.y, b.y, e)}; }
Color Lerp(Color a, Color b, float e) {
    return e >= 1.0f ? b : Color{Lerp(a.r, b.r, e), Lerp(a.g, b.g, e), Lerp(a.b, b.b, e), Lerp(a.a, b.a, e)};
}
Vector3 Lerp(Vector3 a, Vector3 b, float e) {
    return e >= 1.0f ? b : Vector3{Lerp(a.x, b.x, e), Lerp(a.y, b.y, e), Lerp(a.z, b.z, e)};
}

// A value of component C read and written through getter/setter, from the value at start.
template <class C, class V, class Get, class Set>
Tween Make(C* component, V to, float duration, Get get, Set set) {
    // Without a component nothing is scheduled; the caller gets a default handle, whose id is -1.
    if (component == nullptr) return Tween();
    engine::Ref<C> ref(component);
    // capture and apply are separate function objects, so the start value lives in a shared block
    // that both hold. A plain captured value would be a private copy in each, and apply would not
    // see what capture read.
    auto from = std::make_shared<V>();
    Step s;
    s.duration = duration;
    s.capture = [ref, from, get] {
        // The component may be destroyed while its object lives on, so the reference is looked up
        // again on each call.
        if (C* c = ref.Get()) *from = get(*c);
    };
    s.apply = [ref, from, to, set](float e) {
        if (C* c = ref.Get()) set(*c, Lerp(*from, to, e));
    };
    return StartTween(component->GetGameObject(), std::move(s));
}

template <class V, class Get, class Set>
Tween MakeObject(engine::GameObject* object, V to, float duration, Get get, Set set) {
    // Same scheme as Make, for values that sit on the object itself: the object the tween is bound
    // to is also the one read and written.
    if (object == nullptr) return Tween();
    engine::Ref<engine::GameObject> ref(object);
    auto from = std::make_shared<V>();
    Step s;
    s.duration = duration;
    s.capture = [ref, from, get] {
        if (engine::GameObject* o = ref.Get()) *from = get(*o);
    };
    s.apply = [ref, from, to, set](float e) {
        if (engine::GameObject* o = ref.Get()) set(*o, Lerp(*from, to, e));
    };
    return StartTween(object, std::move(s));
}
}  // namespace

// Writes both axes, so a single-axis move running on the same rectangle competes with it: the one
// applied last in a frame wins on that axis.
Tween MoveAnchored(ui::RectTransform* rect, Vector2 to, float duration) {
    return Make(rect, to, duration, [](ui::RectTransform& r) { return r.AnchoredPosition(); },
                [](ui::RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); });
}
Tween MoveAnchoredX(ui::RectTransform* rect, float x, float duration) {
    // y is read back at each write rather than at the start, so an X and a Y move can run
    // together. Going from x 0 to 100 while y has reached 40, progress 0.25 writes (25, 40).
    return Make(rect, x, duration, [](ui::RectTransform& r) { return r.AnchoredPosition().x; },
                [](ui::RectTransform& r, float v) { r.SetAnchoredPosition({v, r.AnchoredPosition().y}); });
}
Tween MoveAnchoredY(ui::RectTransform* rect, float y, float duration) {
    return Make(rect, y, duration, [](ui::RectTransform& r) { return r.AnchoredPosition().y; },
                [](ui::RectTransform& r, float v) { r.SetAnchoredPosition({r.AnchoredPosition().x, v}); });
}
Tween MoveLocal(engine::GameObject* object, Vector3 to, float duration) {
    return MakeObject(object, to, duration, [](engine::GameObject& o) { return o.LocalPosition(); },
                      [](engine::GameObject& o, Vector3 v) { o.SetLocalPosition(v); });
}
Tween MoveLocalX(engine::GameObject* object, float x, float duration) {
    return MakeObject(object, x, duration, [](engine::GameObject& o) { return o.LocalPosition().x; },
                      [](engine::GameObject& o, float v) {
                          // Reads the whole position afresh and replaces x alone, which keeps
                          // changes made to y and z since the last frame.
                          Vector3 p = o.LocalPosition();
                          p.x = v;
                          o.SetLocalPosition(p);
                      });
}
Tween MoveLocalY(engine::GameObject* object, float y, float duration) {
    return MakeObject(object, y, duration, [](engine::GameObject& o) { return o.LocalPosition().y; },
                      [](engine::GameObject& o, float v) {
                          Vector3 p = o.LocalPosition();
                          p.y = v;
                          o.SetLocalPosition(p);
                      });
}
Tween FadeAlpha(ui::CanvasGroup* group, float to, float duration) {
    return Make(group, to, duration, [](ui::CanvasGroup& g) { return g.alpha; },
                [](ui::CanvasGroup& g, float v) { g.alpha = v; });
}
Tween FadeAlpha(ui::Graphic* graphic, float to, float duration) {
    return Make(graphic, to, duration, [](ui::Graphic& g) { return g.color.a; },
                [](ui::Graphic& g, float v) { g.color.a = v; });
}
// The alpha of the target counts too, so this overlaps with a FadeAlpha on the same graphic.
Tween FadeColor(ui::Graphic* graphic, Color to, float duration) {
    return Make(graphic, to, duration, [](ui::Graphic& g) { return g.color; },
                [](ui::Graphic& g, Color v) { g.color = v; });
}
Tween Scale(engine::GameObject* object, Vector3 to, float duration) {
    return MakeObject(object, to, duration, [](engine::GameObject& o) { return o.LocalScale(); },
                      [](engine::GameObject& o, Vector3 v) { o.SetLocalScale(v); });
}
Tween RotateZ(engine::GameObject* object, float toDegrees, float duration) {
    // Degrees are interpolated as plain numbers: from a reading of 350 to a target of 10 the
    // linear halfway point is 180, not 0.
    return MakeObject(object, toDegrees, duration, [](engine::GameObject& o) { return o.LocalRotationZ(); },
                      [](engine::GameObject& o, float v) { o.SetLocalRotationZ(v); });
}
Tween RotateBy(engine::GameObject* object, float degrees, float duration) {
    if (object == nullptr) return Tween();
    engine::Ref<engine::GameObject> ref(object);
    // The part of the turn already applied; each frame adds only the rest up to its progress.
    auto applied = std::make_shared<double>(0.0);
    Step s;
    s.duration = duration;
    s.capture = [applied] { *applied = 0.0; };
    s.apply = [ref, applied, degrees](float e) {
        engine::GameObject* o = ref.Get();
        if (o == nullptr) return;
        // Total turn due by now, negated so that positive degrees lower the z angle. For 90
        // degrees, progress 0.5 gives -45 and a next frame that reaches 1 gives -90, so that frame
        // adds another -45.
        const double turned = -static_cast<double>(degrees) * (e >= 1.0f ? 1.0 : static_cast<double>(e));
        o->SetLocalRotationZ(o->LocalRotationZ() + static_cast<float>(turned - *applied));
        *applied = turned;
    };
    return StartTween(object, std::move(s));
}
Tween Size(ui::RectTransform* rect, Vector2 sizeDelta, float duration) {
    return Make(rect, sizeDelta, duration, [](ui::RectTransform& r) { return r.SizeDelta(); },
                [](ui::RectTransform& r, Vector2 v) { r.SetSizeDelta(v); });
}
Tween MinSize(ui::LayoutElement* element, Vector2 to, float duration) {
    return Make(element, to, duration, [](ui::LayoutElement& e) { return e.MinSize(); },
                [](ui::LayoutElement& e, Vector2 v) { e.SetMinSize(v); });
}
Tween NormalizedPosition(ui::ScrollRect* scroll, Vector2 to, float duration) {
    // Both axes are written from the stored start value and the target, so a scroll made by hand
    // meanwhile is replaced at the next apply.
    return Make(scroll, to, duration, [](ui::ScrollRect& s) { return s.NormalizedPosition(); },
                [](ui::ScrollRect& s, Vector2 v) { s.SetNormalizedPosition(v); });
}

}  // namespace tween
