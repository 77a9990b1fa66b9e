// The skeleton pictures' file: any text gives skeletons within the file's limits whose poses are
// finite at any time, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> problems;
    const auto skeletons = ui::ReadSkeletons(std::string_view(reinterpret_cast<const char*>(data), size), &problems);
    if (skeletons.size() > ui::kMaxSkeletons) std::abort();
    const auto finite = [](engine::Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    std::vector<ui::SkeletonPose> poses;
    for (const auto& s : skeletons) {
        // Finiteness is tested as well as the sign, since a NaN size would pass both < 0 tests.
        if (s.name.empty() || s.parts.size() > ui::kMaxSkeletonParts || !finite(s.size) || s.size.x < 0 || s.size.y < 0)
            std::abort();
        for (size_t i = 0; i < s.parts.size(); ++i) {
            const auto& part = s.parts[i];
            if (!part.sprite || part.sprite->name.empty() || !finite(part.at) || !finite(part.size)) std::abort();
            // Parts stand in rising order with ties allowed: 1, 1, 2 passes, while 2, 1 aborts.
            if (i > 0 && s.parts[i - 1].order > part.order) std::abort();
            // Written as "not above zero" so that a NaN period aborts too; period <= 0 would let
            // it through.
            for (const auto& [animation, motion] : part.motions)
                if (!(motion.period > 0) || !finite(motion.bob) || !std::isfinite(motion.pulse)) std::abort();
        }
        // An animation that one part moves in is posed for the whole skeleton, so parts without
        // that motion must still give a pose. At time 1.0e7 neighbouring floats are a whole unit
        // apart, which tries poses far from zero.
        for (const auto& part : s.parts)
            for (const auto& [animation, motion] : part.motions)
                for (float time : {0.0f, 0.37f, 1.0e7f}) {
                    // Emptied so that the count below is this call's alone.
                    poses.clear();
                    ui::PoseSkeleton(s, animation, time, poses);
                    if (poses.size() != s.parts.size()) std::abort();
                    for (const auto& p : poses)
                        if (!finite(p.at) || !finite(p.size) || p.size.x < 0 || p.size.y < 0) std::abort();
                }
    }
    return 0;
}
