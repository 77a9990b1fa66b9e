/*
 * Builds store addresses and Android intents and starts them through the active bridge. The public
 * methods prepare an intent and Start sends it, or returns the NoBridge outcome when there is no
 * bridge. App pages go through OpenAppPage, which has a second address to try, while the developer
 * page uses the web address at once. No state is kept between calls; the bridge is looked up each
 * time.
 */
#include "foundation/intents/NativeUtils.h"

namespace {

constexpr const char* kStoreWeb = "https://play.google.com/store/apps/";

android::Outcome Start(const android::Intent& intent) {
    android::IAndroidBridge* bridge = android::Active();
    if (bridge == nullptr) return android::NoBridge();
    return bridge->StartActivity(intent);
}

android::Intent View(const std::string& address) {
    return android::Intent(android::kActionView, android::Uri::Parse(address));
}

android::Outcome OpenAppPage(const std::string& appId) {
    android::Outcome outcome = Start(View(NativeUtils::StoreAppUri(appId)));
    // Only a missing activity leads to the second try. Success, a missing bridge and other
    // failures return as they are; after a second try the caller sees that outcome alone.
    if (!outcome.IsActivityNotFound()) return outcome;
    // No store app on this device: its web page instead.
    return Start(View(NativeUtils::StoreWebAppPage(appId)));
}

}  // namespace

std::string NativeUtils::StoreAppUri(const std::string& appId) {
    // The id is encoded so that a character such as "&" stays part of its value.
    return "market://details?id=" + android::Uri::Encode(appId);
}

std::string NativeUtils::StoreWebAppPage(const std::string& appId) {
    return std::string(kStoreWeb) + "details?id=" + android::Uri::Encode(appId);
}

std::string NativeUtils::StoreWebDeveloperPage(const std::string& developerId) {
    return std::string(kStoreWeb) + "dev?id=" + android::Uri::Encode(developerId);
}

android::Outcome NativeUtils::ShareUrl(const std::string& url, const std::string& shareText,
                                       const std::string& chooserCaption, const std::string& /*image*/) {
    android::Intent send(android::kActionSend);
    send.type = "text/plain";
    // Text and link share one extra, parted by a blank; with an empty text the extra starts with
    // that blank.
    send.PutExtra(android::kExtraText, shareText + " " + url);
    return Start(android::Intent::CreateChooser(std::move(send), chooserCaption));
}

android::Outcome NativeUtils::OpenStore(const std::string& developerId) {
    return Start(View(StoreWebDeveloperPage(developerId)));
}

android::Outcome NativeUtils::OpenApplicationStore(const std::string& appId) { return OpenAppPage(appId); }

android::Outcome NativeUtils::OpenRate(const RateData& rateData) { return OpenAppPage(rateData.appId); }

android::Outcome NativeUtils::SendEmail(const std::string& address, const std::string& subject,
                                        const std::optional<std::string>& text) {
    // The "mailto:" address limits the choice to apps that handle mail. Subject and text travel as
    // extras, so they need no percent-encoding here.
    android::Intent mail(android::kActionSendTo, android::Uri::Parse("mailto:" + address));
    mail.PutExtra(android::kExtraSubject, subject);
    if (text) mail.PutExtra(android::kExtraText, *text);
    return Start(android::Intent::CreateChooser(std::move(mail), std::nullopt));
}

android::Result<std::string> NativeUtils::GetOSVersion() {
    android::IAndroidBridge* bridge = android::Active();
    // The failure is wrapped in the Result, so a caller can tell it from a version text.
    if (bridge == nullptr) return android::Result<std::string>::Failed(android::NoBridge());
    return bridge->OsRelease();
}
