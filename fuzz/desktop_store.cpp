// The desktop store's records file store.json as a run meets it: loaded by the store (a damaged
// file is moved aside), a purchase bought on it (the order counter) and the file read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/sdk/store/DesktopStore.h"

namespace fs = std::filesystem;
using namespace sdk::store;

namespace {

// The input is judged twice, once by StoreRecords::Read directly and once by a store started on
// the same bytes, and the two must agree. One purchase is then driven through updates, and the
// file it leaves is parsed again to check the order counter. Each input starts from an emptied
// folder, so no records carry over from the one before.
const fs::path& Folder() {
    static const fs::path folder = [] {
        engine::SetLogMinimumPrintLevel(engine::LogLevel::Error);
        return fs::temp_directory_path() / ("delvmar-fuzz-store-" + std::to_string(::getpid()));
    }();
    return folder;
}

// The id must stay equal to the one in the catalog written below, since that is the only product
// listed there.
struct Item : IShopItem {
    std::string getInAppId() override { return "gold"; }
    int getProductType() override { return kConsumable; }
    void update(const std::string&, const std::string&, const std::string&) override {}
};

// Counts the outcomes the check below accepts. A cancellation is not counted, so a purchase that
// ended only in one would abort the run.
struct Heard : IPurchaseProcessor {
    int bought = 0, failed = 0;
    void processPurchase(std::shared_ptr<IProduct>) override { ++bought; }
    void purchaseFailed(const std::string&, const std::string&) override { ++failed; }
    void purchaseCanceled(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    fs::create_directories(Folder());
    const fs::path records = Folder() / "store.json";
    std::ofstream(Folder() / "catalog.json") << R"({"products": [{"id": "gold", "price": "1", "currency": "USD", "title": "Gold"}]})";
    std::ofstream(records, std::ios::binary) << text;

    // Taken from the text in memory, so it doesn't depend on what the store does to the file.
    const auto expected = StoreRecords::Read(text);
    auto heard = std::make_shared<Heard>();
    auto item = std::make_shared<Item>();
    DesktopStore store(DesktopStoreOptions{(Folder() / "catalog.json").string(), records.string(), 0.0,
                                           PurchaseChoice::Buy, false});
    bool ready = false;
    store.init({item}, heard, "key", [&] { ready = true; }, nullptr);
    // Readiness has to be reported by init or by this update of zero length.
    store.Update(0);
    if (!ready) std::abort();
    // A damaged file is kept aside untouched; a sound one is what the store holds.
    if (!expected) {
        if (store.Records().orders != 0 || !store.Records().unconfirmed.empty()) std::abort();
        auto aside = engine::ReadDataFile(records.string() + ".damaged");
        // The kept copy must match byte for byte.
        if (aside.status != engine::DataFileStatus::Ok || aside.text != text) std::abort();
    } else if (store.Records().orders != expected->orders ||
               store.Records().unconfirmed.size() != expected->unconfirmed.size()) {
        std::abort();
    }
    const int64_t before = store.Records().orders;
    store.purchaseInApp(item);
    // Four steps of 0.5 advance the store by 2.0 in all, within which an outcome must have been
    // heard.
    for (int i = 0; i < 4; ++i) store.Update(0.5);
    if (heard->bought + heard->failed < 1) std::abort();
    if (heard->bought > 0) {
        auto written = engine::ReadDataFile(records);
        if (written.status != engine::DataFileStatus::Ok) std::abort();
        const auto again = StoreRecords::Read(written.text);
        // The counter grows by exactly one: 7 orders before give 8 in the file, and a damaged
        // file, which starts at 0, gives 1.
        if (!again || again->orders != before + 1) std::abort();
    } else if (before != INT64_MAX) {
        // A purchase may fail only when the counter already stands at INT64_MAX and can't grow.
        std::abort();
    }
    return 0;
}
