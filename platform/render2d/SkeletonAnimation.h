#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace render2d {

// One animation set on a track. `end` runs once when the entry ends: it played out (not
// looping), another animation replaced it, or its track was cleared. `complete` runs at the
// end of every pass.
struct TrackEntry {
    int track = 0;
    std::string animation;
    bool loop = false;
    float length = 0.0f;
    float trackTime = 0.0f;
    float timeScale = 1.0f;
    bool ended = false;
    std::vector<std::function<void(TrackEntry&)>> end;
    std::vector<std::function<void(TrackEntry&)>> complete;
};

// The colour and tint of a skeleton's picture.
struct Skeleton {
    engine::Color color{1, 1, 1, 1};
    void SetColor(engine::Color c) { color = c; }
};

// The tracks of a skeleton animation and the handlers that hear every track entry.
class AnimationState {
public:
    float timeScale = 1.0f;
    std::vector<std::function<void(TrackEntry&)>> End;
    std::vector<std::function<void(TrackEntry&)>> Complete;

    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    const std::vector<std::shared_ptr<TrackEntry>>& Tracks() const { return tracks_; }

private:
    friend class SkeletonAnimation;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;  // index = track; null: empty track
};

// A 2D skeleton animation, scripted: the animations it knows and their lengths are defined in
// code. Each frame, after the ordinary Update of components, its tracks advance by the scaled
// frame time times `timeScale` times the state's and the entry's time scales.
// A copy of a template keeps its animations, time scale, colour and picture; its tracks start empty,
// with no handlers.
class SkeletonAnimation : public engine::Component {
public:
    static constexpr int ExecutionOrder = 1000;

    float timeScale = 1.0f;
    Skeleton skeleton;
    AnimationState state;
    // The picture drawn at the object (ui::SkeletonLibrary); empty: none. One skeleton unit is
    // one local unit of the object.
    std::string skeletonDataName;
    // Set on track 0 before the first frame when no track plays yet; empty: none.
    std::string startingAnimation;
    bool startingLoop = true;
    // Draw order among the world's sprites, as a sprite renderer's.
    int sortingLayer = 0;
    int sortingOrder = 0;

    void DefineAnimation(std::string name, float length);
    bool HasAnimation(std::string_view name) const;
    // Null, with a warning, for an animation that is not defined or a negative track.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
    void ClearTrack(int track);
    void ClearTracks();


    SkeletonAnimation() = default;
    SkeletonAnimation(const SkeletonAnimation& other);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The enabled animations on active objects of the current engine that name a picture.
    static std::vector<SkeletonAnimation*> WithPictures();
    // The animation of the first busy track and its time, for the picture's pose ("" and 0 when
    // no track plays).
    std::string_view PosedAnimation(float& time) const;

private:
    // Marks the entry ended and runs its and the state's end handlers.
    void Finish(const std::shared_ptr<TrackEntry>& entry);

    std::vector<std::pair<std::string, float>> animations_;
};

}  // namespace render2d
