/*
 * Builds a "mailto:" link with the support details and opens it. SendMailByUrl takes the body from
 * GenerateSupportEmailMessage, passes subject and body through SafeUrl and joins them to the
 * address. The address itself goes in as given, so it must come ready for a link.
 */
#include "foundation/intents/EmailUtils.h"

#include <fmt/format.h>

#include "platform/android/Uri.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"

std::string EmailUtils::GenerateSupportEmailMessage(const std::string& playerId, const std::string& configVersion) {
    return fmt::format("PlayerID: {0}\nGameVersion: {1}\nOS: {2}\nDevice: {3}\nConfig version: {4}\n\n\n", playerId,
                       engine::Application::Version(), engine::Device::OperatingSystem(), engine::Device::Model(),
                       configVersion);
}

void EmailUtils::SendMailByUrl(const std::string& playerId, const std::string& configVersion,
                               const std::string& address, const std::string& subject) {
    const std::string url = "mailto:" + address + "?subject=" + SafeUrl(subject) +
                            "&body=" + SafeUrl(GenerateSupportEmailMessage(playerId, configVersion));
    engine::LogInfo(url);
    engine::Application::OpenURL(url);
}

std::string EmailUtils::SafeUrl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR followed by LF counts as one break, so the LF is skipped; LF followed by CR
            // counts as two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "%0D%0A";
        } else {
            // Goes on one byte at a time, so a UTF-8 character of several bytes reaches Encode in
            // pieces.
            out += android::Uri::Encode(text.substr(i, 1));
        }
    }
    return out;
}
