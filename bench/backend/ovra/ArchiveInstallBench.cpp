/*
 * Times an archive install, which checks an MD5 signature and then unpacks, against a bare libzip
 * copy of the same entries. One zip is built on first use and shared by both benchmarks, and its
 * scratch directory also holds the output trees, which are removed before each extraction. The
 * second benchmark sets its fastest install against the fastest of five bare extracts and
 * publishes the ratio as a counter.
 */
#include <benchmark/benchmark.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "backend/ovra/Files.h"
#include "foundation/core/Security.h"
#include "platform/archive/Zip.h"
#include "tests/framework/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Korvel::OVRA::Modules::Files::FilesModule;
using Korvel::Utils::Security;

constexpr const char* kSecret = "bench-secret";

// 100 JSON files of about 20 KB each under Resources/, about 2 MB in all.
struct Archive {
    // Must stay above path: members are initialised in declaration order, and path is built from
    // this directory.
    testsupport::ScratchDir dir{"delvmar-bench-archive-"};
    std::string path = (dir.path / "files.zip").string();
    std::string hash;
    Archive() {
        std::vector<archive::ZipWriter::File> files;
        for (int f = 0; f < 100; ++f) {
            std::string json = "{\"rows\":[";
            // The size is tested before each row, so a file ends just past 20480 bytes. Under 1000
            // rows fit, so ids never overlap between files: f = 1, r = 2 gives id 1002, name
            // row5831 and value 63.25.
            for (int r = 0; json.size() < 20 * 1024; ++r)
                json += (r ? "," : "") + std::string("{\"id\":") + std::to_string(f * 1000 + r) +
                        ",\"name\":\"row" + std::to_string(r * 7919 % 10007) + "\",\"value\":" +
                        std::to_string((r * 31 + f) % 977) + ".25}";
            json += "]}";
            files.push_back({"Resources/file" + std::to_string(f) + ".json", json});
        }
        std::string error;
        if (!archive::ZipWriter::Write(path, files, error)) std::fprintf(stderr, "%s\n", error.c_str());
        hash = Security::GetMD5Hash("k1", kSecret, path).value_or("");
    }
};

const Archive& TheArchive() {
    // Built by the first call, which both benchmarks make before their timed loop, so creating the
    // zip is not measured.
    static const Archive archive;
    return archive;
}

// The floor: libzip alone copying every entry to its file.
bool BareExtract(const std::string& archivePath, const fs::path& out) {
    int code = 0;
    zip_t* zip = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr) return false;
    fs::create_directories(out / "Resources");
    char buffer[4096];
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        std::FILE* target = std::fopen((out / name).c_str(), "wb");
        ok = file != nullptr && target != nullptr;
        // An entry just over 20480 bytes takes five full buffers and a short sixth, so only the n
        // bytes read are written.
        for (zip_int64_t n; ok && (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            ok = std::fwrite(buffer, 1, static_cast<size_t>(n), target) == static_cast<size_t>(n);
        if (target != nullptr) std::fclose(target);
        if (file != nullptr) zip_fclose(file);
    }
    zip_discard(zip);
    return ok;
}

// Verify the signature, then unpack with the encoding, as an install does.
bool Install(const Archive& archive, const fs::path& out) {
    const auto signature = Security::GetMD5Hash("k1", kSecret, archive.path);
    if (!signature || *signature != archive.hash) return false;
    // Only the completion callback sets this, and it is read as soon as UnzipArchive returns, so
    // the callback must have run by then.
    bool ok = false;
    const std::vector<std::string> extensions{".json"};
    Korvel::OVRA::Utils::Unzipper::UnzipArchive(
        archive.path, out.string(), "", [&](const std::string& entry) { return FilesModule::KeptEncoded(entry, extensions); },
        [&] { ok = true; }, nullptr);
    return ok;
}

double SecondsOf(const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    // A failed run yields -1, which no real duration can be.
    if (!run()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareLibzipExtract(benchmark::State& state) {
    const auto& archive = TheArchive();
    const fs::path out = archive.dir.path / "bare";
    for (auto _ : state) {
        fs::remove_all(out);
        if (!BareExtract(archive.path, out)) state.SkipWithError("extract failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * 1024 * 1024);
}
BENCHMARK(BM_BareLibzipExtract)->Unit(benchmark::kMillisecond);

// Reports x_floor: the install's time over the bare extract's, both measured in this run.
void BM_VerifyUnpackEncode(benchmark::State& state) {
    const auto& archive = TheArchive();
    const fs::path bare = archive.dir.path / "floor";
    const fs::path out = archive.dir.path / "install";
    double floor = 1e9;
    for (int i = 0; i < 5; ++i) {
        fs::remove_all(bare);
        floor = std::min(floor, SecondsOf([&] { return BareExtract(archive.path, bare); }));
    }
    double best = 1e9;
    for (auto _ : state) {
        // Clearing the old output stays outside SecondsOf, so it is not in the ratio, though the
        // benchmark's own reported time includes it.
        fs::remove_all(out);
        const double seconds = SecondsOf([&] { return Install(archive, out); });
        if (seconds < 0) state.SkipWithError("install failed");
        best = std::min(best, seconds);
    }
    const double ratio = floor > 0 ? best / floor : 0;
    state.counters["x_floor"] = ratio;
#ifdef NDEBUG
    // Checked only when NDEBUG is defined. A 2 ms floor allows installs up to 8 ms.
    if (ratio > 4.0) state.SkipWithError("the install takes more than 4x the bare extract");
#endif
}
BENCHMARK(BM_VerifyUnpackEncode)->Unit(benchmark::kMillisecond);

}  // namespace
