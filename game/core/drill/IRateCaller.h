#pragma once

namespace Korvel::Delvmar {

// Asks for the rate prompt; whoever answers decides by its own rules whether it opens.
class IRateCaller {
public:
    virtual ~IRateCaller() = default;
    virtual void RateCall() = 0;
};

}  // namespace Korvel::Delvmar
