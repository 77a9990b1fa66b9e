#pragma once

#include <cstddef>
#include <filesystem>

namespace Korvel::Delvmar {

// The skeleton data of the game's pictures (the garage's engine, battery and hull top, the mine's
// ladles), "skeletons/skeletons.json" under the assets, with its sprites from the "game" atlas.
inline constexpr const char* kSkeletonFile = "skeletons/skeletons.json";

// Loads the file into the engine's skeleton library; what cannot be read is logged and shows
// nothing. Returns how many skeletons were loaded.
size_t LoadSkeletonPictures();
size_t LoadSkeletonPictures(const std::filesystem::path& file);

}  // namespace Korvel::Delvmar
