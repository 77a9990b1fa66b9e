// A server answer: the envelope rule, then the typed reads and the form texts the clients and
// their converters apply to the "response" value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/core/JSONNodeExtension.h"
#include "foundation/net/DataConverter.h"
#include "foundation/net/NetworkEnvelope.h"
#include "foundation/net/NetworkForm.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads every member in every typed way, as a converter of an unknown answer might.
struct EveryReadConverter : DataConverter<unsigned> {
    using DataConverter::Convert;
    using DataConverter::DataConverter;

protected:
    bool Convert(unsigned& target, const Json& node) override {
        // A response that is not an object is refused here, and the refusal must still end in
        // exactly one callback, which the target below counts.
        if (!node.is_object()) return false;
        for (const auto& [key, value] : node.items()) {
            using namespace JSONNodeExtension;
            // The sum is unsigned, so a large or negative value wraps instead of overflowing. The
            // 64-bit and text reads add only a lowest bit: a text of 5 characters adds 1, one of 4
            // adds 0.
            target += static_cast<unsigned>(GetIntOrDefault(node, key, 0));
            target += static_cast<unsigned>(GetLongOrDefault(node, key, 0) & 1);
            target += static_cast<unsigned>(GetULongOrDefault(node, key, 0) & 1);
            target += GetDoubleOrDefault(node, key, 0.0) > 0 ? 1 : 0;
            target += GetFloatOrDefault(node, key, 0.0f) > 0 ? 1 : 0;
            target += GetBoolOrDefault(node, key, false) ? 1 : 0;
            target += static_cast<unsigned>(GetStringOrDefault(node, key, "").size() & 1);
            // This overload reads the value itself, with nullopt as its default, so it counts
            // whether a text came back.
            target += GetStringOrDefault(value, std::nullopt) ? 1 : 0;
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte is spent on the rule: 4 is even and picks ErrorMsgThenErrorMessage, 7 picks
    // ErrorMessageOnly. A one-byte input leaves an empty body.
    const auto rule = data[0] % 2 == 0 ? NetworkEnvelope::MessageRule::ErrorMsgThenErrorMessage
                                       : NetworkEnvelope::MessageRule::ErrorMessageOnly;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto outcome = NetworkEnvelope::Read(body, rule);
    if (!outcome.success) return 0;
    int calls = 0;
    EveryReadConverter converter([&](unsigned) { ++calls; }, [&](int64_t code, const std::string&) {
        if (code != -1) std::abort();
        ++calls;
    });
    converter.Convert(outcome.response);
    // Either callback adds one, so zero means a lost answer and two a doubled one.
    if (calls != 1) std::abort();
    // Only an object is flattened, anything else is replaced by an empty one; the two text forms
    // below take every kind of value.
    for (const auto& pair : NetworkForm::Flatten(outcome.response.is_object() ? outcome.response : Json::object()))
        (void)pair;
    (void)NetworkForm::MaskedDump(outcome.response);
    (void)NetworkForm::ValueText(outcome.response);
    return 0;
}
