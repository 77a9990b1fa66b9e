/*
 * Opens a zip bundle, checks it as a whole and builds its assets on request. Open checks the entry
 * headers, reads the contents into memory and then compares them with the manifest, so Make can
 * rely on what was checked there. A load call queues a job on the main scheduler, whose Resolve
 * makes the objects at the first request and takes them from loaded_ afterwards. Unload empties
 * both the entries and that cache, and requests resolved later finish without an asset.
 */
#include "platform/bundles/AssetBundle.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/bundles/BundlePath.h"
#include "platform/bundles/Memory.h"
#include "platform/bundles/Scheduler.h"
#include "platform/engine/JsonReader.h"
#include "platform/pictures/Png.h"

namespace bundles {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* kManifestName = "manifest.json";
constexpr int kFormat = 1;
// Limits against archives that claim absurd sizes.
constexpr zip_uint64_t kMaxEntryBytes = 64ull * 1024 * 1024;
// Applies to the sum of the stated sizes: four entries of 64 MiB just fit, one more byte does not.
constexpr zip_uint64_t kMaxTotalBytes = 256ull * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Folds names for comparison, so "Icon.PNG" and "icon.png" are the same asset to the duplicate
// check in Open and to Find.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Succeeds only when the entry yields exactly the stated size. On failure `out` may hold partial
// data, so callers must look at the result first.
bool ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::string& out) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    out.resize(size);
    zip_uint64_t done = 0;
    bool ok = true;
    while (done < size) {
        // One read may return fewer bytes than asked for, hence the loop. An end before `size`
        // counts as a failure, as does an error.
        zip_int64_t n = zip_fread(file, out.data() + done, size - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<zip_uint64_t>(n);
    }
    // A read past the end reports a checksum mismatch of a damaged entry.
    char extra = 0;
    // This also catches an entry that holds more than its stated size, since the extra read then
    // returns 1 and not 0.
    if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
    if (zip_fclose(file) != 0) ok = false;
    return ok;
}

// An entry that passed the header checks. Open fills in index, size and name, ReadAll sets data
// and ok; the vector of these must not grow or shrink while threads read.
struct Pending {
    zip_uint64_t index = 0;
    zip_uint64_t size = 0;
    std::string name;
    std::string data;
    bool ok = false;
};

// Reading checks every entry's checksum, most of an open's time: past a megabyte the entries are
// shared out, largest first, over a few threads, each on an archive of its own (one libzip
// archive is not to be read from two threads). The calling thread reads its share too and waits
// for the others' end.
// Two threads, not more: with every core busy, more readers made the start wait longer for the
// slowest of them.
constexpr zip_uint64_t kBytesPerThread = 1024 * 1024;
constexpr unsigned kMaxReadThreads = 2;

void ReadAll(zip_t* archive, const std::string& file, std::vector<Pending>& pending) {
    zip_uint64_t total = 0;
    for (const auto& p : pending) total += p.size;
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // A total of 900 KiB gives 0 + 1 = 1 thread; 3 MiB gives 4, cut down to 2.
    const auto wanted = static_cast<unsigned>(std::min<zip_uint64_t>(total / kBytesPerThread + 1, kMaxReadThreads));
    // No more threads than entries, so that none starts without work. An empty list gives 0 and
    // takes the sequential way below.
    const unsigned threads = std::min({wanted, cores, static_cast<unsigned>(pending.size())});
    if (threads <= 1) {
        for (auto& p : pending) p.ok = ReadEntry(archive, p.index, p.size, p.data);
        return;
    }
    std::vector<size_t> order(pending.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Placing the largest first on the least loaded share evens out the work. Sizes of 5, 4, 3 and
    // 3 MiB end as 5 + 3 and 4 + 3. Indexes are sorted, not the entries, so `pending` keeps the
    // archive's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pending[a].size > pending[b].size; });
    std::vector<std::vector<size_t>> shares(threads);
    std::vector<zip_uint64_t> load(threads, 0);
    for (size_t i : order) {
        const auto least = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        shares[least].push_back(i);
        load[least] += pending[i].size;
    }
    // An entry that cannot be read (nor its memory had) counts as damaged; nothing leaves a thread.
    const auto readShare = [&pending](zip_t* own, const std::vector<size_t>& share) {
        for (size_t i : share) {
            try {
                // An index lies in exactly one share, so two threads never write the same entry
                // and no lock is needed.
                pending[i].ok = own != nullptr && ReadEntry(own, pending[i].index, pending[i].size, pending[i].data);
            } catch (const std::exception&) {
                pending[i].ok = false;
            }
        }
    };
    std::vector<std::thread> workers;
    // With the room reserved, adding a thread does not have to reallocate the list while earlier
    // ones run.
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) {
        try {
            // The references stay valid because the threads are joined before this function
            // returns. `t` is copied, since the loop goes on changing it.
            workers.emplace_back([&file, &shares, &readShare, t] {
                int code = 0;
                // An archive that no longer opens leaves its share unread: those entries count as damaged.
                std::unique_ptr<zip_t, ZipCloser> own(zip_open(file.c_str(), ZIP_RDONLY, &code));
                readShare(own.get(), shares[t]);
            });
        } catch (const std::system_error&) {
            break;  // no more threads: the calling thread reads the shares left
        }
    }
    readShare(archive, shares[0]);
    // Workers took the shares from 1 to workers.size(), so what is left starts one later. If the
    // only worker failed to start, this reads share 1; if it did start, the loop does nothing.
    for (size_t t = workers.size() + 1; t < shares.size(); ++t) readShare(archive, shares[t]);
    // Open looks at the results right after this function, so the threads must have ended by then.
    for (auto& worker : workers) worker.join();
}

// Read later as int: a value that does not fit is refused, never wrapped.
bool IsInt(const json& v) {
    // Unsigned values are tested on their own, because a number above the int64_t range would wrap
    // when read as signed: 2^64 - 1 would look like -1 and pass.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
    return v.is_number_integer() && v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
}

bool FourInts(const json& v) { return v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), IsInt); }

// Empty when the sheet is sound, else what is wrong with it (the member's name).
std::string SheetProblem(const json& sheet) {
    // Presence is tested before access here and below, since operator[] on a const object must not
    // be given a missing key. A sheet that failed to parse arrives as null and ends here too.
    if (!sheet.is_object() || !sheet.contains("sprites") || !sheet["sprites"].is_array()) return "no sprite list";
    // Read later without further checks: a size of another type must be refused here.
    for (const char* size : {"width", "height"})
        if (sheet.contains(size) && !IsInt(sheet[size])) return std::string("'") + size + "' is not a whole number that fits";
    for (const auto& sprite : sheet["sprites"]) {
        if (!sprite.is_object() || !sprite.contains("name") || !sprite["name"].is_string()) return "a sprite without a name";
        const std::string name = sprite["name"].get<std::string>();
        // A missing rect becomes null, which the array test below refuses.
        const auto& rect = sprite.contains("rect") ? sprite["rect"] : json();
        if (!rect.is_array() || rect.size() != 4) return "a sprite without a 'rect' of four numbers";
        if (!FourInts(rect)) return "'rect' of \"" + name + "\" is not whole numbers that fit";
        if (sprite.contains("border") && !FourInts(sprite["border"]))
            return "'border' of \"" + name + "\" is not four whole numbers that fit";
    }
    if (sheet.contains("picture") && !sheet["picture"].is_string()) return "'picture' is not a text";
    return {};
}

}  // namespace

// Any failure returns null with the reason in `error`; a bundle is never handed out half filled.
std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& file, std::string& error) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = std::string("not a readable bundle archive (") + zip_error_strerror(&zipError) + ")";
        zip_error_fini(&zipError);
        return nullptr;
    }

    // Every entry is checked before any is read: an archive that claims absurd sizes costs no read.
    std::vector<Pending> pending;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            error = "unreadable entry " + std::to_string(i);
            return nullptr;
        }
        std::string name = stat.name;
        // Applies to entries the manifest does not list as well, and to folder entries, as those
        // are skipped only further down.
        if (!IsSafeRelativePath(name)) {
            error = "unsafe entry name \"" + name + "\"";
            return nullptr;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // The Unix mode sits in the upper 16 bits, and S_IFMT keeps its file type: octal 120777
        // becomes 120000, a symbolic link.
        if (zip_file_get_external_attributes(archive.get(), index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK) {
            error = "link entry \"" + name + "\"";
            return nullptr;
        }
        if (!name.empty() && name.back() == '/') continue;  // a folder entry holds nothing
        total += stat.size;
        // A huge stated size could wrap `total`, but then the limit for a single entry already
        // refuses it.
        if (stat.size > kMaxEntryBytes || total > kMaxTotalBytes) {
            error = "entry \"" + name + "\" is too large";
            return nullptr;
        }
        pending.push_back(Pending{index, stat.size, std::move(name), {}, false});
    }
    // From here on the bundle works from memory; nothing is read from the archive again.
    ReadAll(archive.get(), file, pending);
    std::map<std::string, std::string> contents;
    for (auto& p : pending) {
        if (!p.ok) {
            error = "damaged entry \"" + p.name + "\"";
            return nullptr;
        }
        contents[p.name] = std::move(p.data);
    }

    auto manifestIt = contents.find(kManifestName);
    if (manifestIt == contents.end()) {
        error = "no manifest";
        return nullptr;
    }
    // Text that does not parse turns into a discarded value, which the next test reports as
    // malformed.
    const json manifest = engine::ReadJson(manifestIt->second).value.value_or(json(json::value_t::discarded));
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("assets") ||
        !manifest["assets"].is_array() || !manifest.contains("format") ||
        !manifest["format"].is_number_integer()) {
        error = "malformed manifest";
        return nullptr;
    }
    // The test above accepts an integer of any size, so the range must be checked before get<int>
    // could wrap it.
    if (!IsInt(manifest["format"])) {
        error = "manifest member 'format' is not a whole number that fits";
        return nullptr;
    }
    if (manifest["format"].get<int>() != kFormat) {
        error = "unsupported bundle format " + manifest["format"].dump();
        return nullptr;
    }

    // A shared_ptr has to own the bundle, because StartLoad calls weak_from_this.
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
    bundle->name_ = manifest.contains("name") && manifest["name"].is_string() ? manifest["name"].get<std::string>()
                                                                              : std::string();
    // Holds lower-case names, so two assets that differ only in case are refused and Find has at
    // most one match.
    std::set<std::string> seen;
    for (const auto& asset : manifest["assets"]) {
        if (!asset.is_object() || !asset.contains("name") || !asset["name"].is_string() ||
            !asset.contains("type") || !asset["type"].is_string()) {
            error = "malformed manifest entry";
            return nullptr;
        }
        Entry entry{asset["name"].get<std::string>(), asset["type"].get<std::string>(), {}, {}};
        // The manifest cannot list itself as an asset.
        if (!IsSafeRelativePath(entry.name) || entry.name == kManifestName) {
            error = "unsafe asset name \"" + entry.name + "\"";
            return nullptr;
        }
        if (!seen.insert(Lower(entry.name)).second) {
            error = "asset \"" + entry.name + "\" is listed twice";
            return nullptr;
        }
        // This lookup is exact: a manifest that lists "Icon.png" does not find an archived
        // "icon.png", although Find later ignores case.
        auto data = contents.find(entry.name);
        if (data == contents.end()) {
            error = "asset \"" + entry.name + "\" is missing";
            return nullptr;
        }
        if (entry.type == "sprites") {
            // Parsed once and kept with the entry, so Make needs no second parse. A failed parse
            // becomes null, which SheetProblem refuses.
            auto sheet = std::make_shared<const json>(engine::ReadJson(data->second).value.value_or(json()));
            const std::string problem = SheetProblem(*sheet);
            if (!problem.empty()) {
                error = "malformed sprite sheet \"" + entry.name + "\": " + problem;
                return nullptr;
            }
            entry.sheet = std::move(sheet);
        } else if (entry.type == "picture") {
            // The size is dropped here, as the call serves as a check; Make asks for it again.
            int width = 0, height = 0;
            if (!pictures::PngSize(data->second, width, height)) {
                error = "damaged picture \"" + entry.name + "\"";
                return nullptr;
            }
        } else if (entry.type != "text") {
            error = "unknown asset type \"" + entry.type + "\"";
            return nullptr;
        }
        // Moving empties the text in `contents`, so this must follow the checks above. No later
        // asset needs it, because a repeated name was refused.
        entry.data = std::make_shared<const std::string>(std::move(data->second));
        bundle->entries_.push_back(std::move(entry));
    }
    return bundle;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (unloaded_) return names;
    for (const auto& entry : entries_) names.push_back(entry.name);
    return names;
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAssetAsync(const std::string& name) {
    return StartLoad(name, false);
}

// Differs from LoadAssetAsync only in what the request lists in all_; both use the same cached
// objects.
std::shared_ptr<AssetRequest> AssetBundle::LoadAssetWithSubAssetsAsync(const std::string& name) {
    return StartLoad(name, true);
}

std::shared_ptr<AssetRequest> AssetBundle::StartLoad(const std::string& name, bool withSubAssets) {
    auto request = std::make_shared<AssetRequest>();
    request->name_ = name;
    request->withSubAssets_ = withSubAssets;
    // The weak reference keeps a queued load from holding the bundle alive. If the bundle is gone
    // when the job runs, the request still finishes, without an asset.
    std::weak_ptr<AssetBundle> self = weak_from_this();
    Scheduler::Main().Add([self, request] {
        if (auto bundle = self.lock()) bundle->Resolve(*request);
        // Must come after Resolve, so that a finished request already has its result.
        request->Finish();
        return true;
    });
    return request;
}

// Leaves the request without an asset when the bundle is unloaded, the name is unknown or Make
// fails. StartLoad's job finishes the request in these cases too.
void AssetBundle::Resolve(AssetRequest& request) {
    if (unloaded_) return;
    const Entry* entry = Find(request.name_);
    if (!entry) return;
    // The key is the name as listed, not as requested, so loads of "ICON.png" and "icon.png" share
    // the same objects.
    auto it = loaded_.find(entry->name);
    if (it == loaded_.end()) {
        Loaded made;
        if (!Make(*entry, made)) return;
        // Done when the objects are made, not again when a later request finds them in the cache.
        for (const auto& object : made.all) KeepResident(object);
        it = loaded_.emplace(entry->name, std::move(made)).first;
    }
    request.asset_ = it->second.main;
    if (request.withSubAssets_)
        request.all_ = it->second.all;
    else
        request.all_ = {it->second.main};
}

// The pointer leads into entries_ and is valid until Unload clears them.
const AssetBundle::Entry* AssetBundle::Find(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const auto& entry : entries_)
        if (Lower(entry.name) == wanted) return &entry;
    return nullptr;
}

// Puts the main object first in out.all, followed by a sheet's sprites in their listed order. It
// relies on the checks in Open and does not repeat them.
bool AssetBundle::Make(const Entry& entry, Loaded& out) const {
    if (entry.type == "text") {
        out.main = std::make_shared<TextAsset>(entry.name, *entry.data);
        out.all = {out.main};
        return true;
    }
    if (entry.type == "picture") {
        int width = 0, height = 0;
        pictures::PngSize(*entry.data, width, height);  // checked at open
        auto texture = std::make_shared<Texture>(entry.name, width, height, entry.data);
        out.main = texture;
        out.all = {texture};
        return true;
    }
    const json& sheet = *entry.sheet;  // read and checked at open
    // Stays null when the sheet names no picture, or one that is not a picture asset of this
    // bundle; the texture is then made without image data.
    std::shared_ptr<const std::string> encoded;
    if (sheet.contains("picture"))
        if (const Entry* picture = Find(sheet["picture"].get<std::string>()); picture && picture->type == "picture")
            encoded = picture->data;
    // An absent width or height counts as 0. One of a wrong type would make value() throw, which
    // is why SheetProblem refuses it at open.
    auto texture = std::make_shared<Texture>(entry.name, sheet.value("width", 0), sheet.value("height", 0), encoded);
    out.main = texture;
    out.all = {texture};
    for (const auto& s : sheet["sprites"]) {
        const auto& r = s["rect"];
        SpriteRect rect{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
        // Keeps its default when the sprite states no border.
        SpriteBorder border;
        if (s.contains("border")) {
            const auto& b = s["border"];
            border = {b[0].get<int>(), b[1].get<int>(), b[2].get<int>(), b[3].get<int>()};
        }
        // The sprites of a sheet all share its one texture.
        out.all.push_back(std::make_shared<Sprite>(s["name"].get<std::string>(), rect, texture, border));
    }
    return true;
}

// Works once: after Unload(false), a call of Unload(true) marks nothing, because the list of
// loaded objects is already gone.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    unloaded_ = true;
    // Must run before loaded_ is cleared, as the objects are found through it. Without this step,
    // objects already handed out stay usable for those who hold them.
    if (unloadAllLoadedObjects)
        for (auto& [name, loaded] : loaded_)
            for (auto& object : loaded.all) object->MarkDestroyed();
    loaded_.clear();
    entries_.clear();
}

}  // namespace bundles
