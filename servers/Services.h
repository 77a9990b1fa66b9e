#pragma once

// The services' commands: each takes a request's fields inside the request's transaction and
// gives the "response" object, or throws RequestError for the protocol's error answer.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "servers/Db.h"
#include "servers/Protocol.h"

namespace servers {

// The shared secrets, read from the same settings file the game uses; never logged.
struct Secrets {
    std::string clockApiKey;
    std::string ovraSecret;
    std::string gameSecret;
    std::string referralSecret;
    std::string referralAnswerWord;
    std::string clansSecret;
    std::string clansApiVersion;
};

struct Context {
    Db& db;
    Secrets secrets;
    std::string baseUrl;                 // "http://127.0.0.1:PORT", no trailing "/"
    std::function<int64_t()> now;        // Unix seconds
};

using Handler = std::function<Json(Context&, const FieldReader&)>;

struct Command {
    std::string path;  // "/clans/clan/create"
    bool get = false;  // fields in the query instead of a form body
    Handler handler;
};

// Every service's path prefix.
inline constexpr const char* kClockPrefix = "/clock";
inline constexpr const char* kOvraPrefix = "/ovra";
inline constexpr const char* kGamePrefix = "/game";
inline constexpr const char* kReferralsPrefix = "/referrals";
inline constexpr const char* kClansPrefix = "/clans";

std::vector<Command> OvraCommands();
std::vector<Command> GameCommands();
std::vector<Command> ReferralCommands();
std::vector<Command> ClansCommands();

// The clock's answer to a salt: {"response": {"time", "out_key"}}; nothing for a bad salt.
std::optional<Json> ClockAnswer(const Context& context, std::string_view salt);
// The configuration archive of one files version (a zip with Resources/<name> entries).
std::optional<std::string> FilesArchive(Context& context, int64_t version, int64_t group);
// The archive's and each file's signature as the backend SDK checks them.
std::string FileSignature(std::string_view randKey, std::string_view secret, std::string_view bytes);

// A store-only zip of the given entries, in order.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// The whole dispatch: an HTTP method, path and body or query to a status and answer text.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class Router {
public:
    explicit Router(Context& context);
    Reply Handle(const std::string& method, const std::string& path, std::string_view body, std::string_view query);
    Context& Ctx() { return context_; }

private:
    Context& context_;
    std::map<std::string, Command> commands_;
};

// Loads a seed file (clans with members and chat, a battle, promo codes, files) once: a seed
// already loaded under its "name" is skipped. Throws std::runtime_error with the reason.
void LoadSeed(Context& context, std::string_view text);

}  // namespace servers
