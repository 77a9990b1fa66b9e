#pragma once

#include <cstdint>

namespace Networking {

// Server error codes that mean the local clans state is stale.
struct NetworkInvalidateCodes {
    static constexpr int64_t loadFeedInvalidateCode = 9;     // loading the clan feed
    static constexpr int64_t sendMessageInvalidateCode = 9;  // sending a chat message
};

}  // namespace Networking
