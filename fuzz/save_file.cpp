// The save document as the save feature loads it at start and writes it back. The first byte
// says what the rest is: a whole file text; Base64 under a tag that matches; or a document text
// encoded the way the save feature writes it (so the fuzzer reaches the document reader).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/core/Security.h"
#include "framework/save/SaveCodec.h"
#include "platform/engine/Log.h"
#include "tests/framework/save/SaveHarness.h"

using namespace savetest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TestDevice* device = [] {
        engine::SetLogMinimumPrintLevel(engine::LogLevel::Error);
        return new TestDevice();
    }();
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string fileText;
    switch (data[0] % 3) {
        case 0: fileText = rest; break;
        case 1:
            fileText = Korvel::Utils::Security::GetMD5Hash(rest + kTestConstant + kTestSalt,
                                                           Korvel::Utils::Security::MD5Format::upper) +
                       rest;
            break;
        default: fileText = Save::SaveCodec(kTestConstant, kTestSalt).Encode(rest); break;
    }
    fs::remove_all(device->Damaged());
    WriteFile(device->Main(), fileText);
    World world;
    world.Init();
    if (!world.succeeded) std::abort();
    // What was loaded is handed on and written again.
    world.Provider().GetSaveDataByKey("game");
    world.save->Save();
    if (world.save->SaveStatus() == SaveStatus::Valid && ReadFile(device->Main()).empty()) std::abort();
    return 0;
}
