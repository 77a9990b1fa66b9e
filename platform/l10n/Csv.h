#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

using CsvRow = std::vector<std::string>;

// RFC 4180 style: fields may be quoted; inside quotes the separator, line breaks and doubled
// quotes ("") are literal. Rows end at LF or CRLF; a leading UTF-8 byte-order mark is skipped;
// blank lines are skipped. Returns nothing (and sets error) on an unterminated quote or a
// quote that is followed by anything other than a separator or a line end.
std::optional<std::vector<CsvRow>> ParseCsv(std::string_view text, char separator, std::string* error = nullptr);

}  // namespace l10n
