/*
 * Checks names and formats small texts for the clans. The two name checks return a localisation
 * key instead of throwing, and the clan check decodes UTF-8 by hand to reject names nobody could
 * see. The formatters turn missing values into a fixed or empty text.
 */
#include "clans/core/model/ValidateHelper.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "clans/core/config/ClansLocalization.h"
#include "foundation/core/DateUtils.h"
#include "platform/ui/InputField.h"

namespace Clans {

namespace {
// A missing text has length 0, so it fails the minimum just as an empty one does.
size_t Length(const std::optional<std::string>& text) { return text ? ui::Utf16Length(*text) : 0; }

bool IsBlank(uint32_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return true;  // controls, space, no-break space
    if (c == 0x1680 || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
        c == 0x2060 || c == 0x3000 || c == 0xFEFF)
        return true;
    return false;
}
}  // namespace

bool ValidateHelper::HasVisibleCharacter(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow: 0xC2 >> 5 is 6, so one does. A stray
        // continuation byte such as 0x80 matches no pattern and gives -1.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // A broken sequence is not blank: it is shown as a replacement mark.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) return true;
        // The mask keeps the lead's payload bits. For C2 A0 it is 0x1F, leaving 2; (2 << 6) | 0x20
        // is 0xA0, the no-break space, which is blank.
        uint32_t c = extra == 0 ? lead : (lead & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return true;
            c = (c << 6) | (next & 0x3F);
        }
        if (!IsBlank(c)) return true;
        i += static_cast<size_t>(extra) + 1;
    }
    return false;
}

std::optional<std::string> ValidateHelper::GetPlayerNameValidationError(const std::optional<std::string>& nickname) {
    if (Length(nickname) < minNameLength) return "CLANS_ERROR_SHORT_NICKNAME";
    return std::nullopt;
}

std::optional<std::string> ValidateHelper::GetClanNameValidationError(const std::optional<std::string>& clanName) {
    const size_t length = Length(clanName);
    // Tested before the upper limit, so thirty spaces are reported as too short, not too long.
    if (length < minNameLength || !HasVisibleCharacter(clanName.value_or(std::string()))) return "CLANS_ERROR_SHORT_CLANNAME";
    if (length > maxClanNameLength) return "CLANS_ERROR_LONG_CLANNAME";
    return std::nullopt;
}

std::string ValidateHelper::PlayerIdToTempNick(const std::string& playerId) {
    return ClansLocalization::Get("CLANS_DEFAULT_NICK", Modificator::DontModify) + "#" + playerId;
}

std::string ValidateHelper::ToMessageDate(int64_t unixSeconds) {
    using namespace std::chrono;
    // Server times beyond the years 1..9999 are clamped into them.
    constexpr int64_t first = -62135596800, last = 253402300799;
    const auto time = DateUtils::FromUnixTimestamp(std::clamp(unixSeconds, first, last));
    // floor rounds towards the earlier day, which keeps the clock positive before 1970: -1 gives
    // "11:59:59 12.31".
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    // Hours 0 and 12 both read 12, and 13 reads 1.
    const long hour12 = clock.hours().count() % 12 == 0 ? 12 : clock.hours().count() % 12;
    return fmt::format("{:02}:{:02}:{:02} {:02}.{:02}", hour12, clock.minutes().count(), clock.seconds().count(),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::string ValidateHelper::PlaceToString(int64_t place) {
    return place > 0 ? fmt::format("#{}", place) : std::string("#?");
}

std::string ValidateHelper::ValidateCountry(const std::optional<std::string>& country) {
    return country && !country->empty() ? *country : std::string("unk");
}

std::string ValidateHelper::FormatClanTag(const std::optional<std::string>& tag) {
    if (!tag || tag->empty()) return tag.value_or(std::string());
    if ((*tag)[0] == '#') return *tag;
    return "#" + *tag;
}

}  // namespace Clans
