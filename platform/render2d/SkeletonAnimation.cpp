#include "platform/render2d/SkeletonAnimation.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render2d/EnabledRegistry.h"

namespace render2d {

namespace {
// A looping animation far shorter than a frame still ends its step.
constexpr int kMaxPassesPerStep = 1000;

void RunAll(const std::vector<std::function<void(TrackEntry&)>>& handlers, TrackEntry& entry) {
    const auto copy = handlers;  // a handler may add more; they hear the next entry
    for (const auto& h : copy)
        if (h) h(entry);
}
}  // namespace

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)];
}

SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : engine::Component(other),
      timeScale(other.timeScale),
      skeleton(other.skeleton),
      skeletonDataName(other.skeletonDataName),
      startingAnimation(other.startingAnimation),
      startingLoop(other.startingLoop),
      sortingLayer(other.sortingLayer),
      sortingOrder(other.sortingOrder),
      animations_(other.animations_) {
    state.timeScale = other.state.timeScale;
}

void SkeletonAnimation::Start() {
    if (startingAnimation.empty()) return;
    for (const auto& entry : state.tracks_)
        if (entry) return;
    SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::OnEnable() { EnabledRegistry<SkeletonAnimation>::Add(this); }
void SkeletonAnimation::OnDisable() { EnabledRegistry<SkeletonAnimation>::Remove(this); }
void SkeletonAnimation::OnDestroy() { EnabledRegistry<SkeletonAnimation>::Remove(this); }

std::vector<SkeletonAnimation*> SkeletonAnimation::WithPictures() {
    std::vector<SkeletonAnimation*> out = EnabledRegistry<SkeletonAnimation>::Enabled();
    std::erase_if(out, [](const SkeletonAnimation* a) { return a->skeletonDataName.empty(); });
    return out;
}

std::string_view SkeletonAnimation::PosedAnimation(float& time) const {
    time = 0.0f;
    for (const auto& entry : state.Tracks())
        if (entry) {
            time = entry->trackTime;
            return entry->animation;
        }
    return {};
}

void SkeletonAnimation::DefineAnimation(std::string name, float length) {
    if (!std::isfinite(length) || length < 0.0f) length = 0.0f;
    for (auto& [known, len] : animations_) {
        if (known == name) {
            len = length;
            return;
        }
    }
    animations_.emplace_back(std::move(name), length);
}

bool SkeletonAnimation::HasAnimation(std::string_view name) const {
    for (const auto& a : animations_)
        if (a.first == name) return true;
    return false;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loop) {
    const std::string owner = GetGameObject() != nullptr ? GetGameObject()->Name() : std::string();
    const std::pair<std::string, float>* found = nullptr;
    for (const auto& a : animations_)
        if (a.first == name) found = &a;
    if (found == nullptr || track < 0) {
        engine::LogWarning("SkeletonAnimation: no animation '" + std::string(name) + "' on track " +
                           std::to_string(track) + " of '" + owner + "'");
        return nullptr;
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->track = track;
    entry->animation = found->first;
    entry->loop = loop;
    entry->length = found->second;
    if (state.tracks_.size() <= static_cast<size_t>(track)) state.tracks_.resize(static_cast<size_t>(track) + 1);
    auto old = std::exchange(state.tracks_[static_cast<size_t>(track)], entry);
    if (old) Finish(old);
    return entry;
}

void SkeletonAnimation::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= state.tracks_.size()) return;
    auto old = std::exchange(state.tracks_[static_cast<size_t>(track)], nullptr);
    if (old) Finish(old);
}

void SkeletonAnimation::ClearTracks() {
    for (size_t t = 0; t < state.tracks_.size(); ++t) ClearTrack(static_cast<int>(t));
}

void SkeletonAnimation::Finish(const std::shared_ptr<TrackEntry>& entry) {
    if (entry->ended) return;
    entry->ended = true;
    RunAll(entry->end, *entry);
    RunAll(state.End, *entry);
}

void SkeletonAnimation::Update() {
    const double scale = static_cast<double>(timeScale) * static_cast<double>(state.timeScale);
    if (!(scale > 0.0)) return;
    const engine::Ref<SkeletonAnimation> self(this);
    for (size_t t = 0; t < state.tracks_.size(); ++t) {
        std::shared_ptr<TrackEntry> entry = state.tracks_[t];
        if (!entry || !(entry->timeScale > 0.0f)) continue;
        float step = static_cast<float>(engine::Time::DeltaTime() * scale * static_cast<double>(entry->timeScale));
        for (int pass = 0; pass < kMaxPassesPerStep && step > 0.0f; ++pass) {
            const float left = entry->length - entry->trackTime;
            if (step < left - 1e-5f) {
                entry->trackTime += step;
                break;
            }
            step -= std::max(left, 0.0f);
            entry->trackTime = entry->length;
            RunAll(entry->complete, *entry);
            if (!self) return;
            RunAll(state.Complete, *entry);
            if (!self) return;
            if (state.tracks_.size() <= t || state.tracks_[t] != entry) break;  // a handler set another
            if (!entry->loop) {
                state.tracks_[t] = nullptr;
                Finish(entry);
                if (!self) return;
                break;
            }
            entry->trackTime = 0.0f;
            if (entry->length <= 0.0f) break;
        }
    }
}

}  // namespace render2d
