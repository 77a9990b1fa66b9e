#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "bench/support/Floor.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/Log.h"
#include "tests/framework/save/SaveHarness.h"

using namespace savetest;

namespace {

// A document of about 200 KB of JSON text: many small game lists, as the game's entry has.
ordered_json MakeGameEntry() {
    ordered_json lists = ordered_json::array();
    for (size_t i = 0, size = 0; size < 200 * 1024; ++i) {
        ordered_json list = {{"R" + std::to_string(i), ordered_json::array({{{"cnt", 123456.789 * static_cast<double>(i)}},
                                                                            {{"nlck", i % 2 == 0}},
                                                                            {{"utk", 1700000000 + i}}})}};
        size += list.dump().size() + 1;
        lists.push_back(std::move(list));
    }
    return {{"time", "1700000000"}, {"version", "1"}, {"fst", "1690000000"}, {"save", lists}};
}

// Built once, outside both timed loops: the sanitized build takes longer to make it than to save it.
const ordered_json& GameEntry() {
    static const ordered_json entry = MakeGameEntry();
    return entry;
}

void BM_GenerateEncodeWrite(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    TestDevice device;
    World world;
    world.Init();
    FakeSaveable game("game", GameEntry());
    world.Provider().SetSaveable(&game);
    for (auto _ : state) world.save->Save();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(world.save->GameSaveFileText().size()));
    state.counters["file_bytes"] = static_cast<double>(world.save->GameSaveFileText().size());
}
BENCHMARK(BM_GenerateEncodeWrite)->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    TestDevice device;
    {
        World world;
        world.Init();
        FakeSaveable game("game", GameEntry());
        world.Provider().SetSaveable(&game);
        world.save->Save();
    }
    for (auto _ : state) {
        World world;
        world.Init();
        if (world.save->SaveStatus() != SaveStatus::Valid) state.SkipWithError("document not valid");
        benchmark::DoNotOptimize(world.Provider().GetSaveDataByKey("game"));
    }
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond);

// The comparisons run on a memory file system where there is one: its fsync costs nothing, so the
// figures compare the work on the bytes, not the disk.
void OnMemoryFileSystem() {
    struct stat info {};
    if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) ::setenv("TMPDIR", "/dev/shm", 1);
}

// The entry of the game, handed over as a game hands over what it just built (moved, not copied).
class HandOver : public ISaveable {
public:
    ordered_json data;
    Features::Save::SaveData ToSaveData() override { return {"game", std::move(data)}; }
};

void WriteWhole(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat info {};
    ::fstat(fd, &info);
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    ::close(fd);
    return text;
}

std::string Md5Upper(std::string_view a, std::string_view b, std::string_view c) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    EVP_DigestUpdate(ctx, a.data(), a.size());
    EVP_DigestUpdate(ctx, b.data(), b.size());
    EVP_DigestUpdate(ctx, c.data(), c.size());
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// The file text of a document the plainest way: nlohmann's dump, OpenSSL's Base64 and MD5.
std::string FloorEncode(const ordered_json& document) {
    const std::string text = InvariantNumber::DumpJson(document);
    std::string base64((text.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    base64.resize(static_cast<size_t>(n));
    return Md5Upper(base64, kTestConstant, kTestSalt) + base64;
}

// Save: the document assembled from the parts handed over, encoded, tagged and written, against the
// dump, Base64, MD5 and write of the same document. Both sides own what they save and release it
// (the save frees the entry the game handed over; the floor frees its document): the making of
// the parts is untimed on both sides. "ratio_without_release" compares with the floor keeping it.
void BM_SaveAgainstFloor(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    OnMemoryFileSystem();
    TestDevice device;
    World world;
    world.Init();
    HandOver game;
    world.Provider().SetSaveable(&game);
    game.data = GameEntry();
    world.save->Save();
    const std::string written = world.save->GameSaveFileText();
    const ordered_json document = ordered_json::parse(DecodeUnchecked(written));
    if (FloorEncode(document) != written) benchsupport::Fail(state, "the floor does not write the same bytes");
    const std::string floorPath = (device.dir.path / "floor.state").string();
    ordered_json owned;
    benchsupport::CompareToFloor(
        state, 1.3,
        [&] {
            WriteWhole(floorPath, FloorEncode(owned));
            owned = nullptr;
        },
        [&] { world.save->Save(); },
        [&] {
            game.data = GameEntry();
            owned = document;
        });
    if (world.save->GameSaveFileText() != written) benchsupport::Fail(state, "the saves differ");
    const auto kept = benchsupport::Measure([&] { WriteWhole(floorPath, FloorEncode(document)); },
                                            [&] { world.save->Save(); }, [&] { game.data = GameEntry(); });
    state.counters["ratio_without_release"] = kept.Ratio();
    state.counters["file_bytes"] = static_cast<double>(written.size());
}
BENCHMARK(BM_SaveAgainstFloor)->Apply(benchsupport::Comparison);

// Load: the document read, checked, decoded and handed out at start-up, against the read, MD5,
// Base64 decoding and parse of the same file.
void BM_LoadAgainstFloor(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    OnMemoryFileSystem();
    TestDevice device;
    {
        World world;
        world.Init();
        FakeSaveable game("game", GameEntry());
        world.Provider().SetSaveable(&game);
        world.save->Save();
    }
    const std::string mainPath = device.Main().string();
    std::optional<World> world;
    bool valid = true;
    benchsupport::CompareToFloor(
        state, 1.3,
        [&] {
            const std::string text = ReadWhole(mainPath);
            const std::string_view base64 = std::string_view(text).substr(32);
            if (Md5Upper(base64, kTestConstant, kTestSalt) != std::string_view(text).substr(0, 32)) valid = false;
            std::string decoded(base64.size() / 4 * 3 + 1, '\0');
            int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                    reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
            decoded.resize(n < 0 ? 0 : static_cast<size_t>(n));
            while (!decoded.empty() && decoded.back() == '\0') decoded.pop_back();  // the fill's zero bytes
            benchmark::DoNotOptimize(ordered_json::parse(decoded, nullptr, false));
        },
        [&] {
            world->Init();
            valid = valid && world->save->SaveStatus() == SaveStatus::Valid &&
                    world->Provider().GetSaveDataByKey("game") != nullptr;
        },
        [&] {
            world.reset();
            world.emplace();
        });
    world.reset();
    if (!valid) benchsupport::Fail(state, "the document did not load");
}
BENCHMARK(BM_LoadAgainstFloor)->Apply(benchsupport::Comparison);

}  // namespace
