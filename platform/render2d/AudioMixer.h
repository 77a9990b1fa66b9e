#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace render2d {

class AudioMixer;

// A group of a mixer: sources sent to it are heard at its volume times its parents' volumes.
// Holding a group keeps its mixer alive.
class AudioMixerGroup {
public:
    const std::string& Name() const { return name_; }
    // The mixer this group belongs to.
    std::shared_ptr<AudioMixer> GetAudioMixer() const;
    AudioMixerGroup* Parent() const { return parent_; }
    float VolumeDb() const { return volumeDb_; }

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixer* mixer_ = nullptr;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0.0f;
};

using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

// A mixer: a tree of groups under "Master" whose volumes (in decibels) may be exposed as named
// parameters. Levels run from -80 dB (silent) to +20 dB (ten times louder); the output is clipped.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kMinDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    // A mixer with its "Master" group.
    static std::shared_ptr<AudioMixer> Create(std::string name);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& Name() const { return name_; }
    AudioMixerGroupPtr Master();
    // A new group under `parent` (Master when null); its volume is exposed as `exposedVolume`
    // when that is not empty. A parent of another mixer is taken as Master.
    AudioMixerGroupPtr AddGroup(std::string name, const AudioMixerGroupPtr& parent = nullptr,
                                std::string exposedVolume = {});
    // Exposes the volume of a group of this mixer under `parameter` (false: not a group of this
    // mixer, or the name is taken or empty).
    bool ExposeVolume(const AudioMixerGroupPtr& group, std::string parameter);
    // Groups whose name or path ("Master/Music") contains `subPath`, in the order they were made.
    std::vector<AudioMixerGroupPtr> FindMatchingGroups(std::string_view subPath);
    std::vector<std::string> ExposedParameters() const;

    // An exposed parameter in decibels, clamped to [-80, 20] (a value that is not a number is
    // ignored). False, and nothing set, for a name that is not exposed.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    // Back to 0 dB.
    bool ClearFloat(std::string_view name);

    // The linear gain of `group`: its volume and every parent's, multiplied; 0 at -80 dB.
    static float Gain(const AudioMixerGroup* group);
    static float DbToGain(float db);

private:
    explicit AudioMixer(std::string name);
    AudioMixerGroupPtr Share(AudioMixerGroup* group);

    std::string name_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;  // Master first
    struct Exposed {
        std::string name;
        AudioMixerGroup* group;
    };
    std::vector<Exposed> exposed_;
};

}  // namespace render2d
