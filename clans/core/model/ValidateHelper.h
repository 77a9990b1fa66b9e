#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Clans {

// The clans' text helpers. Lengths count UTF-16 code units.
struct ValidateHelper {
    static constexpr size_t minNameLength = 3;
    static constexpr size_t maxClanNameLength = 25;

    // A localisation key, or none when the name may be used. Player names have no upper limit.
    static std::optional<std::string> GetPlayerNameValidationError(const std::optional<std::string>& nickname);
    // A clan name also needs one visible character: an all-blank name counts as too short.
    static std::optional<std::string> GetClanNameValidationError(const std::optional<std::string>& clanName);
    // Whether the text has a character other than spaces, control and zero-width characters.
    static bool HasVisibleCharacter(const std::string& text);
    // The name of a player whose profile has no nickname yet.
    static std::string PlayerIdToTempNick(const std::string& playerId);
    // Unix seconds as "hh:mm:ss MM.dd" in UTC, the hour on the 12-hour clock without a mark.
    static std::string ToMessageDate(int64_t unixSeconds);
    // "#7"; "#?" for 0 or less.
    static std::string PlaceToString(int64_t place);
    // "unk" for no country.
    static std::string ValidateCountry(const std::optional<std::string>& country);
    // A leading "#" unless there is one or the tag is empty.
    static std::string FormatClanTag(const std::optional<std::string>& tag);
};

}  // namespace Clans
