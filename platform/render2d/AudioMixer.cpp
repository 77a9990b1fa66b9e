/*
 * Keeps a tree of volume groups and turns their decibel levels into one linear gain. The mixer
 * owns its groups through groups_, while parent links and exposed parameters are raw pointers into
 * that same list. SetFloat writes a group's level by parameter name, and Gain reads it back by
 * walking from a group up to Master. Group pointers are handed out through Share, which needs the
 * mixer itself to be held by a shared_ptr, as Create arranges.
 */
#include "platform/render2d/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace render2d {

std::shared_ptr<AudioMixer> AudioMixerGroup::GetAudioMixer() const {
    return mixer_ != nullptr ? mixer_->shared_from_this() : nullptr;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    auto master = std::make_unique<AudioMixerGroup>();
    master->name_ = "Master";
    master->mixer_ = this;
    // Master must be the first entry, since Master() and AddGroup take groups_.front() for it.
    groups_.push_back(std::move(master));
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    // make_shared could not reach the private constructor.
    return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

AudioMixerGroupPtr AudioMixer::Share(AudioMixerGroup* group) {
    // Shares the mixer's ownership: a group handed out keeps its mixer (and so itself) alive.
    return AudioMixerGroupPtr(shared_from_this(), group);
}

AudioMixerGroupPtr AudioMixer::Master() { return Share(groups_.front().get()); }

AudioMixerGroupPtr AudioMixer::AddGroup(std::string name, const AudioMixerGroupPtr& parent, std::string exposedVolume) {
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = std::move(name);
    group->mixer_ = this;
    // A parent is fixed here and must already exist in this mixer, so the tree has no cycles and
    // the upward walks end.
    group->parent_ = parent && parent->mixer_ == this ? parent.get() : groups_.front().get();
    // Taken before the move below empties `group`; the object stays where it is on the heap, so
    // the pointer remains good.
    AudioMixerGroupPtr shared = Share(group.get());
    groups_.push_back(std::move(group));
    // When the parameter name is already taken, the group is still added and returned, just
    // without a parameter.
    if (!exposedVolume.empty()) ExposeVolume(shared, std::move(exposedVolume));
    return shared;
}

bool AudioMixer::ExposeVolume(const AudioMixerGroupPtr& group, std::string parameter) {
    if (!group || group->mixer_ != this || parameter.empty()) return false;
    for (const auto& e : exposed_)
        if (e.name == parameter) return false;
    exposed_.push_back({std::move(parameter), group.get()});
    return true;
}

std::vector<AudioMixerGroupPtr> AudioMixer::FindMatchingGroups(std::string_view subPath) {
    std::vector<AudioMixerGroupPtr> found;
    for (const auto& g : groups_) {
        std::string path = g->name_;
        // Builds the path from the leaf upwards, for example "Master/Music/Drums". Searching for
        // "Music" therefore finds Drums as well, and an empty `subPath` matches every group.
        for (const AudioMixerGroup* p = g->parent_; p != nullptr; p = p->parent_) path = p->name_ + "/" + path;
        if (path.find(subPath) != std::string::npos) found.push_back(Share(g.get()));
    }
    return found;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> names;
    for (const auto& e : exposed_) names.push_back(e.name);
    return names;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    for (auto& e : exposed_) {
        if (e.name != name) continue;
        // NaN keeps the old level, yet the call still returns true because the name is known.
        if (!std::isnan(value)) e.group->volumeDb_ = std::clamp(value, kMinDb, kMaxDb);
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    for (const auto& e : exposed_) {
        if (e.name != name) continue;
        value = e.group->volumeDb_;
        return true;
    }
    return false;
}

bool AudioMixer::ClearFloat(std::string_view name) { return SetFloat(name, 0.0f); }

float AudioMixer::DbToGain(float db) {
    // Written as a negated comparison so that NaN also gives silence. At -80 dB the formula would
    // leave 0.0001, not a true zero.
    if (!(db > kMinDb)) return 0.0f;
    return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

float AudioMixer::Gain(const AudioMixerGroup* group) {
    float gain = 1.0f;
    // Two levels of -6 dB give about 0.501 x 0.501 = 0.251. One silent parent silences the whole
    // branch, and a null group gives 1.
    for (const AudioMixerGroup* g = group; g != nullptr; g = g->parent_) gain *= DbToGain(g->volumeDb_);
    return gain;
}

}  // namespace render2d
