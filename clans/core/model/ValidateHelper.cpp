#include "clans/core/model/ValidateHelper.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "clans/core/config/ClansLocalization.h"
#include "foundation/core/DateUtils.h"
#include "platform/ui/InputField.h"

namespace Clans {

namespace {
size_t Length(const std::optional<std::string>& text) { return text ? ui::Utf16Length(*text) : 0; }
}  // namespace

std::optional<std::string> ValidateHelper::GetPlayerNameValidationError(const std::optional<std::string>& nickname) {
    if (Length(nickname) < minNameLength) return "CLANS_ERROR_SHORT_NICKNAME";
    return std::nullopt;
}

std::optional<std::string> ValidateHelper::GetClanNameValidationError(const std::optional<std::string>& clanName) {
    const size_t length = Length(clanName);
    if (length < minNameLength) return "CLANS_ERROR_SHORT_CLANNAME";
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
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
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
