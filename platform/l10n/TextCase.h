#pragma once

#include <string>
#include <string_view>

namespace l10n {

// Case changes a term can get. Values are shared with the framework's modifier.
enum class TermModification { DontModify = 0, ToUpper = 1, ToLower = 2, ToUpperFirst = 3, ToTitle = 4 };

// UTF-8 case changes for Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic letters;
// other characters are kept. Invalid UTF-8 bytes become U+FFFD.
// ToUpperFirst: the first letter upper case, the rest as it is.
// ToTitle: the first letter of every word upper case, its other letters lower case.
// Any value outside the enum leaves the text as it is.
std::string ApplyModification(std::string_view text, TermModification modification);

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

}  // namespace l10n
