#pragma once

#include <optional>
#include <string>
#include <vector>

#include "servers/Services.h"

namespace servers {

struct Options {
    std::string data;          // folder of the database
    int port = 0;              // 0: any free port
    std::string bind = "127.0.0.1";
    std::string seed;          // optional seed file
    std::string settings;      // the game's settings file holding the shared secrets
};

// Parses the command line; an error text when it cannot.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// The secrets of a game settings text; an error text when it cannot be read.
std::optional<Secrets> ReadSecrets(std::string_view settingsText, std::string& error);
// Opens the storage, loads the seed, serves until SIGINT/SIGTERM; the exit code.
int Serve(const Options& options);

inline constexpr const char* kUsage =
    "usage: delvmar_servers --data DIR --settings FILE [--port N] [--seed FILE] [--bind ADDR]\n"
    "  one port, one path prefix per service: /clock /ovra /game /referrals /clans\n"
    "  --port 0 (the default) takes a free port; the \"ready\" line names it\n";

}  // namespace servers
