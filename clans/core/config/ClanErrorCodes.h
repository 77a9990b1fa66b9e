#pragma once

#include <cstdint>

namespace Clans {

struct ClanErrorCodes {
    // The clans server refused a join: the clan is full.
    static constexpr int64_t joinClanNoSlotsErrorCode = 10;
};

}  // namespace Clans
