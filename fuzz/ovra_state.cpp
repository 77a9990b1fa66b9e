// The backend SDK's state file: a list of records, each a key and a text that is itself parsed
// by the module that owns it. What is read is written again and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/ovra/OutsideJson.h"
#include "backend/ovra/Saving.h"

namespace StateFileCodec = Korvel::OVRA::Saving::StateFileCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto saves = StateFileCodec::Decode(text);
    if (!saves) return 0;
    for (const auto& save : *saves) (void)Korvel::OVRA::ParseOutsideJson(save.Data());
    auto again = StateFileCodec::Decode(StateFileCodec::Encode(*saves));
    if (!again || *again != *saves) std::abort();
    return 0;
}
