#pragma once

#include <string>

#include "backend/ovra/FailCode.h"
#include "foundation/core/Delegates.h"

namespace Korvel::OVRA::Utils {

// Null-safe callbacks with the SDK's codes and the running configuration's addresses and keys.
class Common {
public:
    static void SafeInvoke(const FailBlock& onFail, FailCode code, const std::string& message);

    // Of the configuration the running SDK was started with; empty before start.
    static std::string ApiUrl();
    static std::string Version();
    static std::string SecretKey();
    static std::string FilesTagSalt();
    static std::string StoreKey();
};

// Signatures of the SDK's own requests.
class Security {
public:
    // Lower-case hex MD5 of `format` filled with input as {0}, randKey as {1} and the secret key
    // as {2}.
    static std::string GetServerKey(const std::string& input, const std::string& randKey, const std::string& format);
};

}  // namespace Korvel::OVRA::Utils
