#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "platform/engine/Routine.h"
#include "platform/net/HttpClient.h"

// Success callback of the kinds that answer with the envelope: the "response" value.
using JsonBlock = Block<const nlohmann::ordered_json&>;

// One server call. Create it with std::make_shared, add its fields, then run the routine of
// `Start` on the caller's own component:
//   auto request = std::make_shared<NetworkApiRequest>(url, nullptr, onSuccess, onFail);
//   request->AddRequestValue("id", id);
//   host->StartRoutine(request->Start());
// The routine owns the request; exactly one of the two callbacks runs on the main thread,
// and none when the component is destroyed first (the exchange is then aborted).
class NetworkRequest : public std::enable_shared_from_this<NetworkRequest> {
public:
    // The whole-exchange time-out every kind sends with.
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    explicit NetworkRequest(nlohmann::ordered_json initialData = nullptr);
    virtual ~NetworkRequest();
    NetworkRequest(const NetworkRequest&) = delete;
    NetworkRequest& operator=(const NetworkRequest&) = delete;

    virtual engine::Routine Start() = 0;
    virtual void Prepare();
    virtual void ProcessError(int64_t code, const std::string& message);

    // Adds or replaces (at its first place) the field key = value; a null value is skipped.
    void AddRequestValue(const std::string& key, const nlohmann::ordered_json& value);

    bool Prepared() const { return prepared; }
    const nlohmann::ordered_json& Data() const { return data; }
    const std::string& Url() const { return url; }
    // The engine's web request once prepared; null before.
    const net::HttpRequest* Request() const { return request.get(); }

    std::chrono::milliseconds Timeout() const { return timeout; }
    // Tests shorten it; the servers' clients keep the default.
    void SetTimeout(std::chrono::milliseconds value) { timeout = value; }

protected:
    // The request as a shared pointer of the derived kind; null unless owned by a shared_ptr.
    template <class T>
    std::shared_ptr<T> Self() {
        return std::static_pointer_cast<T>(weak_from_this().lock());
    }
    // The routine of a request that cannot run: it fails at once (programming error of the caller).
    engine::Routine Refuse(const char* kind);
    // Sends the prepared request with the time-out (the caller then awaits it).
    void Send();
    // After the exchange: true when an answer can be read; else ProcessError has run
    // (the status, 0 without an answer, with the transport's text; -1 for a local failure).
    bool Answered();

    std::string url;
    std::unique_ptr<net::HttpRequest> request;
    FailBlock onFail;
    nlohmann::ordered_json data;
    bool prepared = false;
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

// Form POST answered with the envelope.
class NetworkApiRequest : public NetworkRequest {
public:
    NetworkApiRequest(std::string url, nlohmann::ordered_json data, JsonBlock onSuccess, FailBlock onFail);
    // For kinds that set `url` themselves before the routine runs.
    NetworkApiRequest(nlohmann::ordered_json data, JsonBlock onSuccess, FailBlock onFail);

    engine::Routine Start() override;
    void Prepare() override;

protected:
    JsonBlock onSuccess;

private:
    static engine::Routine Run(std::shared_ptr<NetworkApiRequest> self);
};

// GET with the fields in the address, answered with the envelope.
class NetworkGetRequest : public NetworkRequest {
public:
    NetworkGetRequest(std::string url, nlohmann::ordered_json data, JsonBlock onSuccess, FailBlock onFail);
    NetworkGetRequest(nlohmann::ordered_json data, JsonBlock onSuccess, FailBlock onFail);

    engine::Routine Start() override;
    void Prepare() override;
    // The url followed by the fields in order, keys and values percent-encoded.
    std::string GenerateUrl() const;

protected:
    JsonBlock onSuccess;

private:
    static engine::Routine Run(std::shared_ptr<NetworkGetRequest> self);
};

// Download of the url into a numbered file of the temporary cache folder.
class NetworkFileRequest : public NetworkRequest {
public:
    // fileNameTemplate holds "{0}" for the file number, e.g. "archive_{0}.tmp".
    NetworkFileRequest(std::string fileNameTemplate, std::string url, Block<std::string> onSuccess,
                       FailBlock onFail);
    // An unfinished download's file goes with the request (a host destroyed mid-flight).
    ~NetworkFileRequest() override;

    engine::Routine Start() override;
    void Prepare() override;
    void ProcessError(int64_t code, const std::string& message) override;
    virtual std::string GenerateFileName();
    virtual void PrepareFinished(const std::string& path);
    virtual void DownloadFinished();

    const std::string& TempFileName() const { return tempFileName; }
    int TempFileNumber() const { return tempFileNumber; }
    // The largest download taken; a bigger one fails and leaves no file. Before Start.
    void SetMaxBytes(size_t bytes) { maxBytes_ = bytes; }
    size_t MaxBytes() const { return maxBytes_; }

protected:
    Block<std::string> onSuccess;
    std::string fileNameTemplate;
    int tempFileNumber = 0;
    std::string tempFileName;

private:
    static engine::Routine Run(std::shared_ptr<NetworkFileRequest> self);
    bool fileSettled_ = false;  // removed after a failure, or handed to the client
    size_t maxBytes_ = kDefaultMaxDownloadBytes;

public:
    static constexpr size_t kDefaultMaxDownloadBytes = 64u * 1024u * 1024u;
};

// Where downloads go: the app's temporary cache folder (the engine's cache folder unless a
// provider is set; the framework's temporary directory is the same folder).
namespace NetworkTemporaryDirectory {
using Provider = std::function<std::filesystem::path()>;
void SetProvider(Provider provider);  // empty: back to the engine's cache folder
std::filesystem::path Get();
}  // namespace NetworkTemporaryDirectory
