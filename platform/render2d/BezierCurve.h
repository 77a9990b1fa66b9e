#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"

namespace render2d {

class BezierCurve;

// One anchor of a curve: its object's world position and two handles relative to it (the one
// towards the previous anchor and the one towards the next). Zero handles make straight segments.
class BezierPoint : public engine::Component {
public:
    engine::Vector3 handle1;
    engine::Vector3 handle2;

    engine::Vector3 position() const;
    // Through these the curve measures itself again at once; other changes (the anchor's object
    // moved directly) are seen from the next frame.
    void SetPosition(engine::Vector3 world);
    void SetHandle1(engine::Vector3 h);
    void SetHandle2(engine::Vector3 h);

private:
    friend class BezierCurve;
    void Changed();
    engine::Ref<BezierCurve> curve_;
};

// An ordered chain of anchors, each segment a cubic Bezier from one anchor to the next. The
// length is approximated by sampling and kept until an anchor (position or handles) changes; the
// anchors are compared with their last measure at most once a frame.
class BezierCurve : public engine::Component {
public:
    int resolution = 24;  // samples per segment

    size_t pointCount() const;
    // Null past the end.
    BezierPoint* GetAnchorPoint(size_t index) const;
    engine::Vector3 GetAnchorPosition(size_t index) const;
    std::vector<BezierPoint*> GetAnchorPoints() const;

    void AddPoint(BezierPoint* point);
    // A new anchor object under the curve at a world position, appended.
    BezierPoint* AddPointAt(engine::Vector3 world);
    void RemovePoint(BezierPoint* point);

    float length() const {
        if (!Fresh()) Refresh();
        return length_;
    }
    // The point at a fraction of the length (clamped to 0..1); the curve's own position without
    // anchors, the one anchor's with one.
    engine::Vector3 GetPointAt(float fraction) const;
    // GetPointAt without comparing the anchors again: for a caller that has just read length() in
    // the same frame (a mover stepping along the curve). Inline, as every flying stone asks each
    // frame; the same arithmetic as the general form, from a table made once per measure.
    [[gnu::always_inline]] engine::Vector3 GetPointAtMeasured(float fraction) const {
        if (!quick_) return PointAtMeasured(fraction);
        const float f = std::clamp(fraction, 0.0f, 1.0f);
        const float x = f * lastEntry_;
        // x lies in [0, last entry], so the narrower conversion gives the same index.
        const size_t i = std::min(static_cast<size_t>(static_cast<int32_t>(x)), lastInterval_);
        const float* table = arcToParameter_.data();
        const float u = table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
        // One segment (the common stone path) needs no index from u, so its reads need not wait for it.
        const size_t s = lastSegment_ == 0 ? 0 : std::min(static_cast<size_t>(static_cast<int32_t>(u)), lastSegment_);
        const Segment& g = segments_[s];
        if (g.straight) {
            const float local = f * length_ - g.start;
            return engine::Vector3::Lerp({g.p0[0], g.p0[1], g.p0[2]}, {g.p1[0], g.p1[1], g.p1[2]},
                                         g.length > 0 ? local / g.length : 0.0f);
        }
        const float t = std::clamp(u - static_cast<float>(s), 0.0f, 1.0f);
        // The segment's polynomial by Horner's rule, all lanes at once; the far end exactly.
        const Lanes out = t < 1.0f ? ((g.a * t + g.b) * t + g.c) * t + g.p0 : g.p1;
        return {out[0], out[1], out[2]};
    }

private:
    friend class BezierPoint;
    // Also forgets the last look at the anchors: a change of their list or order is recorded by no
    // transform.
    void Invalidate() { checkedFrame_ = verifiedFrame_ = -1; }
    // Measured this frame: every stone asks each frame, the anchors are compared once.
    bool Fresh() const { return checkedFrame_ == engine::Time::FrameCount() && measuredAll_; }
    void Prune() const;
    void Refresh() const;
    engine::Vector3 SegmentPoint(size_t segment, float t) const;
    engine::Vector3 PointAtMeasured(float fraction) const;
    // Whether the tables answer GetPointAtMeasured as they are: at least two anchors, all measured,
    // a length. Set again whenever the anchors or the tables change.
    void Requick() const {
        measuredAll_ = measured_.size() == points_.size() * 3;
        quick_ = points_.size() > 1 && measuredAll_ && length_ > 0.0f &&
                 arcToParameter_.size() >= 2 && segments_.size() == points_.size() - 1 &&
                 arcToParameter_.size() < (size_t{1} << 24);  // every index exact as a float
        if (!quick_) return;
        lastEntry_ = static_cast<float>(arcToParameter_.size() - 1);
        lastInterval_ = arcToParameter_.size() - 2;
        lastSegment_ = segments_.size() - 1;
    }

    mutable std::vector<engine::Ref<BezierPoint>> points_;
    // Cache: the anchors as last measured (position, handle1, handle2 per anchor) and, per
    // segment, the length sampled at each of resolution + 1 steps.
    mutable std::vector<engine::Vector3> measured_;
    mutable std::vector<float> sampled_;
    mutable std::vector<float> segmentStart_;
    // Evenly spaced fractions of the length mapped to segment + parameter (segment index plus t).
    mutable std::vector<float> arcToParameter_;
    // x, y, z and an unused lane.
    using Lanes = float __attribute__((vector_size(16)));
    // Per segment: its ends, the cubic's coefficients in powers of t (a t^3 + b t^2 + c t + p0),
    // start along the curve, length, and whether it is straight (both inner handles zero).
    struct Segment {
        Lanes p0, p1, a, b, c;
        float start = 0.0f, length = 0.0f;
        bool straight = false;
    };
    mutable std::vector<Segment> segments_;
    mutable bool measuredAll_ = true;  // measured_ holds every anchor (both empty at first)
    mutable bool quick_ = false;
    mutable float lastEntry_ = 0.0f;   // the table's last index, as a float
    mutable size_t lastInterval_ = 0;  // the last index an interval starts at
    mutable size_t lastSegment_ = 0;
    mutable float length_ = 0.0f;
    mutable int measuredResolution_ = 0;
    mutable int64_t checkedFrame_ = -1;
    mutable int64_t verifiedFrame_ = -1;  // the anchors' positions were last compared or measured
};

}  // namespace render2d
