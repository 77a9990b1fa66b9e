#include "game/scene/SkeletonPictures.h"

#include "foundation/assets/UICache.h"
#include "platform/engine/Paths.h"
#include "platform/ui/SkeletonData.h"

namespace Korvel::Delvmar {

size_t LoadSkeletonPictures() { return LoadSkeletonPictures(engine::Paths::AssetsDir() / kSkeletonFile); }

size_t LoadSkeletonPictures(const std::filesystem::path& file) {
    // Without the atlas (headless) the parts keep their names and draw nothing.
    const auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return ui::LoadSkeletonFile(file.string(), [&atlas](const std::string& name) -> ui::SpritePtr {
        return atlas ? (*atlas)[name] : nullptr;
    });
}

}  // namespace Korvel::Delvmar
