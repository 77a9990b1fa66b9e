/*
 * Reads bundle descriptions from JSON and keeps them searchable by id or name. The field readers
 * turn an absent or wrongly typed value into a default, so building a record from a partial node
 * does not fail. Patches pass through the same constructor, are checked, and then update a known
 * record or add a new one. The id index is built on the first id lookup and rebuilt after patches,
 * while name lookups walk the list directly.
 */
#include "foundation/assets/BundleInfo.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/bundles/BundlePath.h"
#include "platform/engine/Log.h"

namespace Korvel::Bundler {

namespace {

using json = nlohmann::ordered_json;

std::string String(const json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Bool(const json& node, const char* key) {
    auto it = node.find(key);
    return it != node.end() && it->is_boolean() && it->get<bool>();
}

// Too large values are capped instead of wrapping: 5000000000 becomes 4294967295, and -3 becomes
// 0.
uint32_t Unsigned(const json& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_number_integer()) return 0;
    if (it->is_number_unsigned())
        return static_cast<uint32_t>(std::min<uint64_t>(it->get<uint64_t>(), std::numeric_limits<uint32_t>::max()));
    return 0;  // negative
}

int Int(const json& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_number_integer()) return 0;
    const int64_t v = it->get<int64_t>();
    // Clamped to the range of int, so 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The characters are taken as unsigned because tolower is undefined for negative values other than
// EOF, which plain char can produce for non-ASCII bytes.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// An empty path means unset and is accepted.
bool SafeOrEmpty(const std::string& path) { return path.empty() || bundles::IsSafeRelativePath(path); }

}  // namespace

BundleInfo::BundleInfo(const json& node) {
    if (!node.is_object()) return;
    id = Int(node, "id");
    name = String(node, "name");
    version = Unsigned(node, "version");
    isLocal = Bool(node, "is_local");
    localPath = String(node, "local_path");
    remotePathIOS = String(node, "remote_path_ios");
    remotePathAndroid = String(node, "remote_path_android");
    isForceCached = Bool(node, "is_force_cached");
}

// Returns a reference into this record, valid only as long as the record lives and changed by a
// later patch.
const std::string& BundleInfo::Path() const { return isLocal && !localPath.empty() ? localPath : remotePathAndroid; }

void BundleInfo::ApplyPatch(const BundleInfo* patch) {
    if (!patch || patch->id != id) return;
    // A patch replaces the whole record: a key missing from its JSON arrives as 0, false or "" and
    // overwrites the old value.
    name = patch->name;
    version = patch->version;
    isLocal = patch->isLocal;
    localPath = patch->localPath;
    remotePathIOS = patch->remotePathIOS;
    remotePathAndroid = patch->remotePathAndroid;
    isForceCached = patch->isForceCached;
}

bool BundleInfo::HasSafePaths() const {
    return SafeOrEmpty(localPath) && SafeOrEmpty(remotePathIOS) && SafeOrEmpty(remotePathAndroid);
}

// Clears first, so ids that are no longer in the list disappear from the index.
void BundleConfiguration::BuildIndex() {
    idToBundle.clear();
    for (const auto& info : allBundleInfo)
        if (info) idToBundle[info->id] = info;  // a later entry with the same id wins
    indexed = true;
}

BundleInfoPtr BundleConfiguration::operator[](int id) {
    BundleInfoPtr info;
    if (!TryGetBundle(id, info)) engine::LogError("BundleConfiguration: no bundle with id " + std::to_string(id));
    return info;
}

bool BundleConfiguration::TryGetBundle(int id, BundleInfoPtr& info) {
    // Entries put straight into allBundleInfo after this point are not found by id until
    // ApplyPatch rebuilds the index.
    if (!indexed) BuildIndex();
    auto it = idToBundle.find(id);
    info = it == idToBundle.end() ? nullptr : it->second;
    return info != nullptr;
}

bool BundleConfiguration::TryGetBundle(const std::string& bundleName, BundleInfoPtr& info) const {
    for (const auto& entry : allBundleInfo) {
        if (entry && EqualsIgnoreCase(entry->name, bundleName)) {
            info = entry;
            return true;
        }
    }
    info = nullptr;
    return false;
}

void BundleConfiguration::ApplyPatch(const json& node) {
    if (node.is_null()) return;
    auto data = node.is_object() ? node.find("data") : node.end();
    if (data == node.end() || !data->is_array()) return;
    for (const auto& element : *data) {
        BundleInfo patch(element);
        // Also drops elements that are not objects, since the constructor leaves their id at 0.
        if (patch.id <= 0) continue;
        // Checked before the list is touched, so a refused element changes nothing and the
        // remaining ones are still applied.
        if (!patch.HasSafePaths()) {
            engine::LogWarning("BundleConfiguration: refused patch of bundle " + std::to_string(patch.id) +
                               ": a path leaves the bundle folder");
            continue;
        }
        // A match is updated in place, so holders of its shared pointer see the new values.
        auto match = std::find_if(allBundleInfo.begin(), allBundleInfo.end(),
                                  [&](const BundleInfoPtr& info) { return info && info->id == patch.id; });
        if (match != allBundleInfo.end())
            (*match)->ApplyPatch(&patch);
        else
            allBundleInfo.push_back(std::make_shared<BundleInfo>(patch));
    }
    // Appended records need indexing; if no id lookup has happened yet, the first one builds the
    // index anyway.
    if (indexed) BuildIndex();
}

}  // namespace Korvel::Bundler
