#pragma once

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
    // the same frame (a mover stepping along the curve).
    engine::Vector3 GetPointAtMeasured(float fraction) const;

private:
    friend class BezierPoint;
    void Invalidate() { checkedFrame_ = -1; }
    // Measured this frame: every stone asks each frame, the anchors are compared once.
    bool Fresh() const { return checkedFrame_ == engine::Time::FrameCount() && measured_.size() == points_.size() * 3; }
    void Prune() const;
    void Refresh() const;
    engine::Vector3 SegmentPoint(size_t segment, float t) const;

    mutable std::vector<engine::Ref<BezierPoint>> points_;
    // Cache: the anchors as last measured (position, handle1, handle2 per anchor) and, per
    // segment, the length sampled at each of resolution + 1 steps.
    mutable std::vector<engine::Vector3> measured_;
    mutable std::vector<float> sampled_;
    mutable std::vector<float> segmentStart_;
    // Evenly spaced fractions of the length mapped to segment + parameter (segment index plus t).
    mutable std::vector<float> arcToParameter_;
    mutable float length_ = 0.0f;
    mutable int measuredResolution_ = 0;
    mutable int64_t checkedFrame_ = -1;
};

}  // namespace render2d
