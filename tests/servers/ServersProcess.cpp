/*
 * Runs the server binary as a child process whose standard output comes back through a pipe. Start
 * reads that pipe until a first line arrives and takes the port from it, so BaseUrl is of use only
 * after Start returned true. Kill ends and reaps the child, and the destructor falls back on it.
 * Post and Get stand apart from the class and open a new client for each request.
 */
#include "tests/servers/ServersProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstring>

namespace servers_test {

std::string ServersProcess::DefaultSettings() { return std::string(DELVMAR_SOURCE_DIR) + "/assets/settings/local.json"; }
std::string ServersProcess::DefaultSeed() { return std::string(DELVMAR_SOURCE_DIR) + "/servers/seed.json"; }

ServersProcess::ServersProcess(std::string data, std::string settings, std::string seed)
    : data_(std::move(data)), settings_(std::move(settings)), seed_(std::move(seed)) {}

ServersProcess::~ServersProcess() {
    if (pid_ > 0) Kill(SIGTERM);
}

bool ServersProcess::Start(std::chrono::milliseconds timeout) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    std::vector<std::string> args{DELVMAR_SERVERS_BINARY, "--data", data_, "--settings", settings_, "--port", "0"};
    if (!seed_.empty()) {
        args.push_back("--seed");
        args.push_back(seed_);
    }
    pid_ = fork();
    if (pid_ == 0) {
        // From here the child's output fills the pipe the parent reads.
        dup2(pipeFds[1], STDOUT_FILENO);
        // The request log goes to a file beside the data folder, out of the test's output.
        const int log = open((data_ + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers copied from the test process by fork.
        _exit(127);
    }
    // While the parent held this write end, read could not report end of file after the child
    // died.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out_, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop check the deadline even if the child prints
        // nothing.
        if (poll(&fd, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        const auto end = text.find('\n');
        if (end == std::string::npos) continue;
        readyLine_ = text.substr(0, end);
        const auto at = readyLine_.find("ready: http://127.0.0.1:");
        if (at == std::string::npos) break;
        port_ = std::atoi(readyLine_.c_str() + at + std::strlen("ready: http://127.0.0.1:"));
        return port_ > 0;
    }
    // The child may still run here: pid_ stays set, so Kill or the destructor reaps it.
    readyLine_ = text;
    return false;
}

void ServersProcess::Kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // With pid_ reset, a second Kill returns at once instead of signalling a number the system may
    // have reused.
    pid_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
}

HttpAnswer Post(const std::string& baseUrl, const std::string& path, const std::string& form) {
    httplib::Client client(baseUrl);
    client.set_connection_timeout(5, 0);
    auto result = client.Post(path.c_str(), form, "application/x-www-form-urlencoded");
    // Status 0 means that no HTTP answer came at all.
    if (!result) return {};
    return {result->status, result->body};
}

HttpAnswer Get(const std::string& baseUrl, const std::string& pathAndQuery) {
    httplib::Client client(baseUrl);
    client.set_connection_timeout(5, 0);
    auto result = client.Get(pathAndQuery.c_str());
    if (!result) return {};
    return {result->status, result->body};
}

}  // namespace servers_test
