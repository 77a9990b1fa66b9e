/*
 * Downloads a file to a temporary path and gives that path to the success callback. Start passes a
 * shared pointer to Run, which prepares if needed, sends, waits, and checks both the transport
 * result and the completeness of the file. Prepare chooses the path, clears an older file there
 * and builds a GET with the fields as its query. The flag fileSettled_ records that the file's
 * fate is decided: removed on failure, handed over on success.
 */
#include <system_error>
#include <utility>

#include "foundation/net/NetworkForm.h"
#include "foundation/net/NetworkRequest.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/net/RoutineAwait.h"

namespace {
// The local static is built on first use, so a provider can be set even while other globals are
// still being initialised.
NetworkTemporaryDirectory::Provider& CurrentProvider() {
    static NetworkTemporaryDirectory::Provider provider;
    return provider;
}

// An empty path is skipped and errors are ignored, so a file that is not there is no failure.
void RemoveFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
}  // namespace

namespace NetworkTemporaryDirectory {
void SetProvider(Provider provider) { CurrentProvider() = std::move(provider); }
// An empty provider means the engine's cache folder, so setting an empty one brings the default
// back.
std::filesystem::path Get() { return CurrentProvider() ? CurrentProvider()() : engine::Paths::CacheDir(); }
}  // namespace NetworkTemporaryDirectory

NetworkFileRequest::NetworkFileRequest(std::string nameTemplate, std::string address, Block<std::string> success,
                                       FailBlock fail)
    : onSuccess(std::move(success)), fileNameTemplate(std::move(nameTemplate)) {
    url = std::move(address);
    onFail = std::move(fail);
}

// The state is worked out before the reset because it is read from the request. A request that was
// prepared but not sent removes nothing here.
NetworkFileRequest::~NetworkFileRequest() {
    // Only a download cut short leaves its file here; once settled the path may already be
    // another request's (a retry with the same template started from the failure callback).
    const bool unsettled = request && request->IsSent() && !fileSettled_;
    request.reset();  // closes the file first
    if (unsettled) RemoveFile(tempFileName);
}

std::string NetworkFileRequest::GenerateFileName() {
    ++tempFileNumber;
    std::string name = fileNameTemplate;
    const std::string number = std::to_string(tempFileNumber);
    // The search goes on behind the inserted digits. With number 7, "a{0}_{0}.tmp" becomes
    // "a7_7.tmp"; a template without "{0}" gives the same name at each call.
    for (size_t at = name.find("{0}"); at != std::string::npos; at = name.find("{0}", at + number.size()))
        name.replace(at, 3, number);
    return name;
}

// Does nothing here; Prepare calls it last, when the path is set and the request is built.
void NetworkFileRequest::PrepareFinished(const std::string& /*path*/) {}

// Does nothing here; Run calls it once the file is complete, before the success callback.
void NetworkFileRequest::DownloadFinished() {}

void NetworkFileRequest::Prepare() {
    prepared = true;
    const std::filesystem::path directory = NetworkTemporaryDirectory::Get();
    tempFileName = directory.string() + "/" + GenerateFileName();
    std::error_code ignored;
    std::string error;
    // The cache folder is checked at every download: a link planted there is never written through.
    if (engine::LiesInDataFolder(directory)) {
        // A failure is only logged; the request is still built.
        if (!engine::EnsureDataFolder(directory, error)) engine::LogError("NetworkFileRequest: " + error);
    } else {
        std::filesystem::create_directories(directory, ignored);
    }
    // Removes an older file of that name, so its content cannot be taken for this download.
    RemoveFile(tempFileName);

    // Fields added by the client (versions, signatures) travel as the query, like the GET kind's.
    net::FormFields fields;
    for (auto it = data.begin(); it != data.end(); ++it)
        fields.emplace_back(it.key(), NetworkForm::ValueText(it.value()).value_or(std::string()));
    request = net::HttpRequest::Get(net::AppendQuery(url, fields));
    request->SetDownloadFile(tempFileName);
    request->SetMaxBodyBytes(maxBytes_);
    PrepareFinished(tempFileName);
}

// The file goes and the flag is set before the base handles the failure, because the failure
// callback may start a retry on the same path. Removing it later could delete the retry's file.
void NetworkFileRequest::ProcessError(int64_t code, const std::string& message) {
    RemoveFile(tempFileName);
    fileSettled_ = true;
    NetworkRequest::ProcessError(code, message);
}

engine::Routine NetworkFileRequest::Start() {
    auto self = Self<NetworkFileRequest>();
    if (!self) return Refuse("NetworkFileRequest");
    return Run(std::move(self));
}

// The pointer is held by value so that the request, and with it the path, outlives the wait.
engine::Routine NetworkFileRequest::Run(std::shared_ptr<NetworkFileRequest> self) {
    if (!self->Prepared()) self->Prepare();
    if (!self->request) {
        self->ProcessError(-1, "Something went wrong with file-request: " + NetworkForm::MaskedUrl(self->url));
        co_return;
    }
    self->Send();
    co_await *self->request;
    // These two results pass on the response's own code and error; the other failures here use -1.
    if (self->request->Result() == net::HttpResult::ConnectionError ||
        self->request->Result() == net::HttpResult::ProtocolError) {
        self->ProcessError(self->request->ResponseCode(), self->request->Error());
        co_return;
    }
    if (!self->request->DownloadComplete()) {
        // Over its limit or not writable: the client's reason says which.
        const bool known = self->request->Result() == net::HttpResult::DataProcessingError && !self->request->Error().empty();
        self->ProcessError(-1, known ? self->request->Error()
                                     : "Something went wrong with file-request: " + NetworkForm::MaskedUrl(self->url));
        co_return;
    }
    self->DownloadFinished();
    // Set before the callback: from here on the file belongs to the receiver, and the destructor
    // leaves it in place.
    self->fileSettled_ = true;
    DelegateUtils::SafeInvoke(self->onSuccess, self->tempFileName);
}
