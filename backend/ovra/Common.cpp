/*
 * Reads texts from the running configuration and computes the hash that serves as server key. The
 * getters look the configuration up on each call and return an empty text while there is no
 * runtime, manager, state or configuration.
 */
#include "backend/ovra/Common.h"

#include <fmt/format.h>

#include "backend/ovra/Manager.h"
#include "backend/ovra/Runtime.h"
#include "foundation/core/Security.h"

namespace Korvel::OVRA::Utils {

namespace {
// The pointer leads into the manager's state, so it is used at once and not kept; the getters
// return copies.
const Configuration* Running() {
    if (!Runtime::Exists()) return nullptr;
    const auto& manager = Runtime::Current().Manager();
    return manager && manager->State() ? manager->State()->Configuration() : nullptr;
}
}  // namespace

void Common::SafeInvoke(const FailBlock& onFail, FailCode code, const std::string& message) {
    DelegateUtils::SafeInvoke(onFail, static_cast<int64_t>(code), message);
}

std::string Common::ApiUrl() {
    const auto* c = Running();
    return c ? c->apiUrl : std::string();
}

std::string Common::Version() {
    const auto* c = Running();
    return c ? c->version : std::string();
}

std::string Common::SecretKey() {
    const auto* c = Running();
    return c ? c->secretKey : std::string();
}

std::string Common::FilesTagSalt() {
    const auto* c = Running();
    return c ? c->filesTagSalt : std::string();
}

std::string Common::StoreKey() {
    const auto* c = Running();
    return c ? c->storeKey : std::string();
}

// In the format, {0} is the input, {1} the random key and {2} the secret: "{1}{0}" with "a" and
// "r" hashes "ra".
std::string Security::GetServerKey(const std::string& input, const std::string& randKey, const std::string& format) {
    std::string text;
    try {
        text = fmt::format(fmt::runtime(format), input, randKey, Common::SecretKey());
    } catch (const fmt::format_error&) {
        // A malformed format does not throw to the caller; the empty text is hashed instead.
        text.clear();
    }
    return ::Korvel::Utils::Security::GetMD5Hash(text, ::Korvel::Utils::Security::MD5Format::lower);
}

}  // namespace Korvel::OVRA::Utils
