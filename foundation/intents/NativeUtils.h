#pragma once

#include <optional>
#include <string>

#include "platform/android/AndroidBridge.h"

// The store id of the app to rate.
struct RateData {
    std::string appId;
};

// Hands work over to Android through the active bridge: the share sheet, the store's pages and the
// e-mail chooser. A failure of the bridge is returned to the caller; only the store page falls back
// (to the store's web page) when no store app is installed.
class NativeUtils {
public:
    // The image is not used.
    static android::Outcome ShareUrl(const std::string& url, const std::string& shareText,
                                     const std::string& chooserCaption, const std::string& image = {});
    static android::Outcome OpenStore(const std::string& developerId);
    static android::Outcome OpenApplicationStore(const std::string& appId);
    static android::Outcome OpenRate(const RateData& rateData);
    // No text: no text extra at all.
    static android::Outcome SendEmail(const std::string& address, const std::string& subject,
                                      const std::optional<std::string>& text);
    static android::Result<std::string> GetOSVersion();

    static std::string StoreAppUri(const std::string& appId);
    static std::string StoreWebAppPage(const std::string& appId);
    static std::string StoreWebDeveloperPage(const std::string& developerId);
};
