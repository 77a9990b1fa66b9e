#pragma once

// What every service shares: the form reader with its bounds, the error answer, MD5 and the
// number texts the clients sign.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace servers {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

inline constexpr size_t kMaxBodyBytes = 64 * 1024;
inline constexpr size_t kMaxFields = 256;
inline constexpr size_t kMaxKeyBytes = 128;
inline constexpr size_t kDefaultTextBytes = 256;

// Error codes of the services' answers ("error_code"); 9 and 10 are the clans' own meanings.
enum ErrorCode : int64_t {
    kMalformed = 1,
    kWrongSignature = 2,
    kUnknownCommand = 3,
    kNotFound = 4,
    kNotAllowed = 5,
    kAlreadyUsed = 6,
    kStaleClanState = 9,
    kClanFull = 10,
};

// A refused request: answered as {"error_code": code, "error_msg": message}.
class RequestError : public std::runtime_error {
public:
    RequestError(int64_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int64_t Code() const { return code_; }

private:
    int64_t code_;
};

// Decodes an application/x-www-form-urlencoded text (also a query string) in field order.
// Nothing when it breaks a bound (field count, key length, total size) or holds a bad escape.
std::optional<Fields> ParseForm(std::string_view text);

// Typed access to a request's fields; every reader bounds what it accepts and throws
// RequestError(kMalformed) naming the field.
class FieldReader {
public:
    explicit FieldReader(const Fields& fields) : fields_(fields) {}
    const std::string* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // UTF-8 text of at most maxBytes bytes; required unless a fallback is given.
    std::string Text(std::string_view name, size_t maxBytes = kDefaultTextBytes) const;
    std::optional<std::string> OptionalText(std::string_view name, size_t maxBytes = kDefaultTextBytes) const;
    int64_t Int(std::string_view name, int64_t min, int64_t max) const;
    std::optional<int64_t> OptionalInt(std::string_view name, int64_t min, int64_t max) const;
    double Number(std::string_view name, double min, double max) const;
    std::optional<double> OptionalNumber(std::string_view name, double min, double max) const;
    // "name[0]", "name[1]", ... in index order, as the clients send lists.
    std::vector<std::string> List(std::string_view name, size_t maxItems, size_t maxBytes = kDefaultTextBytes) const;
    const Fields& All() const { return fields_; }

private:
    const Fields& fields_;
};

std::string Md5Hex(std::string_view data);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Six lower-case hex digits, as the clients draw their keys; also ids and private keys.
std::string RandomHex(size_t length);
// A double in the invariant general form with up to 15 significant digits ("1234", "0.5").
std::string NumberText(double value);
bool IsUtf8(std::string_view text);

Json Success(Json response);
Json Failure(int64_t code, const std::string& message);

// A JSON text from outside (seed, stored icon): nothing when it does not parse or nests deeper
// than the bound.
std::optional<Json> ReadJson(std::string_view text, int maxDepth = 64);

}  // namespace servers
