#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/Assets.h"

namespace bundles {

// One running download of a remote bundle into a file.
class IFileDownload {
public:
    virtual ~IFileDownload() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const = 0;
    // True when the file holds the whole answer.
    virtual bool Succeeded() const = 0;
    virtual std::string Error() const = 0;
};

// Starts downloads of "http://" and "https://" addresses; the cache never touches the network
// itself, so tests put a scripted one in.
class IFileDownloader {
public:
    virtual ~IFileDownloader() = default;
    virtual std::unique_ptr<IFileDownload> Start(const std::string& url, const std::string& file) = 0;
};

// A load from the bundle cache: done on a later pump, then either `Bundle()` or `Error()`.
class BundleDownload : public AsyncOperation {
public:
    const std::shared_ptr<AssetBundle>& Bundle() const { return bundle_; }
    // Empty on success.
    const std::string& Error() const { return error_; }

private:
    friend class BundleCache;
    std::shared_ptr<AssetBundle> bundle_;
    std::string error_;
};

// The versioned bundle cache: <root>/<address key>/<version>.bundle. A cached copy of the same
// address and version is reused; another version is fetched again. Addresses are local paths,
// "file://" paths, or "http(s)://" addresses fetched through the downloader.
class BundleCache {
public:
    static BundleCache& Main();
    BundleCache();
    ~BundleCache();

    // The cache folder; by default "BundleCache" in the persistent data folder.
    void SetRoot(std::filesystem::path root);
    std::filesystem::path Root() const;
    // The HTTP downloader unless replaced.
    void SetDownloader(std::shared_ptr<IFileDownloader> downloader);

    std::shared_ptr<BundleDownload> LoadFromCacheOrDownload(const std::string& url, uint32_t version);
    // Starts reading the cached copy of that address and version on a thread of its own, when
    // there is one, for a load of it that comes later: that load takes what was read (when the
    // file is still as it was read) instead of reading it again. Main thread.
    void Prefetch(const std::string& url, uint32_t version);
    // Forgets what was read ahead for the address and no load took (waits for a read under way).
    void DropPrefetch(const std::string& url);
    // Blocks until every read ahead not yet taken has ended. For tests.
    void WaitForPrefetches() const;
    // Removes every cached version of the address. False when nothing was there.
    bool ClearCachedVersions(const std::string& url);
    // The cache file of that address and version (whether or not it exists).
    std::filesystem::path CachedFile(const std::string& url, uint32_t version) const;

private:
    class Job;
    struct Ahead;
    std::filesystem::path root_;
    std::vector<std::unique_ptr<Ahead>> ahead_;
    std::shared_ptr<IFileDownloader> downloader_;
};

// The real downloader over the engine's HTTP client.
std::shared_ptr<IFileDownloader> MakeHttpDownloader();

}  // namespace bundles
