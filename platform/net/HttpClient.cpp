/*
 * Runs HTTP exchanges on a curl multi handle without blocking the caller. Send configures an easy
 * handle and registers the request with a client; repeated Pump calls then move the data, turn
 * each ended transfer into a result and run the done-callbacks. The client holds plain pointers to
 * requests it does not own, so either side unlinks itself from the other when destroyed. Failures
 * before the transfer starts take the same route through Pump, so callers see one way of
 * reporting. Nothing here locks, so a client and its requests belong on one thread.
 */
#include "platform/net/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>
#include <utility>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace net {
namespace {

void EnsureCurlGlobal() {
    // The local static runs the global setup once, even when several threads construct clients at
    // the same time.
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
}

TransportError TransportOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return TransportError::CouldNotResolve;
        case CURLE_COULDNT_CONNECT: return TransportError::CouldNotConnect;
        case CURLE_OPERATION_TIMEDOUT: return TransportError::TimedOut;
        default: return TransportError::Other;
    }
}

std::string Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    return std::string(line);
}

}  // namespace

// ---- HttpRequest ----------------------------------------------------------------------------

HttpRequest::HttpRequest(HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}

// A request may be destroyed at any stage. It first leaves the list of pending callbacks, then the
// active list, so Pump cannot reach a dead pointer. The done-callback is not run.
HttpRequest::~HttpRequest() {
    if (finishingOn_ != nullptr) finishingOn_->finishing_.erase(id_);
    if (client_ != nullptr) client_->Remove(*this);
    ReleaseTransfer();
}

std::unique_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    return std::make_unique<HttpRequest>(HttpMethod::Get, std::move(url));
}

std::unique_ptr<HttpRequest> HttpRequest::PostForm(std::string url, const FormFields& fields) {
    auto request = std::make_unique<HttpRequest>(HttpMethod::Post, std::move(url));
    request->SetBody(FormEncode(fields), "application/x-www-form-urlencoded");
    return request;
}

void HttpRequest::SetTimeout(std::chrono::milliseconds timeout) {
    if (!sent_) timeout_ = timeout;
}

void HttpRequest::SetBody(std::string body, std::string contentType) {
    // curl reads the body straight from requestBody_ during the transfer, so it must not change
    // once sent.
    if (sent_) return;
    requestBody_ = std::move(body);
    contentType_ = std::move(contentType);
}

void HttpRequest::SetDownloadFile(std::string path) {
    if (!sent_) downloadFile_ = std::move(path);
}

void HttpRequest::SetMaxBodyBytes(size_t bytes) {
    // Lowering the limit during a transfer could make the remaining-space subtraction in OnWrite
    // wrap around.
    if (!sent_) maxBodyBytes_ = bytes;
}

// Unlike the other setters this one also works after Send, because Pump looks at the callback only
// when the exchange has ended.
void HttpRequest::SetOnDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }

bool HttpRequest::Send() {
    // The main client is driven by a frame hook. A request sent on another client makes progress
    // only when its owner calls Pump.
    InstallFramePump();
    return Send(HttpClient::Main());
}

// Returns false only for a second Send. Failures during setup still give true, because the request
// is registered by then and will end through Pump.
bool HttpRequest::Send(HttpClient& client) {
    if (sent_) return false;
    sent_ = true;
    if (!client.Add(*this)) return true;  // already failed locally; reported on the next Pump

    if (!downloadFile_.empty()) {
        // Owner-only and never through a link planted in the cache folder.
        const int fd = engine::OpenInDataFolder(downloadFile_, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (file_ == nullptr && fd >= 0) ::close(fd);
        // Set from the descriptor, not the stream: opening has already created or emptied the
        // file, so it needs removing even if fdopen fails.
        fileOpened_ = fd >= 0;
        if (file_ == nullptr) {
            FailLocally(TransportError::FileError, "Cannot open the download file: " + downloadFile_);
            return true;
        }
    }

    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        FailLocally(TransportError::Other, "Cannot create a transfer");
        return true;
    }
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    // Pump gets back from the easy handle to the request through this pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // curl writes into this member buffer during the transfer, and Finish reads it for the error
    // text.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Addresses may be assembled from outside values: only web protocols, also after redirects.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // curl takes 0 as no time limit, and negative values are raised to 0, so -5 also means no
    // limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(0, timeout_.count())));
    // The plus sign turns the lambda into a plain function pointer, which a variadic C call like
    // this one needs.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        return static_cast<HttpRequest*>(user)->OnWrite(data, size * count);
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
        static_cast<HttpRequest*>(user)->OnHeader(std::string_view(data, size * count));
        return size * count;
    });
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    if (method_ == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes; otherwise curl would measure it with
        // strlen.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody_.c_str());
        if (!contentType_.empty()) headers = curl_slist_append(headers, ("Content-Type: " + contentType_).c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // curl does not copy the list, so the request keeps it until ReleaseTransfer has cleaned up
    // the easy handle.
    headers_ = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(client.multi_), easy) != CURLM_OK)
        FailLocally(TransportError::Other, "Cannot start the transfer");
    return true;
}

// Does nothing for a request that was not sent or has already ended. Otherwise the callback runs
// here, inside Abort, and not on a later Pump.
void HttpRequest::Abort() {
    if (IsDone() || client_ == nullptr) return;
    client_->Remove(*this);
    EndAborted("Request aborted");
    if (onDone_) onDone_();
}

// Only notes the failure and queues the id. Pump later passes it to Finish, so the callback never
// runs inside Send.
void HttpRequest::FailLocally(TransportError transport, std::string error) {
    localFailure_ = transport;
    localError_ = std::move(error);
    if (client_ != nullptr) client_->failedLocally_.push_back(id_);
}

// Can be called repeatedly, since each handle is cleared once released. The order matters: the
// easy handle leaves the multi handle before its cleanup, and the header list is freed only when
// no easy handle refers to it.
void HttpRequest::ReleaseTransfer() {
    if (easy_ != nullptr) {
        if (client_ != nullptr) curl_multi_remove_handle(static_cast<CURLM*>(client_->multi_), static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    if (headers_ != nullptr) {
        curl_slist_free_all(static_cast<curl_slist*>(headers_));
        headers_ = nullptr;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void HttpRequest::DropPartialFile() {
    // Without this check, a request that failed before opening its file would delete one that was
    // already there.
    if (fileOpened_) ::unlink(downloadFile_.c_str());
    fileOpened_ = false;
}

void HttpRequest::EndAborted(std::string error) {
    // Closes the file before it is removed.
    ReleaseTransfer();
    DropPartialFile();
    result_ = HttpResult::ConnectionError;
    transport_ = TransportError::Aborted;
    responseCode_ = 0;
    error_ = std::move(error);
}

size_t HttpRequest::OnWrite(const char* data, size_t size) {
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &code);
    // A download file receives only a success body; an error's body stays readable in memory.
    if (file_ != nullptr && code < 400) {
        // fileBytes_ never exceeds the limit, so the subtraction cannot wrap. With a limit of 1000
        // and 900 bytes stored, a chunk of 200 is refused whole.
        if (size > maxBodyBytes_ - fileBytes_) {
            tooLarge_ = true;
            // Returning fewer bytes than offered makes curl stop with a write error; the flag
            // tells Finish the true cause.
            return 0;
        }
        fileBytes_ += size;
        if (std::fwrite(data, 1, size, file_) != size) {
            writeFailed_ = true;
            return 0;
        }
        return size;
    }
    if (body_.size() + size > maxBodyBytes_) {
        tooLarge_ = true;
        return 0;
    }
    body_.append(data, size);
    return size;
}

void HttpRequest::OnHeader(std::string_view line) {
    // Every redirect hop starts a new status line; only the last answer's headers are kept.
    if (line.substr(0, 5) == "HTTP/") {
        statusLine_ = Trimmed(line);
        responseHeaders_.clear();
        return;
    }
    const size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and is dropped here.
    if (colon == std::string_view::npos) return;
    // Only the first colon separates, so "X-Time: 10:30" keeps the value "10:30".
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    responseHeaders_.emplace_back(std::string(line.substr(0, colon)), Trimmed(value));
}

// Ignores case and returns the first match; a repeated header stays in the list but is not reached
// from here.
std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders_) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return value;
    }
    return std::nullopt;
}

// Turns the end of a transfer into the result fields, without running the callback. The checks go
// from the most specific cause to the least, and the first that fits decides.
void HttpRequest::Finish(int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    long status = 0;
    // Must be read before ReleaseTransfer frees the handle. A request that failed before it got
    // one keeps status 0.
    if (easy_ != nullptr) curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
    bool fileOk = true;
    if (file_ != nullptr) {
        // Buffered data may fail to reach the disk only at this point, so both flushing and
        // closing count towards success.
        fileOk = std::fflush(file_) == 0;
        fileOk = (std::fclose(file_) == 0) && fileOk;
        file_ = nullptr;
    }
    const std::string detail = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : curl_easy_strerror(code);
    ReleaseTransfer();

    // Comes first because Pump passes CURLE_OK for local failures, which would otherwise look like
    // a success.
    if (localFailure_ != TransportError::None) {
        result_ = HttpResult::DataProcessingError;
        transport_ = localFailure_;
        responseCode_ = 0;
        error_ = localError_;
    } else if (code != CURLE_OK && (writeFailed_ || tooLarge_)) {
        // For curl both cases are the same write error, so the flags set in OnWrite choose between
        // them. The status is kept, as the server did answer.
        result_ = HttpResult::DataProcessingError;
        transport_ = writeFailed_ ? TransportError::FileError : TransportError::TooLarge;
        responseCode_ = status;
        error_ = writeFailed_ ? "Cannot write the download file: " + downloadFile_ : "The answer is too large";
    } else if (code != CURLE_OK) {
        // No complete answer: reported without a status, whatever part of it arrived.
        result_ = HttpResult::ConnectionError;
        transport_ = TransportOf(code);
        responseCode_ = 0;
        error_ = detail;
    } else if (status >= 400) {
        // Tested before the file state, so a 404 is reported as such even if closing the file also
        // failed.
        result_ = HttpResult::ProtocolError;
        responseCode_ = status;
        error_ = !statusLine_.empty() ? statusLine_ : "HTTP " + std::to_string(status);
    } else if (!fileOk) {
        result_ = HttpResult::DataProcessingError;
        transport_ = TransportError::FileError;
        responseCode_ = status;
        error_ = "Cannot write the download file: " + downloadFile_;
    } else {
        result_ = HttpResult::Success;
        responseCode_ = status;
        downloadComplete_ = !downloadFile_.empty();
    }
    // Half a download (cut off at its limit, by a full disk or the network) is of no use to anyone.
    if (!downloadComplete_) DropPartialFile();
}

// ---- HttpClient -----------------------------------------------------------------------------

HttpClient::HttpClient() {
    EnsureCurlGlobal();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The lists are emptied first, then each running request ends as aborted without its callback.
    // client_ is cleared only after EndAborted, which needs it to take the easy handle out of the
    // multi handle, and that handle must go last.
    auto active = std::move(active_);
    active_.clear();
    for (auto& [id, request] : finishing_) request->finishingOn_ = nullptr;
    finishing_.clear();
    for (auto& [id, request] : active) {
        request->EndAborted("The HTTP client was shut down");
        request->client_ = nullptr;
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Main() {
    static HttpClient client;
    return client;
}

bool HttpClient::Add(HttpRequest& request) {
    // The link and the id are set before the check, since FailLocally needs both to queue the
    // failure.
    request.client_ = this;
    request.id_ = nextId_++;
    active_.emplace(request.id_, &request);
    if (multi_ == nullptr) {
        request.FailLocally(TransportError::Other, "The HTTP client is not available");
        return false;
    }
    return true;
}

void HttpClient::Remove(HttpRequest& request) {
    if (request.easy_ != nullptr && multi_ != nullptr)
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request.easy_));
    active_.erase(request.id_);
    // Otherwise an aborted request would stay queued as a local failure.
    std::erase(failedLocally_, request.id_);
    request.client_ = nullptr;
}

void HttpClient::Pump() {
    // Local failures belong to active requests too, so an empty list means there is nothing to
    // report either.
    if (active_.empty()) return;
    std::vector<uint64_t> ended;
    if (multi_ != nullptr) {
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            HttpRequest* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            if (request == nullptr) continue;
            // Finish removes the easy handle from the multi handle, which invalidates the message,
            // so its result is passed by value and the message is not used afterwards.
            request->Finish(message->data.result);
            ended.push_back(request->id_);
        }
    }
    // The queue is swapped out, so each failure is handled once.
    for (uint64_t id : std::exchange(failedLocally_, {})) {
        auto it = active_.find(id);
        if (it == active_.end()) continue;
        it->second->Finish(CURLE_OK);
        ended.push_back(id);
    }
    // Every ended exchange is settled before any callback runs, since a callback may
    // destroy other requests (their destructors drop them from `finishing_`).
    for (uint64_t id : ended) {
        auto it = active_.find(id);
        if (it == active_.end()) continue;
        HttpRequest* request = it->second;
        active_.erase(it);
        // From here on Abort has no effect, and the destructor no longer looks for the request in
        // the active list.
        request->client_ = nullptr;
        if (request->onDone_) {
            finishing_.emplace(id, request);
            request->finishingOn_ = this;
        }
    }
    for (uint64_t id : ended) {
        auto it = finishing_.find(id);
        // Suppose A and B end together and A's callback destroys B: B's destructor has erased its
        // id, so B is skipped here.
        if (it == finishing_.end()) continue;
        HttpRequest* request = it->second;
        finishing_.erase(it);
        request->finishingOn_ = nullptr;
        // A copy, because the callback may destroy its own request and the function must outlive
        // that. The request is not touched after the call.
        auto onDone = request->onDone_;
        // One throwing callback must not keep the others of this pump from running.
        try {
            onDone();
        } catch (const std::exception& e) {
            engine::LogError(std::string("HTTP done-callback threw: ") + e.what());
        } catch (...) {
            engine::LogError("HTTP done-callback threw");
        }
    }
}

void HttpClient::Wait(std::chrono::milliseconds timeout) {
    // Returns at once when a local failure is queued, since Pump already has something to report.
    // Waiting moves no exchange to its end by itself; Pump must follow.
    if (active_.empty() || !failedLocally_.empty() || multi_ == nullptr) return;
    // The poll call takes an int, so negative times become 0 and 3000000000 ms is cut to
    // 2147483647.
    const auto ms = std::clamp<int64_t>(timeout.count(), 0, std::numeric_limits<int>::max());
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(ms), nullptr);
}

}  // namespace net
