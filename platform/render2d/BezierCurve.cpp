/*
 * Evaluates a chain of cubic Bezier segments by distance along the curve, so that equal fractions
 * cover about equal lengths. Refresh copies anchors and handles into measured_, adds up chord
 * lengths in sampled_, and inverts them into arcToParameter_, which PointAtMeasured then reads.
 * Edits made through the setters or the point list call Invalidate, while anchors moved through
 * their scene object are found when Refresh compares them with its copy. Destroyed points are
 * dropped by Prune, which the accessors and Refresh run first.
 */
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
    // The reference may be empty, for a point on no curve or one whose curve is gone; the new
    // value is then simply stored.
    if (auto* c = curve_.Get()) c->Invalidate();
}

void BezierCurve::Prune() const {
    // Dropping dead references closes the gaps, so when the middle of three points is destroyed,
    // index 1 means the former last one.
    if (std::erase_if(points_, [](const engine::Ref<BezierPoint>& p) { return !p; }) > 0) Requick();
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
    // An index out of range gives the zero vector, which looks the same as an anchor at the
    // origin; GetAnchorPoint tells them apart.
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
    // The link back is what lets the point's setters reach this curve through Changed.
    point->curve_ = this;
    Invalidate();
    Requick();
}

BezierPoint* BezierCurve::AddPointAt(engine::Vector3 world) {
    auto* go = engine::GameObject::Create("Point", GetGameObject());
    go->SetPosition(world);
    auto* point = go->AddComponent<BezierPoint>();
    AddPoint(point);
    return point;
}

void BezierCurve::RemovePoint(BezierPoint* point) {
    // Removes all entries of the point, and dead references along with them.
    std::erase_if(points_, [point](const engine::Ref<BezierPoint>& p) { return !p || p.Get() == point; });
    Invalidate();
    Requick();
}

// measured_ holds three vectors per anchor: position, handle1, handle2. Handles are offsets from
// their anchor, and a segment leaves by handle2 of its first anchor and arrives by handle1 of the
// next, so segment 1 reads entries 3, 5, 6 and 7. At t = 0.5 the four points weigh 1/8, 3/8, 3/8
// and 1/8.
engine::Vector3 BezierCurve::SegmentPoint(size_t segment, float t) const {
    const engine::Vector3 p0 = measured_[segment * 3], p1 = measured_[(segment + 1) * 3];
    const engine::Vector3 c0 = p0 + measured_[segment * 3 + 2], c1 = p1 + measured_[(segment + 1) * 3 + 1];
    const float u = 1.0f - t;
    return p0 * (u * u * u) + c0 * (3 * u * u * t) + c1 * (3 * u * t * t) + p1 * (t * t * t);
}

void BezierCurve::Refresh() const {
    if (Fresh()) return;
    const int64_t frame = engine::Time::FrameCount();
    checkedFrame_ = frame;
    Prune();
    const int steps = std::max(resolution, 1);
    // The size test comes first because the loop indexes measured_ by anchor. The tables below are
    // rebuilt just when the resolution, the number of points, a handle or a position differs.
    bool same = measuredResolution_ == steps && measured_.size() == points_.size() * 3;
    for (size_t i = 0; same && i < points_.size(); ++i) {
        const BezierPoint* p = points_[i].Get();
        // An anchor whose transform and ancestors were all left alone since the last look is
        // where it was then, without working out its world position.
        same = measured_[i * 3 + 1] == p->handle1 && measured_[i * 3 + 2] == p->handle2 &&
               (p->GetGameObject()->TransformUnchangedSince(verifiedFrame_) || measured_[i * 3] == p->position());
    }
    // Set after the loop, which still needs the frame of the previous look, and also when nothing
    // has changed.
    verifiedFrame_ = frame;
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
    // Guards the unsigned subtraction, which would wrap around with no points.
    const size_t segments = points_.size() > 1 ? points_.size() - 1 : 0;
    for (size_t s = 0; s < segments; ++s) {
        segmentStart_.push_back(length_);
        engine::Vector3 previous = SegmentPoint(s, 0.0f);
        float along = 0.0f;
        // A segment stores steps + 1 running lengths, beginning with 0. With 10 steps, segment 2
        // starts at index 22.
        sampled_.push_back(0.0f);
        for (int k = 1; k <= steps; ++k) {
            const engine::Vector3 next = SegmentPoint(s, static_cast<float>(k) / static_cast<float>(steps));
            along += engine::Vector3::Distance(previous, next);
            sampled_.push_back(along);
            previous = next;
        }
        length_ += along;
    }
    // The inverse table: for each of segments x steps + 1 evenly spaced distances, where it lies.
    arcToParameter_.clear();
    // Two segments of 10 steps give 21 entries, 20 gaps apart. With no segments this is 1, and the
    // loop is skipped before it could divide by zero.
    const size_t entries = segments * static_cast<size_t>(steps) + 1;
    size_t segment = 0;
    int k = 1;
    for (size_t j = 0; segments > 0 && j < entries; ++j) {
        const float target = length_ * static_cast<float>(j) / static_cast<float>(entries - 1);
        // The targets only grow, so `segment` and `k` move forward and the table is filled in one
        // pass. A target right on a border goes to the later segment.
        while (segment + 1 < segments && segmentStart_[segment + 1] <= target) {
            ++segment;
            k = 1;
        }
        const float* table = &sampled_[segment * static_cast<size_t>(steps + 1)];
        const float local = target - segmentStart_[segment];
        while (k < steps && table[k] < local) ++k;
        const float span = table[k] - table[k - 1];
        // Coinciding samples have no span to divide by, so the entry takes the start of the step.
        const float within = span > 0 ? std::clamp((local - table[k - 1]) / span, 0.0f, 1.0f) : 0.0f;
        // The whole part is the segment and the rest its parameter: segment 1, k = 4 and within =
        // 0.5 at 10 steps give 1 + 3.5 / 10 = 1.35.
        arcToParameter_.push_back(static_cast<float>(segment) +
                                  (static_cast<float>(k - 1) + within) / static_cast<float>(steps));
    }
    segments_.clear();
    const engine::Vector3 zero{};
    for (size_t s = 0; s < segments; ++s) {
        Segment g{};
        const engine::Vector3 p0 = measured_[s * 3], p1 = measured_[(s + 1) * 3];
        const engine::Vector3 c0 = p0 + measured_[s * 3 + 2], c1 = p1 + measured_[(s + 1) * 3 + 1];
        const auto lanes = [](engine::Vector3 v) { return Lanes{v.x, v.y, v.z, 0.0f}; };
        const Lanes q0 = lanes(p0), q1 = lanes(c0), q2 = lanes(c1), q3 = lanes(p1);
        g.p0 = q0;
        g.p1 = q3;
        // SegmentPoint's curve multiplied out as a t^3 + b t^2 + c t + p0. At t = 1 the terms add
        // up to the end anchor.
        g.a = q3 - q0 + 3.0f * (q1 - q2);
        g.b = 3.0f * (q0 - 2.0f * q1 + q2);
        g.c = 3.0f * (q1 - q0);
        g.start = segmentStart_[s];
        g.length = sampled_[s * static_cast<size_t>(steps + 1) + static_cast<size_t>(steps)];
        g.straight = measured_[s * 3 + 2] == zero && measured_[(s + 1) * 3 + 1] == zero;
        segments_.push_back(g);
    }
    Requick();
}

engine::Vector3 BezierCurve::GetPointAt(float fraction) const {
    Refresh();
    return GetPointAtMeasured(fraction);
}

// Reads the tables as last measured. It refreshes by itself just when the number of points no
// longer matches, which would put the indexes out of range; to take in moved anchors, Refresh has
// to run beforehand.
engine::Vector3 BezierCurve::PointAtMeasured(float fraction) const {
    if (measured_.size() != points_.size() * 3) Refresh();
    if (points_.empty()) return GetGameObject()->Position();
    // A single point, or points that all coincide, have no length to travel along, so the first
    // anchor is the answer.
    if (points_.size() == 1 || !(length_ > 0.0f) || arcToParameter_.size() < 2) return measured_[0];
    const size_t segments = points_.size() - 1;
    const float x = std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(arcToParameter_.size() - 1);
    // Leaves room for entry i + 1. With 21 entries, 0.33 gives x = 6.6 and blends entries 6 and 7
    // by 0.6, while 1 gives x = 20, held to i = 19 with a weight of 1.
    const size_t i = std::min(static_cast<size_t>(x), arcToParameter_.size() - 2);
    const float u = arcToParameter_[i] + (arcToParameter_[i + 1] - arcToParameter_[i]) * (x - static_cast<float>(i));
    // One segment (the common stone path) needs no index from u, so its reads need not wait for it.
    const size_t s = segments == 1 ? 0 : std::min(static_cast<size_t>(u), segments - 1);
    const engine::Vector3 zero{};
    if (measured_[s * 3 + 2] == zero && measured_[(s + 1) * 3 + 1] == zero) {
        // Without handles the segment is straight: the fraction of its length is exact.
        const float segmentLength = sampled_[s * static_cast<size_t>(measuredResolution_ + 1) + measuredResolution_];
        // With segments of length 3 and 1, a fraction of 0.875 is 3.5 along the curve, so 0.5 into
        // the second and halfway between its anchors.
        const float local = std::clamp(fraction, 0.0f, 1.0f) * length_ - segmentStart_[s];
        return engine::Vector3::Lerp(measured_[s * 3], measured_[(s + 1) * 3],
                                     segmentLength > 0 ? local / segmentLength : 0.0f);
    }
    // At the far end of two segments u is 2, which the limit on s turns into segment 1 at t = 1.
    return SegmentPoint(s, std::clamp(u - static_cast<float>(s), 0.0f, 1.0f));
}

}  // namespace render2d
