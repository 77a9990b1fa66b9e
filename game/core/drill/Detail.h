#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drill {

// On every part template and part object: the garage's price of the level and the level itself.
class Detail : public engine::Component {
public:
    double price = 0.0;
    int32_t lvl = 1;  // from 1
};

}  // namespace Korvel::Delvmar::Drill
