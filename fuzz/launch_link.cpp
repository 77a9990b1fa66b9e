// A launch link as the activity hands it over: any text parsed as a URI, its query read for the
// promo code the way the backend SDK reads it. Never crashing; a code is only ever a non-empty
// value of a "code=" parameter, the same one the query's parameter lookup gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backend/ovra/Codes.h"
#include "platform/android/Uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const android::Uri link = android::Uri::Parse(text);
    (void)link.Host();
    (void)link.Query();
    const auto& query = link.EncodedQuery();
    if (!query) return 0;
    using Korvel::OVRA::Modules::Codes::CodesModule;
    const auto code = CodesModule::CodeOfQuery(*query);
    const android::Uri again = android::Uri::Parse("?" + *query);
    const bool hasValue = again.HasQueryValue("code");
    const auto parameter = again.QueryParameter("code");
    if (hasValue && !parameter) std::abort();
    if (code) {
        if (code->empty() || !hasValue || parameter != code) std::abort();
    } else if (hasValue && parameter && !parameter->empty()) {
        std::abort();
    }
    return 0;
}
