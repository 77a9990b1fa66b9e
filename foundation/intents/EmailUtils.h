#pragma once

#include <string>
#include <string_view>

// The support e-mail: the player's and the device's details, opened as a "mailto:" link.
class EmailUtils {
public:
    // "PlayerID", "GameVersion", "OS", "Device" and "Config version" lines, then two empty lines.
    static std::string GenerateSupportEmailMessage(const std::string& playerId, const std::string& configVersion);
    // Logs the link at info level, then hands it to the engine's URL opener.
    static void SendMailByUrl(const std::string& playerId, const std::string& configVersion,
                              const std::string& address, const std::string& subject);
    // Percent-encodes everything but letters, digits and "-._~", so "&", "#", "%", "?" and "=" can
    // not cut the subject or the body; a blank is "%20" and any line break "%0D%0A".
    static std::string SafeUrl(std::string_view text);
};
