#pragma once

// A router over a fresh database in a temporary folder, a settable clock and the clients' way of
// building and signing requests, written here again from the protocol so the server's own code
// does not check itself.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "servers/Services.h"

namespace servers_test {

using servers::Fields;
using servers::Json;

inline std::string FormEncode(const Fields& fields) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        for (const std::string* part : {&key, &value}) {
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
                else {
                    out += '%';
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
            }
            if (part == &key) out += '=';
        }
    }
    return out;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "delvmar_servers_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline servers::Secrets TestSecrets() {
    return servers::Secrets{"ClockKey-T1", "ovra-secret-T2", "game-secret-T3", "ref-secret-T4", "answer", "clans-secret-T5",
                            "1.0.0"};
}

struct ServerKit {
    TempDir dir;
    servers::Db db{dir.Path() + "/servers.sqlite"};
    int64_t time = 1'800'000'000;
    servers::Context context{db, TestSecrets(), "http://127.0.0.1:9", [this] { return time; }};
    servers::Router router{context};

    servers::Reply Raw(const std::string& path, const std::string& body, const std::string& method = "POST",
                       const std::string& query = "") {
        return router.Handle(method, path, body, query);
    }
    // The answer envelope of a POST.
    Json Post(const std::string& path, const Fields& fields) {
        auto reply = Raw(path, FormEncode(fields));
        return Json::parse(reply.body);
    }
    Json GetJson(const std::string& path, const Fields& fields) {
        auto reply = Raw(path, "", "GET", FormEncode(fields));
        return Json::parse(reply.body);
    }

    // A game-server player, created through the protocol: (id, private key).
    std::pair<std::string, std::string> CreatePlayer() {
        const std::string rand = "a1b2c3";
        auto answer = Post("/game/player/create",
                           {{"rand_key", rand}, {"key", servers::Md5Hex(rand + context.secrets.gameSecret)}, {"os", "and"}});
        return {answer["response"]["player_id"].get<std::string>(), answer["response"]["privk"].get<std::string>()};
    }
};

// How the clans client signs: input + rand_key [+ player key] + secret; "os" and "app_version" last.
inline Fields ClansSigned(Fields fields, const std::string& input, const std::string& playerKey, const std::string& secret,
                          bool sign = true, const std::string& version = "1.0.0") {
    if (sign) {
        const std::string rand = "0f1e2d";
        fields.emplace_back("rand_key", rand);
        fields.emplace_back("key", servers::Md5Hex(input + rand + playerKey + secret));
    }
    fields.emplace_back("os", "and");
    fields.emplace_back("app_version", version);
    return fields;
}

inline int64_t Code(const Json& answer) { return answer.value("error_code", int64_t{-100}); }

}  // namespace servers_test
