#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/Graphics.h"

namespace ui {

// A part's motion while one animation plays: it moves by `bob` and grows by `pulse` (a share of
// its size) along a sine of `period` seconds, starting `phase` turns in.
struct SkeletonMotion {
    engine::Vector2 bob{0, 0};
    float pulse = 0.0f;
    float period = 1.0f;
    float phase = 0.0f;
};

// One sprite of a skeleton picture: its centre and size in the skeleton's units (y up, the
// skeleton's origin in the middle of its box), drawn in ascending `order`.
struct SkeletonPart {
    SpritePtr sprite;  // by name until the owner of the atlas fills in the picture
    engine::Vector2 at{0, 0};
    engine::Vector2 size{0, 0};
    int order = 0;
    std::map<std::string, SkeletonMotion, std::less<>> motions;  // by animation name
};

// Our own picture form of skeleton data: a box and the sprites drawn in it.
struct SkeletonData {
    std::string name;
    engine::Vector2 size{0, 0};  // the box a UI picture fits into its rectangle
    std::vector<SkeletonPart> parts;  // in draw order
};

// A part as drawn at one moment: its centre and size in the skeleton's units.
struct SkeletonPose {
    const SkeletonPart* part;
    engine::Vector2 at;
    engine::Vector2 size;
};

// Where each part stands while `animation` is `time` seconds in; parts without a motion for it
// stay at rest. Appends to `out` in draw order.
void PoseSkeleton(const SkeletonData& data, std::string_view animation, float time, std::vector<SkeletonPose>& out);

// Limits of the file: a larger one is cut at these with a problem.
inline constexpr size_t kMaxSkeletons = 1024;
inline constexpr size_t kMaxSkeletonParts = 32;

// Reads a skeleton file: {"skeletons": {"<name>": {"size": [w, h], "parts": [{"sprite": "s",
// "at": [x, y], "size": [w, h], "order": n, "motion": {"<animation>": {"bob": [dx, dy],
// "pulse": p, "period": s, "phase": f}}}]}}}. A skeleton with a bad value is left out with a
// problem naming it; the others are kept. Never throws.
std::vector<SkeletonData> ReadSkeletons(std::string_view text, std::vector<std::string>* problems);

// The skeleton data known to the current engine, by name.
class SkeletonLibrary {
public:
    // Replaces the data of the same names; marks the library loaded.
    static void Add(std::vector<SkeletonData> data);
    // Null when the name is not known.
    static std::shared_ptr<const SkeletonData> Find(std::string_view name);
    // Some data was added (a name missing then is a fault of the data, worth an error).
    static bool Loaded();
    static void Clear();
};

// Reads the file and adds its skeletons, each part's sprite given by `sprite(name)` (null keeps
// the name only). A missing or damaged file, or a bad skeleton, logs an error; what is good is
// added. Returns how many skeletons were added.
size_t LoadSkeletonFile(const std::string& path, const std::function<SpritePtr(const std::string&)>& sprite);

}  // namespace ui
