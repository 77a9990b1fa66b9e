// Runs `delvmar --headless` against a loopback backend and checks what the backend SDK did:
//   delvmar_headless_ovra_driver <delvmar> <work folder> <shipped settings.json>
// Run 1: the shipped settings with verbose logging (no backend address: the SDK starts offline).
// Run 2 and 3: the same settings pointing at the fake backend, on one data folder; the version
// check names a signed archive of configuration files, which run 2 installs and run 3 keeps.
// Exit 0 when every check holds; the failed checks are printed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/DriverSupport.h"
#include "platform/archive/Zip.h"
#include "tests/fixtures/FakeServer.h"

namespace {

using namespace driver;

// Runs delvmar with its output into <log>; the exit code, or -1.
// The "ftrs" part of the save document (the tag is not checked here).
Json SavedFeatures(const fs::path& data) {
    const Json json = SavedDocument(data);
    return json.is_object() && json.contains("ftrs") ? json["ftrs"] : Json();
}

Json StateRecords(const fs::path& data) {
    auto list = Json::parse(ReadAll(data / "ovra" / "state.dic"), nullptr, false);
    Json records = Json::object();
    if (!list.is_array()) return records;
    for (const auto& r : list)
        if (r.is_object() && r.contains("key") && r.contains("data"))
            records[r["key"].get<std::string>()] = Json::parse(r["data"].get<std::string>(), nullptr, false);
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <delvmar> <work folder> <settings.json>\n";
        return 2;
    }
    const std::string exe = argv[1];
    const fs::path work = argv[2];
    FreshFolder(work);
    // The loopback backend is reached directly, whatever proxy the environment names.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);

    Json settings = Json::parse(ReadAll(argv[3]), nullptr, false);
    if (!settings.is_object()) {
        std::cerr << "cannot read " << argv[3] << "\n";
        return 2;
    }
    auto& ovra = settings["framework"]["ovra"]["ovraConfiguration"];
    ovra["verboseLogging"] = true;

    // Run 1: shipped settings, verbose.
    {
        std::ofstream(work / "verbose.json") << settings.dump(2);
        const fs::path data = work / "offline";
        const int code = Run(exe, {"--headless", "--frames", "600", "--data", data.string(), "--settings",
                                   (work / "verbose.json").string()},
                             work / "offline.log");
        const std::string log = ReadAll(work / "offline.log");
        Check(code == 0, "the offline run exits 0 (got " + std::to_string(code) + ")");
        Check(Has(log, "OVRA:: Manager initialized."), "offline: \"OVRA:: Manager initialized.\"");
        Check(Has(log, "OVRA Feature: Initialized"), "offline: \"OVRA Feature: Initialized\"");
        Check(Has(log, "LaunchGame"), "offline: the game is launched");
        Check(!Has(log, "ErrorAlert"), "offline: no start-up error");
        const Json ftrs = SavedFeatures(data);
        Check(ftrs.is_object() && ftrs.contains("ovraft") && ftrs["ovraft"] == Json{{"max_purchased_price", 0}},
              "offline: the save document holds \"ovraft\" {\"max_purchased_price\": 0}, got " +
                  (ftrs.is_object() && ftrs.contains("ovraft") ? ftrs["ovraft"].dump() : std::string("none")));
        if (failures > 0) std::cerr << log;
    }

    // Runs 2 and 3: the fake backend.
    fixtures::FakeServer backend;
    for (const char* path : {"/firstcheck", "/appcheck", "/code/use", "/privacy/agreement"})
        backend.Always(path, fixtures::Answer::Envelope(Json::object()));
    const fs::path archive = work / "files_1.zip";
    const std::string defaultsText = R"({"store_tax": 0.7, "purchasers": []})";
    std::string zipError;
    if (!archive::ZipWriter::Write(archive.string(), {{"Resources/ovra_defaults.json", defaultsText}}, zipError)) {
        std::cerr << zipError << "\n";
        return 2;
    }
    backend.Always("/files/1.zip", fixtures::Answer::Text(200, ReadAll(archive), "application/zip"));
    const std::string secret = ovra.value("secretKey", std::string());
    const Json files{{"version", 1},
                     {"player_group", 0},
                     {"hash", Korvel::Utils::Security::GetMD5Hash("k1", secret, archive.string()).value_or("")},
                     {"zip", backend.Url("/files/1.zip")},
                     {"resources_list", Json::array()}};
    backend.Always("/version/check", fixtures::Answer::Envelope({{"q", {{"files", files}}}}));
    ovra["apiUrl"] = backend.Url("");
    std::ofstream(work / "backend.json") << settings.dump(2);
    const fs::path data = work / "backend";
    for (int run = 0; run < 2; ++run) {
        const fs::path logFile = work / ("backend" + std::to_string(run) + ".log");
        const size_t before = backend.RequestCount();
        const int code = Run(exe, {"--headless", "--frames", "600", "--data", data.string(), "--settings",
                                   (work / "backend.json").string(), "--launch-link", "delvmar://open?code=ABC"},
                             logFile);
        const std::string log = ReadAll(logFile);
        const std::string name = "backend run " + std::to_string(run + 1) + ": ";
        Check(code == 0, name + "exits 0 (got " + std::to_string(code) + ")");
        std::vector<std::string> paths;
        const auto requests = backend.Requests();
        for (size_t i = before; i < requests.size(); ++i) paths.push_back(requests[i].path);
        // The launch link's promo code is redeemed once the game scene subscribes to bonus data.
        const std::vector<std::string> expected =
            run == 0 ? std::vector<std::string>{"/firstcheck", "/version/check", "/files/1.zip", "/code/use"}
                     : std::vector<std::string>{"/version/check", "/code/use"};
        Check(paths == expected, name + "the backend receives " + Json(expected).dump() + ", got " + Json(paths).dump());
        Check(Has(log, "OVRA Feature: Initialized") && Has(log, "LaunchGame"), name + "the SDK starts and the game launches");
        Check(!Has(log, "desktop-placeholder"), name + "the API key is not logged");
        const Json records = StateRecords(data);
        Check(records.contains("state") && records["state"].value("not_first_save", false),
              name + "<data>/ovra/state.dic holds \"state\" with \"not_first_save\" true");
        const std::string installed = ReadAll(data / "ovra" / "files" / "1_0" / "Resources" / "ovra_defaults.json");
        Check(installed == defaultsText, name + "<data>/ovra/files/1_0/Resources/ovra_defaults.json holds the archive's file");
        Check(records.contains("files_state") && records["files_state"].is_object() &&
                  records["files_state"].value("version", Json()) == Json{{"number", 1}, {"group", 0}},
              name + "state.dic holds \"files_state\" with version 1, got " +
                  (records.contains("files_state") ? records["files_state"].dump() : std::string("none")));
        Check(records.contains("purchases_state") && records["purchases_state"] == Json{{"active", true}},
              name + "state.dic holds \"purchases_state\" {\"active\": true}");
        if (failures > 0) std::cerr << log;
    }
    return failures == 0 ? 0 : 1;
}
