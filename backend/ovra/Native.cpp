/*
 * Answers the SDK's questions about the device by calling the active Android bridge. Each getter
 * goes through one shared reader, which turns a missing bridge or a failed call into a logged
 * warning and an empty optional. The getters then reduce that to the plain text or optional that
 * the adapter interface promises.
 */
#include "backend/ovra/Native.h"

#include "foundation/core/Logger.h"
#include "platform/android/AndroidBridge.h"

namespace Korvel::OVRA::Native::Android {

namespace {
constexpr const char* kTag = "OVRA";

template <class T>
std::optional<T> Read(const char* what, android::Result<T> (android::IAndroidBridge::*call)()) {
    auto* bridge = android::Active();
    if (bridge == nullptr) {
        GameCore::Logger::Warning(kTag, std::string("No bridge to read the ") + what);
        return std::nullopt;
    }
    auto result = (bridge->*call)();
    if (!result.Ok()) {
        GameCore::Logger::Warning(kTag, std::string("Cannot read the ") + what + ": " + result.outcome.message);
        return std::nullopt;
    }
    return std::move(result.value);
}
}  // namespace

std::optional<std::string> AndroidAdapter::GetDeviceId() {
    // The bridge's value is itself optional: the outer level is empty when the read failed, the
    // inner when the device has no identifier. Both end as none.
    auto id = Read("device id", &android::IAndroidBridge::SecureAndroidId);
    return id ? *id : std::nullopt;
}

std::string AndroidAdapter::GetDeviceOSVersion() {
    return Read("OS version", &android::IAndroidBridge::OsRelease).value_or(std::string());
}

std::string AndroidAdapter::GetCurentLocale() {
    std::string country = Read("locale", &android::IAndroidBridge::DefaultLocaleCountry).value_or(std::string());
    // Only ASCII letters change, whatever the C locale: "US" becomes "us".
    for (char& c : country)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return country;
}

std::optional<std::string> AndroidAdapter::GetIntentQuery() {
    auto data = Read("launch link", &android::IAndroidBridge::LaunchIntentData);
    // The first test covers a failed read, the second a launch without a link.
    if (!data || !*data) return std::nullopt;
    return (*data)->EncodedQuery();
}

}  // namespace Korvel::OVRA::Native::Android
