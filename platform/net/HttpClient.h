#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/net/UrlEncoding.h"

namespace net {

class HttpClient;

enum class HttpMethod { Get, Post };

// How an exchange ended, in the engine's terms: a transport failure (no answer),
// an answer with a status of 400 or above, or a local failure (file, size limit).
enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// The transport's reason when no (usable) answer arrived.
enum class TransportError {
    None,
    CouldNotResolve,  // the host name has no address
    CouldNotConnect,  // nothing listens, or the connection was refused
    TimedOut,         // the whole exchange took longer than the time-out
    Aborted,          // the request or its client was torn down before the end
    FileError,        // the download file could not be opened or written
    TooLarge,         // the answer exceeded the body size limit
    Other,
};

// One HTTP exchange on the non-blocking client. Owned by the caller at a stable address
// (a unique_ptr or a routine's frame); destroying it while in flight aborts the exchange.
// Completion is observed after a `HttpClient::Pump`, on the thread that pumps.
class HttpRequest {
public:
    // Every answer, also one streamed into a file, is refused beyond its limit.
    static constexpr size_t kDefaultMaxBodyBytes = 64u * 1024u * 1024u;

    HttpRequest(HttpMethod method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    static std::unique_ptr<HttpRequest> Get(std::string url);
    static std::unique_ptr<HttpRequest> PostForm(std::string url, const FormFields& fields);

    // Set-up; ignored once sent.
    void SetTimeout(std::chrono::milliseconds timeout);  // whole exchange; 0 = no limit
    void SetBody(std::string body, std::string contentType);
    void SetDownloadFile(std::string path);  // a success body is streamed into this file
    void SetMaxBodyBytes(size_t bytes);      // body limit, in memory and of a download file
    void SetOnDone(std::function<void()> onDone);  // runs inside Pump once finished

    // Starts the exchange on the client. Without one: on the main client, whose pump is then
    // installed into the current engine's frames (see InstallFramePump).
    // False when already sent. Every failure, even a local one, is reported on a later Pump.
    bool Send();
    bool Send(HttpClient& client);
    // Ends an exchange in flight as a transport failure (`TransportError::Aborted`) and runs
    // the done-callback. Nothing before Send or after the end.
    void Abort();

    HttpMethod Method() const { return method_; }
    const std::string& Url() const { return url_; }
    const std::string& RequestBody() const { return requestBody_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }
    const std::string& DownloadFile() const { return downloadFile_; }
    size_t MaxBodyBytes() const { return maxBodyBytes_; }

    bool IsSent() const { return sent_; }
    bool IsDone() const { return result_ != HttpResult::InProgress; }
    HttpResult Result() const { return result_; }
    TransportError Transport() const { return transport_; }
    // The HTTP status; 0 for a transport failure (no complete answer arrived).
    long ResponseCode() const { return responseCode_; }
    // Empty on success; the transport's text, or the status line for an HTTP error.
    const std::string& Error() const { return error_; }
    // The answer body (also of an HTTP error; for a download only an error's body).
    const std::string& Body() const { return body_; }
    // A header of the (last) answer, matched without regard to case.
    std::optional<std::string> ResponseHeader(std::string_view name) const;
    // True when the download file holds the whole answer of a successful exchange.
    bool DownloadComplete() const { return downloadComplete_; }

    // Awaiting from a routine: `co_await request;` (RoutineAwait.h).
private:
    friend class HttpClient;

    void Finish(int curlCode);
    void FailLocally(TransportError transport, std::string error);
    void ReleaseTransfer();
    void EndAborted(std::string error);
    void DropPartialFile();
    size_t OnWrite(const char* data, size_t size);
    void OnHeader(std::string_view line);

    HttpMethod method_;
    std::string url_;
    std::string requestBody_;
    std::string contentType_;
    std::string downloadFile_;
    std::chrono::milliseconds timeout_{0};
    size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    size_t fileBytes_ = 0;
    std::function<void()> onDone_;

    bool sent_ = false;
    HttpResult result_ = HttpResult::InProgress;
    TransportError transport_ = TransportError::None;
    long responseCode_ = 0;
    std::string error_;
    std::string body_;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    bool downloadComplete_ = false;
    bool writeFailed_ = false;
    bool fileOpened_ = false;
    bool tooLarge_ = false;
    TransportError localFailure_ = TransportError::None;
    std::string localError_;

    HttpClient* client_ = nullptr;       // while in flight
    HttpClient* finishingOn_ = nullptr;  // while its done-callback is pending inside a Pump
    uint64_t id_ = 0;
    void* easy_ = nullptr;        // CURL*
    void* headers_ = nullptr;     // curl_slist*
    std::FILE* file_ = nullptr;
    char errorBuffer_[256] = {};
};

// The non-blocking HTTP client: every exchange advances only inside `Pump`, which never
// waits. The frame driver pumps the main client once per frame; no threads are started.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();  // aborts every exchange still in flight
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client the engine's frame driver pumps.
    static HttpClient& Main();

    // Advances every exchange without waiting and finishes those that ended.
    void Pump();
    // Waits at most `timeout` for network activity (for loops that have nothing else to do).
    void Wait(std::chrono::milliseconds timeout);

    size_t InFlight() const { return active_.size(); }

private:
    friend class HttpRequest;
    bool Add(HttpRequest& request);
    void Remove(HttpRequest& request);

    void* multi_ = nullptr;  // CURLM*
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, HttpRequest*> active_;
    std::unordered_map<uint64_t, HttpRequest*> finishing_;  // finished, done-callback not yet run
    std::vector<uint64_t> failedLocally_;                    // finished on the next Pump
};

// Adds the main client's Pump to the current engine's network frame step, once per engine
// (nothing without an engine). Sending on the main client calls it; app start-up may too.
void InstallFramePump();

}  // namespace net
