#pragma once

#include "framework/core/GCConfig.h"

namespace Korvel::OVRA {

// The SDK's settings asset is the framework's: the backend feature hands it to OVRA::Start.
using Configuration = OVRAConfiguration;

}  // namespace Korvel::OVRA
