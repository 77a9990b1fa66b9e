#pragma once

// Starts the real delvmar_servers on a free loopback port and waits for its "ready" line; for
// tests that need the servers as a separate process (crash tests, end-to-end runs).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace servers_test {

class ServersProcess {
public:
    // data: the database folder; settings: the game settings file with the secrets (default the
    // local play settings of the repository); seed: an optional seed file.
    ServersProcess(std::string data, std::string settings = DefaultSettings(), std::string seed = {});
    ~ServersProcess();
    ServersProcess(const ServersProcess&) = delete;
    ServersProcess& operator=(const ServersProcess&) = delete;

    // Starts and waits up to timeout for "ready"; false (with the output so far in Output()) else.
    bool Start(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Kill(int signal);  // and wait for the process
    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& ReadyLine() const { return readyLine_; }

    static std::string DefaultSettings();
    static std::string DefaultSeed();

private:
    std::string data_, settings_, seed_;
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string readyLine_;
};

// One request to a running server: the HTTP status and body.
struct HttpAnswer {
    int status = 0;
    std::string body;
};
HttpAnswer Post(const std::string& baseUrl, const std::string& path, const std::string& form);
HttpAnswer Get(const std::string& baseUrl, const std::string& pathAndQuery);

}  // namespace servers_test
