#pragma once

#include <cstdint>
#include <string>

// `Scale` and `IScaleSelector` are declared once, beside the UI components that read them too.
#include "foundation/ui/IScaleSelector.h"

namespace Korvel::Dodevirur {

enum class CacheState : int32_t { InitializeFailed = -1, NotInitiated = 0, Initialising = 1, Initialized = 2 };

struct ScaleUtils {
    // "x2" .. "x5", "Undefined" for 0: the name of a bundle's atlas folder.
    static std::string FolderName(Scale scale);
    // A UI factor truncated and clamped to 2..5.
    static Scale FromFactor(float factor);
};

}  // namespace Korvel::Dodevirur
