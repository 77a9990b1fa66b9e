/*
 * Splits CSV text into rows of fields in one pass over the characters, with a flag that tells
 * whether the scan is inside quotes. Characters gather in field, endField moves that into row, and
 * endRow moves row into rows. An error leaves at once through fail, without giving any rows.
 */
#include "platform/l10n/Csv.h"

namespace l10n {

std::optional<std::vector<CsvRow>> ParseCsv(std::string_view text, char separator, std::string* error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false;      // inside a quoted field
    bool wasQuoted = false;   // the current field began with a quote
    bool rowHasData = false;
    size_t line = 1;

    const auto fail = [&](const std::string& why) -> std::optional<std::vector<CsvRow>> {
        if (error) *error = "CSV line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    const auto endField = [&] {
        row.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it must be cleared before the next
        // field.
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        // A line holding nothing at all is skipped.
        if (rowHasData || row.size() > 1 || !row.front().empty()) rows.push_back(std::move(row));
        row.clear();
        rowHasData = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                    // The end of the text counts as a line end, so the last field may close
                    // without a newline.
                    const char next = i + 1 < text.size() ? text[i + 1] : '\n';
                    if (next != separator && next != '\n' && next != '\r') return fail("text after a closing quote");
                }
            } else {
                if (c == '\n') ++line;
                field.push_back(c);
            }
            continue;
        }
        if (c == '"' && field.empty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            // Keeps a line that holds only "" as a row with one empty field.
            rowHasData = true;
        } else if (c == separator) {
            endField();
            rowHasData = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // handled with the LF
        } else if (c == '\n') {
            endRow();
            ++line;
        } else {
            field.push_back(c);
        }
    }
    if (quoted) return fail("unterminated quoted field");
    // Adds a last line that has no line break; after a final LF nothing is left, so no extra row
    // appears.
    if (!field.empty() || !row.empty() || rowHasData) endRow();
    return rows;
}

}  // namespace l10n
