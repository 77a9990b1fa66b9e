#pragma once

#include <optional>
#include <string>

namespace Korvel::OVRA::Native {

// The four facts only the operating system knows.
class INativeAdapter {
public:
    virtual ~INativeAdapter() = default;
    // A stable per-device identifier; none when the device has none.
    virtual std::optional<std::string> DeviceId() = 0;
    virtual std::string DeviceOSVersion() = 0;
    // The default locale's country in lower case; empty when it has none.
    virtual std::string CurrentLocale() = 0;
    // The query of the link that opened the app (without "?", still percent-encoded); none when
    // there is no link or it has no query.
    virtual std::optional<std::string> PendingQuery() = 0;
};

namespace Android {

// Over the process's bridge into Android's classes; every read asks anew. A failing bridge (or
// none) gives none (an empty text for the locale and the OS version) and a warning, never an
// error to the caller.
class AndroidAdapter : public INativeAdapter {
public:
    std::optional<std::string> DeviceId() override { return GetDeviceId(); }
    std::string DeviceOSVersion() override { return GetDeviceOSVersion(); }
    std::string CurrentLocale() override { return GetCurentLocale(); }
    std::optional<std::string> PendingQuery() override { return GetIntentQuery(); }

    static std::optional<std::string> GetDeviceId();
    static std::string GetDeviceOSVersion();
    static std::string GetCurentLocale();
    static std::optional<std::string> GetIntentQuery();
};

}  // namespace Android
}  // namespace Korvel::OVRA::Native
