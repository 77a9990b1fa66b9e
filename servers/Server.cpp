/*
 * Turns command-line options into a running HTTP server. ParseOptions checks the arguments and
 * ReadSecrets takes the shared texts from the settings file. Serve then opens the database, binds
 * the port, loads the optional seed and hands GET and POST requests to one Router under a mutex.
 * The order matters: signals are blocked before threads start, and the port is bound before the
 * base URL is built. A separate thread waits for a signal and stops the server. Serve returns 2
 * for a file it cannot read or use, 1 for a failed bind or an exception, and 0 after listening
 * ends.
 */
#include "servers/Server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

namespace servers {

namespace {

// Gives nothing for a file that cannot be opened or holds more than the limit; exactly the limit
// is accepted, and an empty file gives an empty text. Callers cannot tell the two failures apart.
std::optional<std::string> ReadFile(const std::string& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[65536];
    // A short last read sets the fail state but still delivers bytes, so gcount has to be tested
    // too. A file of 70000 bytes arrives as 65536 and then 4464; without the second test the tail
    // would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > limit) return std::nullopt;
    }
    return text;
}

// Follows the keys down from the root and gives null as soon as a step is missing or its parent is
// not an object. The result points into the root, so it must not outlive it.
const Json* Path(const Json& root, std::initializer_list<const char*> keys) {
    const Json* node = &root;
    for (const char* key : keys) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the option's value, so it may run only after the name has matched; the &&
        // in each branch sees to that. An option at the end without a value falls through to the
        // last branch and is reported as incomplete. A repeated option keeps its last value.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        std::optional<std::string> v;
        if (arg == "--data" && (v = value())) options.data = *v;
        else if (arg == "--seed" && (v = value())) options.seed = *v;
        else if (arg == "--bind" && (v = value())) options.bind = *v;
        else if (arg == "--settings" && (v = value())) options.settings = *v;
        else if (arg == "--port" && (v = value())) {
            int port = -1;
            auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), port);
            // The whole text must be a number: "80x" stops before the end, and an empty text sets
            // an error code.
            if (ec != std::errc() || ptr != v->data() + v->size() || port < 0 || port > 65535) {
                error = "--port takes a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = port;
        } else {
            error = "unknown or incomplete option: " + arg;
            return std::nullopt;
        }
    }
    if (options.data.empty() || options.settings.empty()) {
        error = "--data and --settings are needed";
        return std::nullopt;
    }
    return options;
}

std::optional<Secrets> ReadSecrets(std::string_view settingsText, std::string& error) {
    auto root = ReadJson(settingsText, 256);
    if (!root || !root->is_object()) {
        error = "the settings file is not a JSON object";
        return std::nullopt;
    }
    Secrets secrets;
    struct Entry {
        std::string* target;
        std::initializer_list<const char*> path;
    };
    // Pairs each field with the keys that lead to it. A new secret needs a row here, or its field
    // stays empty without an error.
    const Entry entries[] = {
        {&secrets.clockApiKey, {"framework", "chronometer", "timeModuleParams", "apiKey"}},
        {&secrets.ovraSecret, {"framework", "ovra", "ovraConfiguration", "secretKey"}},
        {&secrets.gameSecret, {"framework", "gameServer", "configuration", "secret"}},
        {&secrets.referralSecret, {"framework", "referals", "secret"}},
        {&secrets.referralAnswerWord, {"framework", "referals", "answerWord"}},
        {&secrets.clansSecret, {"framework", "clans", "configuration", "secret"}},
        {&secrets.clansApiVersion, {"framework", "clans", "configuration", "serverApiVersion"}},
    };
    for (const auto& entry : entries) {
        const Json* node = Path(*root, entry.path);
        // An empty text counts as missing, so every field in a returned Secrets has content.
        if (node == nullptr || !node->is_string() || node->get<std::string>().empty()) {
            std::string name;
            // Joins the keys with dots, as in "framework.clans.configuration.secret". The message
            // names the place and leaves the value out.
            for (const char* key : entry.path) name += (name.empty() ? "" : ".") + std::string(key);
            error = "the settings file has no text at " + name;
            return std::nullopt;
        }
        *entry.target = node->get<std::string>();
    }
    return secrets;
}

int Serve(const Options& options) {
    std::string error;
    const auto settingsText = ReadFile(options.settings, 4 << 20);
    if (!settingsText) {
        std::cerr << "delvmar_servers: cannot read " << options.settings << "\n";
        return 2;
    }
    auto secrets = ReadSecrets(*settingsText, error);
    if (!secrets) {
        std::cerr << "delvmar_servers: " << options.settings << ": " << error << "\n";
        return 2;
    }
    std::error_code ec;
    // A folder made here is private; one given that exists keeps its modes.
    if (std::filesystem::create_directories(options.data, ec)) ::chmod(options.data.c_str(), 0700);
    // The umask has to be set before the database is opened, so that files made from then on give
    // no access to group or others.
    const std::string dbPath = (std::filesystem::path(options.data) / "servers.sqlite").string();
    ::umask(077);

    // Signals go to one waiting thread, so the server stops between requests.
    sigset_t signals;
    // New threads inherit the signal mask, so blocking must come before the server and the stopper
    // start theirs. Otherwise a signal could reach a thread that has it unblocked and end the
    // process at once. A signal that arrives early stays pending until sigwait takes it.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    try {
        Db db(dbPath);
        // The base URL stays empty until the port is known. The context refers to the database, so
        // db must be declared first and live longer.
        Context context{db, *secrets, "", UnixNow};
        httplib::Server server;
        server.set_payload_max_length(kMaxBodyBytes);
        server.set_read_timeout(10, 0);
        server.set_write_timeout(10, 0);
        // Port 0 lets the system choose. Either way a failed bind ends as a value of 0 or less,
        // which the one test below catches.
        int port = options.port;
        if (port == 0) port = server.bind_to_any_port(options.bind);
        else if (!server.bind_to_port(options.bind, port)) port = -1;
        if (port <= 0) {
            std::cerr << "delvmar_servers: cannot listen on " << options.bind << ":" << options.port << "\n";
            return 1;
        }
        context.baseUrl = "http://" + options.bind + ":" + std::to_string(port);
        // Loaded before listen_after_bind, so no request is handled against a half-filled
        // database.
        if (!options.seed.empty()) {
            const auto seedText = ReadFile(options.seed, 16 << 20);
            if (!seedText) {
                std::cerr << "delvmar_servers: cannot read the seed " << options.seed << "\n";
                return 2;
            }
            LoadSeed(context, *seedText);
        }
        Router router(context);
        std::mutex mutex;
        auto handle = [&](const httplib::Request& request, httplib::Response& response) {
            std::string query;
            // The path comes without its query, so the raw query is cut from the target:
            // "/clock/api/gettime?rand_key=5" gives "rand_key=5". It stays encoded for ParseForm.
            const auto mark = request.target.find('?');
            if (mark != std::string::npos) query = request.target.substr(mark + 1);
            Reply reply;
            {
                // httplib calls this from several threads, while the router, context and database
                // are shared. The lock covers only the routing; filling the response and logging
                // run outside it.
                std::lock_guard lock(mutex);
                reply = router.Handle(request.method, request.path, request.body, query);
            }
            response.status = reply.status;
            response.set_content(std::move(reply.body), reply.contentType);
            std::cerr << "delvmar_servers: " << request.method << " " << request.path << " " << reply.status << "\n";
        };
        server.Get(".*", handle);
        server.Post(".*", handle);

        // sigwait takes one of the blocked signals, and stop() then makes listen_after_bind return
        // in the main thread.
        std::thread stopper([&] {
            int received = 0;
            sigwait(&signals, &received);
            server.stop();
        });
        // The port is already bound, so the printed address is the real one even for port 0.
        // std::endl flushes, so a program reading the output through a pipe sees the line at once.
        std::cout << "delvmar_servers ready: " << context.baseUrl << " (clock " << context.baseUrl << kClockPrefix
                  << "/api/gettime, backend " << context.baseUrl << kOvraPrefix << ", game " << context.baseUrl
                  << kGamePrefix << ", referrals " << context.baseUrl << kReferralsPrefix << ", clans "
                  << context.baseUrl << kClansPrefix << ")" << std::endl;
        server.listen_after_bind();
        // listen_after_bind also returns on a listening error: wake the stopper then.
        pthread_kill(stopper.native_handle(), SIGTERM);
        // A std::thread destroyed while still joinable ends the process, and this one also uses
        // the local server and signal set.
        stopper.join();
        std::cerr << "delvmar_servers: stopped\n";
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "delvmar_servers: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace servers
