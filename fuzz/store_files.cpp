// The desktop store's files: the products file and its own records. The first byte says which
// the rest is. Records read are written again and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sdk/store/DesktopStore.h"

namespace {
bool Same(const sdk::store::StoreRecords& a, const sdk::store::StoreRecords& b) {
    if (a.unconfirmed.size() != b.unconfirmed.size() || a.subscriptions != b.subscriptions || a.orders != b.orders)
        return false;
    for (size_t i = 0; i < a.unconfirmed.size(); ++i) {
        const auto &x = a.unconfirmed[i], &y = b.unconfirmed[i];
        if (x.sku != y.sku || x.json != y.json || x.signature != y.signature || x.type != y.type) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        for (const auto& product : sdk::store::ParseCatalog(text))
            if (product.id.empty()) std::abort();
        return 0;
    }
    const auto records = sdk::store::StoreRecords::Decode(text);
    for (const auto& purchase : records.unconfirmed)
        if (purchase.sku.empty()) std::abort();
    if (!Same(sdk::store::StoreRecords::Decode(records.Encode()), records)) std::abort();
    return 0;
}
