/*
 * Adapts the engine's HTTP request to the download interface the bundle cache polls. Each started
 * download owns one request, which writes straight to the given file.
 */
#include <chrono>

#include "platform/bundles/BundleCache.h"
#include "platform/net/HttpClient.h"

namespace bundles {

namespace {

class HttpFileDownload : public IFileDownload {
public:
    HttpFileDownload(const std::string& url, const std::string& file) : request_(net::HttpRequest::Get(url)) {
        // The target file and the timeout are set before Send().
        request_->SetDownloadFile(file);
        // A stalled download must not hold start-up forever.
        request_->SetTimeout(std::chrono::minutes(5));
        request_->Send();
    }
    bool IsDone() const override { return request_->IsDone(); }
    // No partial progress is reported: it jumps from 0 to 1.
    float Progress() const override { return request_->IsDone() ? 1.0f : 0.0f; }
    bool Succeeded() const override {
        return request_->Result() == net::HttpResult::Success && request_->DownloadComplete();
    }
    std::string Error() const override {
        // With a response code, 404 and "Not Found" give "404 Not Found"; with code 0 the
        // request's text stands alone.
        if (request_->ResponseCode() != 0 && !request_->Error().empty())
            return std::to_string(request_->ResponseCode()) + " " + request_->Error();
        return request_->Error();
    }

private:
    std::unique_ptr<net::HttpRequest> request_;
};

class HttpDownloader : public IFileDownloader {
public:
    std::unique_ptr<IFileDownload> Start(const std::string& url, const std::string& file) override {
        return std::make_unique<HttpFileDownload>(url, file);
    }
};

}  // namespace

std::shared_ptr<IFileDownloader> MakeHttpDownloader() { return std::make_shared<HttpDownloader>(); }

}  // namespace bundles
