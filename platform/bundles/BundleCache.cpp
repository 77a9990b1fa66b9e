#include "platform/bundles/BundleCache.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <system_error>

#include "platform/bundles/Scheduler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

namespace bundles {

namespace fs = std::filesystem;

namespace {

bool IsRemote(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

std::string LocalPath(const std::string& url) { return url.rfind("file://", 0) == 0 ? url.substr(7) : url; }

// Folder name of an address: never derived from the address's own characters, so no address
// can name a place outside the cache.
std::string AddressKey(const std::string& url) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A link planted where the cache keeps a file or folder is removed (the link only), so writes
// always land inside the cache folder.
void DropLink(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        engine::LogWarning("Bundle cache: removed link " + path.string());
        fs::remove(path, ec);
    }
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// Named: the job below holds them.
namespace early_open {

struct EarlyOpen {
    std::optional<engine::FileStamp> stamp;  // of the file before it was read
    std::shared_ptr<AssetBundle> bundle;
    std::string error;
};

// A cached copy is opened on a thread of its own as soon as it is asked for, so the copies that
// several caches ask for in one frame are read side by side and the frame goes on meanwhile; the
// load's first step takes the result, waiting for it when it is not there yet. The open touches
// nothing but the file and what it returns.
std::future<EarlyOpen> OpenEarly(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return {};
    try {
        return std::async(std::launch::async, [path = file.string()] {
            EarlyOpen early;
            early.stamp = engine::RegularFileStamp(path);
            early.bundle = AssetBundle::Open(path, early.error);
            return early;
        });
    } catch (const std::system_error&) {
        return {};  // no thread to be had: the load opens the file itself
    }
}

}  // namespace early_open

using early_open::EarlyOpen;
using early_open::OpenEarly;

class BundleCache::Job {
    // Each job stages into its own file: two loads of one address never write the same file.
    static inline uint64_t staging = 0;

public:
    Job(std::shared_ptr<BundleDownload> out, std::string url, fs::path dir, fs::path file,
        std::shared_ptr<IFileDownloader> downloader, std::future<EarlyOpen> early)
        : early_(std::move(early)),
          out_(std::move(out)),
          url_(std::move(url)),
          dir_(std::move(dir)),
          file_(std::move(file)),
          part_(file_.string() + "." + std::to_string(++staging) + ".part"),
          downloader_(std::move(downloader)) {}

    // One pump's worth of work; true once the load has ended.
    bool Step() {
        if (!started_) {
            started_ = true;
            return Start();
        }
        if (!download_->IsDone()) {
            out_->SetProgress(download_->Progress());
            return false;
        }
        if (!download_->Succeeded()) {
            std::string error = download_->Error();
            download_.reset();
            RemoveQuietly(part_);
            return Fail("Download of bundle " + url_ + " failed" + (error.empty() ? "" : ": " + error));
        }
        download_.reset();
        return Verify();
    }

private:
    bool Start() {
        std::error_code ec;
        // Neither the cache folder nor the address folder is entered through a link.
        std::string folderError;
        if (!engine::EnsureDataFolder(dir_, folderError))
            return Fail("Bundle cache folder " + dir_.string() + " cannot be made: " + folderError);
        DropLink(file_);
        DropLink(part_);
        if (fs::is_regular_file(fs::symlink_status(file_, ec))) {
            std::string error;
            auto bundle = OpenCached(error);
            if (bundle) return Succeed(std::move(bundle));
            RemoveQuietly(file_);
            return Fail("Bundle " + url_ + " is damaged and was removed from the cache: " + error);
        }
        if (IsRemote(url_)) {
            if (!downloader_) return Fail("Bundle " + url_ + " cannot be downloaded: no downloader");
            RemoveQuietly(part_);
            download_ = downloader_->Start(url_, part_.string());
            if (!download_) return Fail("Download of bundle " + url_ + " could not start");
            return false;
        }
        const fs::path source = LocalPath(url_);
        if (!fs::is_regular_file(source, ec)) return Fail("Bundle " + url_ + " was not found");
        fs::copy_file(source, part_, fs::copy_options::overwrite_existing, ec);
        // The copy takes the source's mode; the cache is part of the private data folder.
        if (!ec) fs::permissions(part_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
        if (ec) {
            RemoveQuietly(part_);
            return Fail("Bundle " + url_ + " could not be copied into the cache: " + ec.message());
        }
        return Verify();
    }

    // The early open's result when it read the file as it is now, else a fresh open.
    std::shared_ptr<AssetBundle> OpenCached(std::string& error) {
        if (early_.valid()) {
            EarlyOpen early = early_.get();
            if (early.stamp && early.stamp == engine::RegularFileStamp(file_)) {
                error = std::move(early.error);
                return std::move(early.bundle);
            }
        }
        return AssetBundle::Open(file_.string(), error);
    }

    bool Verify() {
        std::string error;
        auto bundle = AssetBundle::Open(part_.string(), error);
        if (!bundle) {
            RemoveQuietly(part_);
            return Fail("Bundle " + url_ + " is damaged: " + error);
        }
        std::error_code ec;
        fs::rename(part_, file_, ec);
        if (ec) RemoveQuietly(part_);  // still usable now; fetched again next time
        return Succeed(std::move(bundle));
    }

    bool Succeed(std::shared_ptr<AssetBundle> bundle) {
        out_->bundle_ = std::move(bundle);
        out_->Finish();
        return true;
    }

    bool Fail(std::string error) {
        engine::LogWarning(error);
        out_->error_ = std::move(error);
        out_->Finish();
        return true;
    }

    // A job that goes without taking it waits here for the thread's end; the thread itself
    // holds nothing of the job.
    std::future<EarlyOpen> early_;
    std::shared_ptr<BundleDownload> out_;
    std::string url_;
    fs::path dir_;
    fs::path file_;
    fs::path part_;
    std::shared_ptr<IFileDownloader> downloader_;
    std::unique_ptr<IFileDownload> download_;
    bool started_ = false;
};

struct BundleCache::Ahead {
    std::string url;
    fs::path file;
    std::future<EarlyOpen> open;
};

BundleCache::BundleCache() : downloader_(MakeHttpDownloader()) {}
BundleCache::~BundleCache() = default;

void BundleCache::Prefetch(const std::string& url, uint32_t version) {
    if (Root().empty() || url.empty()) return;
    const fs::path file = CachedFile(url, version);
    for (const auto& ahead : ahead_)
        if (ahead->file == file) return;
    auto open = OpenEarly(file);
    if (open.valid()) ahead_.push_back(std::make_unique<Ahead>(Ahead{url, file, std::move(open)}));
}

void BundleCache::WaitForPrefetches() const {
    for (const auto& ahead : ahead_)
        if (ahead->open.valid()) ahead->open.wait();
}

void BundleCache::DropPrefetch(const std::string& url) {
    std::erase_if(ahead_, [&url](const auto& ahead) { return ahead->url == url; });
}

BundleCache& BundleCache::Main() {
    static BundleCache cache;
    return cache;
}

void BundleCache::SetRoot(fs::path root) { root_ = std::move(root); }

fs::path BundleCache::Root() const {
    if (!root_.empty() || !engine::Engine::HasCurrent()) return root_;
    return engine::Paths::DataDir() / "BundleCache";
}

void BundleCache::SetDownloader(std::shared_ptr<IFileDownloader> downloader) { downloader_ = std::move(downloader); }

fs::path BundleCache::CachedFile(const std::string& url, uint32_t version) const {
    return Root() / AddressKey(url) / (std::to_string(version) + ".bundle");
}

std::shared_ptr<BundleDownload> BundleCache::LoadFromCacheOrDownload(const std::string& url, uint32_t version) {
    auto out = std::make_shared<BundleDownload>();
    if (Root().empty() || url.empty()) {
        std::string error = url.empty() ? "Bundle address is empty" : "Bundle cache folder is not set";
        Scheduler::Main().Add([out, error] {
            engine::LogWarning(error);
            out->error_ = error;
            out->Finish();
            return true;
        });
        return out;
    }
    const fs::path file = CachedFile(url, version);
    std::future<EarlyOpen> early;
    const auto ahead = std::find_if(ahead_.begin(), ahead_.end(), [&file](const auto& a) { return a->file == file; });
    if (ahead != ahead_.end()) {
        early = std::move((*ahead)->open);
        ahead_.erase(ahead);
    } else {
        early = OpenEarly(file);
    }
    auto job = std::make_shared<Job>(out, url, file.parent_path(), file, downloader_, std::move(early));
    Scheduler::Main().Add([job] { return job->Step(); });
    return out;
}

bool BundleCache::ClearCachedVersions(const std::string& url) {
    if (Root().empty()) return false;
    DropPrefetch(url);
    std::error_code ec;
    const fs::path dir = Root() / AddressKey(url);
    // remove_all does not follow links: a planted link goes, its target stays.
    return fs::remove_all(dir, ec) > 0 && !ec;
}

}  // namespace bundles
