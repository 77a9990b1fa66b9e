#pragma once

#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drop {

// The brilliant: worth the coins per second times one of these seconds.
class UniqRes : public engine::Component {
public:
    float usualGameTime = 0.0f;
    float advGameTime = 0.0f;
};

}  // namespace Korvel::Delvmar::Drop
