/*
 * Reads the app's built-in text files through the engine's resource loader.
 */
#include "framework/core/ExternalServices.h"

#include "platform/engine/Resources.h"

std::optional<std::string> EngineTextAssets::Load(const std::string& relativePath) {
    return engine::Resources::LoadText(relativePath);
}
