#pragma once

#include <cstdint>
#include <string>

namespace Korvel::Dodevirur {

// Graphic scale: the art set of a device. There is no value 1.
enum class Scale : int32_t { Undefined = 0, x2 = 2, x3 = 3, x4 = 4, x5 = 5 };

enum class CacheState : int32_t { InitializeFailed = -1, NotInitiated = 0, Initialising = 1, Initialized = 2 };

struct ScaleUtils {
    // "x2" .. "x5", "Undefined" for 0: the name of a bundle's atlas folder.
    static std::string FolderName(Scale scale);
    // A UI factor truncated and clamped to 2..5.
    static Scale FromFactor(float factor);
};

}  // namespace Korvel::Dodevirur

namespace Korvel::Utils::Scaling {

// What picks the art set and the UI scale factor of a canvas key.
class IScaleSelector {
public:
    virtual ~IScaleSelector() = default;
    virtual Dodevirur::Scale GraphicScale() = 0;
    virtual float CurrentScale() = 0;
    virtual void DetectScale() = 0;
};

}  // namespace Korvel::Utils::Scaling
