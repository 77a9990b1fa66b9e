/*
 * Turns one HTTP request into a status and a body. The clock's time path and GET requests under
 * the files prefix are answered directly; other paths are looked up in a map built once from the
 * four command lists. A command takes its fields from the query or the body and runs in a
 * transaction that is committed only if the handler returns. Protocol errors go out with status
 * 200 and a failure body, storage errors with 500. There is no locking here, so the caller has to
 * run requests one at a time.
 */
#include "servers/Services.h"

#include <charconv>
#include <iostream>

namespace servers {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

Reply JsonReply(int status, const Json& value) {
    // The replace handler swaps invalid UTF-8 for a substitute character; with the default one,
    // dump would throw on such text.
    return Reply{status, value.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json"};
}

// "/ovra/files/3_0.zip" -> (3, 0)
std::optional<std::pair<int64_t, int64_t>> ArchiveName(std::string_view name) {
    // The shortest name that fits is seven characters, such as "0_0.zip".
    if (name.size() < 7 || name.substr(name.size() - 4) != ".zip") return std::nullopt;
    name.remove_suffix(4);
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    int64_t version = 0, group = 0;
    auto a = std::from_chars(name.data(), name.data() + underscore, version);
    auto b = std::from_chars(name.data() + underscore + 1, name.data() + name.size(), group);
    // from_chars stops quietly at the first character it cannot use, so each number must also end
    // exactly at its boundary: "3_0x.zip" and "3_0_1.zip" are refused here.
    if (a.ec != std::errc() || a.ptr != name.data() + underscore || b.ec != std::errc() ||
        b.ptr != name.data() + name.size() || version < 0 || group < 0)
        return std::nullopt;
    return std::make_pair(version, group);
}

}  // namespace

Router::Router(Context& context) : context_(context) {
    // The key is copied before the command is moved from. If two commands share a path, emplace
    // keeps the first.
    for (auto list : {OvraCommands(), GameCommands(), ReferralCommands(), ClansCommands()})
        for (auto& command : list) commands_.emplace(command.path, std::move(command));
}

Reply Router::Handle(const std::string& method, const std::string& path, std::string_view body, std::string_view query) {
    if (path == std::string(kClockPrefix) + "/api/gettime") {
        const Fields fields = ParseForm(query).value_or(Fields{});
        const FieldReader reader(fields);
        const auto* salt = reader.Find("rand_key");
        auto answer = salt ? ClockAnswer(context_, *salt) : std::nullopt;
        if (!answer) return JsonReply(400, Failure(kMalformed, "Field \"rand_key\" is missing or not a number"));
        return JsonReply(200, *answer);
    }
    if (StartsWith(path, std::string(kOvraPrefix) + "/files/") && method == "GET") {
        // The 7 is the length of "/files/", so "/ovra/files/3_0.zip" leaves "3_0.zip".
        const auto name = ArchiveName(std::string_view(path).substr(std::string(kOvraPrefix).size() + 7));
        std::optional<std::string> zip;
        try {
            if (name) zip = FilesArchive(context_, name->first, name->second);
        } catch (const DbError& error) {
            std::cerr << "delvmar_servers: storage failure: " << error.what() << "\n";
            return JsonReply(500, Failure(-1, "Storage failure"));
        }
        if (!zip) return JsonReply(404, Failure(kNotFound, "No such archive"));
        return Reply{200, std::move(*zip), "application/zip"};
    }

    auto it = commands_.find(path);
    if (it == commands_.end()) {
        // An unknown command of these four services is a protocol answer with status 200; a path
        // outside them, even one under the clock prefix, gets 404.
        for (const char* prefix : {kOvraPrefix, kGamePrefix, kReferralsPrefix, kClansPrefix})
            if (StartsWith(path, std::string(prefix) + "/")) return JsonReply(200, Failure(kUnknownCommand, "Unknown command"));
        return JsonReply(404, Failure(kUnknownCommand, "Unknown service"));
    }
    const Command& command = it->second;
    if ((command.get ? "GET" : "POST") != method) return JsonReply(405, Failure(kMalformed, "Wrong method"));
    const auto fields = ParseForm(command.get ? query : body);
    if (!fields) return JsonReply(200, Failure(kMalformed, "The form cannot be read"));
    const FieldReader reader(*fields);
    try {
        Transaction transaction(context_.db);
        Json response = command.handler(context_, reader);
        transaction.Commit();
        return JsonReply(200, Success(std::move(response)));
    } catch (const RequestError& error) {
        return JsonReply(200, Failure(error.Code(), error.what()));
    } catch (const DbError& error) {
        std::cerr << "delvmar_servers: storage failure on " << path << ": " << error.what() << "\n";
        return JsonReply(500, Failure(-1, "Storage failure"));
    }
}

}  // namespace servers
