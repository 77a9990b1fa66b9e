#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Ordered form fields: the order is what the server receives.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte outside the unreserved set (letters, digits, "-", ".", "_", "~"),
// so a value can never add a separator ("&", "=", "?", "#") to an address or a form body.
// Text is taken as UTF-8 bytes. With spaceAsPlus a blank becomes "+" (form bodies).
std::string PercentEncode(std::string_view text, bool spaceAsPlus = false);

// Decodes "%XX" escapes (and "+" as a blank when plusAsSpace); malformed escapes stay as they are.
std::string PercentDecode(std::string_view text, bool plusAsSpace = false);

// "application/x-www-form-urlencoded" body: key=value pairs joined by "&" in the given order.
std::string FormEncode(const FormFields& fields);

// The url with the fields appended as a query ("?" first, or "&" when the url already has a query).
std::string AppendQuery(std::string_view url, const FormFields& fields);

}  // namespace net
