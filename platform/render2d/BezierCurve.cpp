#include "platform/render2d/BezierCurve.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace render2d {

engine::Vector3 BezierPoint::position() const { return GetGameObject()->Position(); }
void BezierPoint::SetPosition(engine::Vector3 world) {
    GetGameObject()->SetPosition(world);
    Changed();
}
void BezierPoint::SetHandle1(engine::Vector3 h) {
    handle1 = h;
    Changed();
}
void BezierPoint::SetHandle2(engine::Vector3 h) {
    handle2 = h;
    Changed();
}
void BezierPoint::Changed() {
    if (auto* c = curve_.Get()) c->Invalidate();
}

void BezierCurve::Prune() const {
    std::erase_if(points_, [](const engine::Ref<BezierPoint>& p) { return !p; });
}

size_t BezierCurve::pointCount() const {
    Prune();
    return points_.size();
}

BezierPoint* BezierCurve::GetAnchorPoint(size_t index) const {
    Prune();
    return index < points_.size() ? points_[index].Get() : nullptr;
}

engine::Vector3 BezierCurve::GetAnchorPosition(size_t index) const {
    BezierPoint* p = GetAnchorPoint(index);
    return p != nullptr ? p->position() : engine::Vector3{};
}

std::vector<BezierPoint*> BezierCurve::GetAnchorPoints() const {
    Prune();
    std::vector<BezierPoint*> out;
    out.reserve(points_.size());
    for (const auto& p : points_) out.push_back(p.Get());
    return out;
}

void BezierCurve::AddPoint(BezierPoint* point) {
    if (point == nullptr) return;
    points_.emplace_back(point);
    point->curve_ = this;
    Invalidate();
}

BezierPoint* BezierCurve::AddPointAt(engine::Vector3 world) {
    auto* go = engine::GameObject::Create("Point", GetGameObject());
    go->SetPosition(world);
    auto* point = go->AddComponent<BezierPoint>();
    AddPoint(point);
    return point;
}

void BezierCurve::RemovePoint(BezierPoint* point) {
    std::erase_if(points_, [point](const engine::Ref<BezierPoint>& p) { return !p || p.Get() == point; });
    Invalidate();
}

engine::Vector3 BezierCurve::SegmentPoint(size_t segment, float t) const {
    const engine::Vector3 p0 = measured_[segment * 3], p1 = measured_[(segment + 1) * 3];
    const engine::Vector3 c0 = p0 + measured_[segment * 3 + 2], c1 = p1 + measured_[(segment + 1) * 3 + 1];
    const float u = 1.0f - t;
    return p0 * (u * u * u) + c0 * (3 * u * u * t) + c1 * (3 * u * t * t) + p1 * (t * t * t);
}

void BezierCurve::Refresh() const {
    const int64_t frame = engine::Time::FrameCount();
    if (checkedFrame_ == frame && measured_.size() == points_.size() * 3) return;
    checkedFrame_ = frame;
    Prune();
    const int steps = std::max(resolution, 1);
    bool same = measuredResolution_ == steps && measured_.size() == points_.size() * 3;
    for (size_t i = 0; same && i < points_.size(); ++i) {
        const BezierPoint* p = points_[i].Get();
        same = measured_[i * 3] == p->position() && measured_[i * 3 + 1] == p->handle1 &&
               measured_[i * 3 + 2] == p->handle2;
    }
    if (same) return;
    measured_.clear();
    for (const auto& ref : points_) {
        const BezierPoint* p = ref.Get();
        measured_.push_back(p->position());
        measured_.push_back(p->handle1);
        measured_.push_back(p->handle2);
    }
    measuredResolution_ = steps;
    sampled_.clear();
    segmentStart_.clear();
    length_ = 0.0f;
    const size_t segments = points_.size() > 1 ? points_.size() - 1 : 0;
    for (size_t s = 0; s < segments; ++s) {
        segmentStart_.push_back(length_);
        engine::Vector3 previous = SegmentPoint(s, 0.0f);
        float along = 0.0f;
        sampled_.push_back(0.0f);
        for (int k = 1; k <= steps; ++k) {
            const engine::Vector3 next = SegmentPoint(s, static_cast<float>(k) / static_cast<float>(steps));
            along += engine::Vector3::Distance(previous, next);
            sampled_.push_back(along);
            previous = next;
        }
        length_ += along;
    }
}

float BezierCurve::length() const {
    Refresh();
    return length_;
}

engine::Vector3 BezierCurve::GetPointAt(float fraction) const {
    Refresh();
    if (points_.empty()) return GetGameObject()->Position();
    if (points_.size() == 1 || !(length_ > 0.0f)) return measured_[0];
    const float target = std::clamp(fraction, 0.0f, 1.0f) * length_;
    const size_t segments = points_.size() - 1;
    size_t s = static_cast<size_t>(std::upper_bound(segmentStart_.begin(), segmentStart_.end(), target) -
                                   segmentStart_.begin());
    s = std::min(s == 0 ? 0 : s - 1, segments - 1);
    const int steps = measuredResolution_;
    const float* table = &sampled_[s * static_cast<size_t>(steps + 1)];
    const float local = target - segmentStart_[s];
    const engine::Vector3 zero{};
    if (measured_[s * 3 + 2] == zero && measured_[(s + 1) * 3 + 1] == zero) {
        // Without handles the segment is straight: the fraction of its length is exact.
        const float segmentLength = table[steps];
        return engine::Vector3::Lerp(measured_[s * 3], measured_[(s + 1) * 3],
                                     segmentLength > 0 ? local / segmentLength : 0.0f);
    }
    // The first sample at or past the distance (samples grow along the segment).
    const int k = std::max(1, static_cast<int>(std::lower_bound(table + 1, table + steps, local) - table));
    const float span = table[k] - table[k - 1];
    const float within = span > 0 ? std::clamp((local - table[k - 1]) / span, 0.0f, 1.0f) : 0.0f;
    const float t = (static_cast<float>(k - 1) + within) / static_cast<float>(steps);
    return SegmentPoint(s, t);
}

}  // namespace render2d
