/*
 * Reads named skeletons from JSON, keeps them in a library belonging to the current engine, and
 * works out where each part sits at a given time of an animation. LoadSkeletonFile drives the
 * loading: ReadSkeletons checks the text through a Reader per skeleton, the sprite callback swaps
 * names for real sprites, and SkeletonLibrary::Add stores the result. A bad skeleton is dropped
 * whole and reported, while the others still load. PoseSkeleton relies on the ranges checked here
 * and on the parts being sorted by order.
 */
#include "platform/ui/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace ui {

namespace {
using Json = nlohmann::ordered_json;

constexpr double kMaxExtent = 4096.0;  // units: a box, a part's place, size or bob
constexpr size_t kMaxName = 128;

// One skeleton's values; the first bad one stops it with a problem.
struct Reader {
    // Put in front of the problem text to say which skeleton it belongs to.
    std::string where;
    std::string problem;

    // Keeps the first problem alone and returns false, so a check can report and leave in one
    // statement.
    bool Fail(const std::string& what) {
        if (problem.empty()) problem = where + what;
        return false;
    }
    // An absent optional key succeeds and leaves target at its default. A value of another type is
    // turned into NaN, so the one range test rejects it as well. Both limits are allowed values.
    bool Number(const Json& in, const char* key, double low, double high, float& target, bool required) {
        auto it = in.find(key);
        if (it == in.end()) return required ? Fail(std::string(key) + " is missing") : true;
        const double v = it->is_number() ? it->get<double>() : NAN;
        if (!std::isfinite(v) || v < low || v > high)
            return Fail(std::string(key) + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
        target = static_cast<float>(v);
        return true;
    }
    // Works like Number for a list of exactly two. The target is written after both have passed,
    // so a half-good pair changes nothing.
    bool Pair(const Json& in, const char* key, double low, double high, engine::Vector2& target, bool required) {
        auto it = in.find(key);
        if (it == in.end()) return required ? Fail(std::string(key) + " is missing") : true;
        bool ok = it->is_array() && it->size() == 2;
        double v[2] = {0, 0};
        for (size_t i = 0; ok && i < 2; ++i) {
            v[i] = (*it)[i].is_number() ? (*it)[i].get<double>() : NAN;
            ok = std::isfinite(v[i]) && v[i] >= low && v[i] <= high;
        }
        if (!ok) return Fail(std::string(key) + " must be two numbers from " + std::to_string(low) + " to " + std::to_string(high));
        target = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        return true;
    }
    // Every key is optional. The limits protect PoseSkeleton: a period of at least 0.01 keeps its
    // division away from zero, and a pulse of at most 1 keeps the size factor between 0 and 2,
    // never negative.
    bool Motion(const Json& in, SkeletonMotion& m) {
        if (!in.is_object()) return Fail("a motion must be an object");
        return Pair(in, "bob", -kMaxExtent, kMaxExtent, m.bob, false) && Number(in, "pulse", 0, 1, m.pulse, false) &&
               Number(in, "period", 0.01, 600, m.period, false) && Number(in, "phase", 0, 1, m.phase, false);
    }
    bool Part(const Json& in, SkeletonPart& part) {
        if (!in.is_object()) return Fail("a part must be an object");
        auto sprite = in.find("sprite");
        if (sprite == in.end() || !sprite->is_string() || sprite->get_ref<const std::string&>().empty() ||
            sprite->get_ref<const std::string&>().size() > kMaxName)
            return Fail("a part's sprite must be a name of 1 to 128 characters");
        // This sprite carries nothing but the name read from the file. LoadSkeletonFile uses that
        // name to look up the real one.
        auto named = std::make_shared<Sprite>();
        named->name = sprite->get<std::string>();
        part.sprite = std::move(named);
        float order = 0;
        if (!Pair(in, "at", -kMaxExtent, kMaxExtent, part.at, false) ||
            !Pair(in, "size", 0, kMaxExtent, part.size, true) || !Number(in, "order", -1000, 1000, order, false))
            return false;
        // Read as a number and rounded to the nearest integer, halves away from zero: 1.5 becomes
        // 2 and -1.5 becomes -2. A part without an order gets 0.
        part.order = static_cast<int>(std::lround(order));
        auto motion = in.find("motion");
        if (motion == in.end()) return true;
        if (!motion->is_object() || motion->size() > 64) return Fail("motion must be an object of up to 64 animations");
        for (auto it = motion->begin(); it != motion->end(); ++it) {
            if (it.key().empty() || it.key().size() > kMaxName) return Fail("an animation name must have 1 to 128 characters");
            // The entry is created before it is checked, which does no harm because a failure
            // discards the whole skeleton.
            if (!Motion(it.value(), part.motions[it.key()])) return false;
        }
        return true;
    }
    // On failure data may hold some of the parts already, so the caller must throw it away.
    bool Skeleton(const Json& in, SkeletonData& data) {
        if (!in.is_object()) return Fail("must be an object");
        if (!Pair(in, "size", 0, kMaxExtent, data.size, true)) return false;
        auto parts = in.find("parts");
        if (parts == in.end() || !parts->is_array()) return Fail("parts must be a list");
        // Checked before any part is read, so an oversized list costs no further work.
        if (parts->size() > kMaxSkeletonParts) return Fail("has more than " + std::to_string(kMaxSkeletonParts) + " parts");
        for (const Json& p : *parts) {
            SkeletonPart part;
            if (!Part(p, part)) return false;
            data.parts.push_back(std::move(part));
        }
        // Equal orders keep the file's order.
        std::stable_sort(data.parts.begin(), data.parts.end(),
                         [](const SkeletonPart& a, const SkeletonPart& b) { return a.order < b.order; });
        return true;
    }
};

// A null list means the caller doesn't want the messages.
void Problem(std::vector<std::string>* problems, std::string line) {
    if (problems != nullptr) problems->push_back(std::move(line));
}

// The state behind SkeletonLibrary, held as a service of the engine. The map's std::less<> lets
// Find search by string_view without building a string. The shared pointers let a skeleton in use
// outlive its replacement or removal here.
struct Library {
    std::map<std::string, std::shared_ptr<const SkeletonData>, std::less<>> byName;
    // Tells a library that was filled with an empty list from one that was never filled.
    bool loaded = false;
};

// Null when no engine is current. The SkeletonLibrary methods then do nothing or answer as if it
// were empty.
Library* CurrentLibrary() {
    return engine::Engine::HasCurrent() ? &engine::Engine::Current().Service<Library>() : nullptr;
}
}  // namespace

// Appends one pose per part, in the parts' order, and doesn't clear out first. Each pose points
// into data.parts, so data must stay alive and unchanged while the poses are used.
void PoseSkeleton(const SkeletonData& data, std::string_view animation, float time, std::vector<SkeletonPose>& out) {
    for (const SkeletonPart& part : data.parts) {
        SkeletonPose pose{&part, part.at, part.size};
        auto found = animation.empty() ? part.motions.end() : part.motions.find(animation);
        // Parts with no motion under this name keep their rest place and size, as they all do for
        // an empty name or a time that isn't finite.
        if (found != part.motions.end() && std::isfinite(time)) {
            const SkeletonMotion& m = found->second;
            // The phase in whole turns first: a long-running clock keeps its precision.
            const double turns = std::fmod(static_cast<double>(time) / m.period + m.phase, 1.0);
            // One period is one full sine wave. At time 5 with period 4 and phase 0, turns is 0.25
            // and the wave is 1, so a bob of (0, 10) lifts the part by 10 and a pulse of 0.1 makes
            // it 1.1 times as large.
            const auto wave = static_cast<float>(std::sin(turns * 6.283185307179586));
            pose.at = {part.at.x + m.bob.x * wave, part.at.y + m.bob.y * wave};
            const float grow = 1.0f + m.pulse * wave;
            pose.size = {part.size.x * grow, part.size.y * grow};
        }
        out.push_back(pose);
    }
}

// Returns the skeletons that passed, in the order they are visited. Text that isn't JSON or has no
// "skeletons" object gives an empty list and one problem.
std::vector<SkeletonData> ReadSkeletons(std::string_view text, std::vector<std::string>* problems) {
    std::vector<SkeletonData> out;
    const auto read = engine::ReadJson(text);
    if (!read.value) {
        Problem(problems, "not JSON: " + read.error);
        return out;
    }
    const Json& root = *read.value;
    auto skeletons = root.is_object() ? root.find("skeletons") : root.end();
    if (!root.is_object() || skeletons == root.end() || !skeletons->is_object()) {
        Problem(problems, "\"skeletons\" must be an object of skeletons by name");
        return out;
    }
    for (auto it = skeletons->begin(); it != skeletons->end(); ++it) {
        // Counts accepted skeletons, so rejected ones don't use up the limit.
        if (out.size() == kMaxSkeletons) {
            Problem(problems, "more than " + std::to_string(kMaxSkeletons) + " skeletons: the rest are left out");
            break;
        }
        if (it.key().empty() || it.key().size() > kMaxName) {
            Problem(problems, "a skeleton name must have 1 to 128 characters");
            continue;
        }
        // A fresh Reader for each skeleton, since Fail holds on to its first problem and would
        // hide those of later ones.
        Reader reader{"skeleton \"" + it.key() + "\": ", {}};
        SkeletonData data;
        data.name = it.key();
        if (reader.Skeleton(it.value(), data)) out.push_back(std::move(data));
        else Problem(problems, reader.problem + "; it is left out");
    }
    return out;
}

// A skeleton with a known name replaces the old one, while code still holding the old pointer
// keeps it. The library counts as loaded even if the list is empty.
void SkeletonLibrary::Add(std::vector<SkeletonData> data) {
    Library* library = CurrentLibrary();
    if (library == nullptr) return;
    library->loaded = true;
    for (auto& d : data) {
        // Copied before d is moved from in the next statement, which needs the name as its key.
        std::string name = d.name;
        library->byName[std::move(name)] = std::make_shared<const SkeletonData>(std::move(d));
    }
}

// Null for an unknown name or without a current engine. The returned pointer stays valid after
// Clear or a later Add.
std::shared_ptr<const SkeletonData> SkeletonLibrary::Find(std::string_view name) {
    const Library* library = CurrentLibrary();
    if (library == nullptr) return nullptr;
    auto it = library->byName.find(name);
    return it == library->byName.end() ? nullptr : it->second;
}

bool SkeletonLibrary::Loaded() {
    const Library* library = CurrentLibrary();
    return library != nullptr && library->loaded;
}

void SkeletonLibrary::Clear() {
    // Assigning a new Library also resets loaded, so Loaded() is false until the next Add.
    if (Library* library = CurrentLibrary()) *library = Library{};
}

// Returns how many skeletons were accepted. If the file can't be read, Add isn't called and the
// library stays as it was.
size_t LoadSkeletonFile(const std::string& path, const std::function<SpritePtr(const std::string&)>& sprite) {
    const auto text = engine::ReadFile(path);
    if (!text) {
        engine::LogError("Skeletons: " + path + " cannot be read; skeleton pictures show nothing");
        return 0;
    }
    std::vector<std::string> problems;
    std::vector<SkeletonData> data = ReadSkeletons(*text, &problems);
    for (const auto& problem : problems) engine::LogError("Skeletons: " + path + ": " + problem);
    // The callback may be empty, and it may return null for a name it doesn't know. In both cases
    // the part keeps the sprite that holds just its name.
    if (sprite)
        for (auto& d : data)
            for (auto& part : d.parts)
                if (SpritePtr found = sprite(part.sprite->name)) part.sprite = std::move(found);
    // Taken before the move below, after which the size of data can't be relied on.
    const size_t count = data.size();
    SkeletonLibrary::Add(std::move(data));
    return count;
}

}  // namespace ui
