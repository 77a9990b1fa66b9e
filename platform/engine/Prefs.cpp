/*
 * Keeps the preferences as one JSON object in memory and writes the whole object back when it has
 * changed. The PlayerPrefs calls reach the engine's Prefs object through P(), look values up with
 * Find and store them with Put, which marks the data dirty. Save clears that mark only after a
 * successful write, so a failed change stays pending and SaveWhenDue can try it again.
 */
#include "platform/engine/Prefs.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

namespace detail {

void Prefs::Load(const std::filesystem::path& file) {
    file_ = file;
    loaded_ = true;
    // Set up before any reading, so a missing or unusable file still leaves a valid empty object.
    // Changes not yet saved are dropped.
    data_ = nlohmann::ordered_json::object();
    dirty_ = false;
    // A staging file left by an interrupted write is never read back.
    std::filesystem::path staging = file;
    staging += ".tmp";
    ::unlink(staging.c_str());
    auto read = ReadDataFile(file);
    if (read.status == DataFileStatus::Missing) return;
    std::string problem = read.error;
    if (read.status == DataFileStatus::Ok) {
        auto parsed = ReadJson(read.text);
        if (parsed && parsed.value->is_object()) {
            data_ = std::move(*parsed.value);
            return;
        }
        problem = parsed ? "not a JSON object" : parsed.error;
    }
    // Kept for a person to look at; never read again and never written through.
    MoveAside(file, ".corrupt");
    LogWarning(fmt::format("PlayerPrefs: {} does not parse ({}); set aside, starting empty", file.string(), problem));
}

bool Prefs::Save() {
    if (!dirty_ || !loaded_) return true;
    std::filesystem::path staging = file_;
    staging += ".tmp";
    std::string error;
    // Compact output. Invalid UTF-8 in a string is replaced, where the library's default handler
    // would throw.
    const std::string text = data_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!WriteFileAtomic(file_, text, staging, error)) {
        // A repeated failure is logged once; a success clears lastError_, so the same failure is
        // logged again if it returns later.
        if (error != lastError_) {
            lastError_ = error;
            LogError("PlayerPrefs: " + error);
        }
        return false;
    }
    dirty_ = false;
    lastError_.clear();
    retryDelay_ = 0.0;
    return true;
}

void Prefs::SaveWhenDue(double now) {
    // Holds back only these timed calls; a direct Save ignores the delay. The wait doubles after
    // each further failure up to the longest, and a successful write sets it back to 0.
    if (retryDelay_ > 0.0 && now < retryAt_) return;
    if (Save()) return;
    retryDelay_ = retryDelay_ > 0.0 ? std::min(retryDelay_ * 2.0, kLongestRetryDelay) : kFirstRetryDelay;
    retryAt_ = now + retryDelay_;
}

}  // namespace detail

namespace {
detail::Prefs* P() {
    auto* w = detail::TryWorld();
    if (w == nullptr) {
        LogError("PlayerPrefs: no engine");
        return nullptr;
    }
    return &w->LoadedPrefs();
}
// The pointer leads into the stored data and may dangle after a Put or a delete, so read the value
// at once.
const nlohmann::ordered_json* Find(std::string_view key) {
    auto* p = P();
    if (p == nullptr) return nullptr;
    auto it = p->Data().find(key);
    return it != p->Data().end() ? &*it : nullptr;
}
void Put(std::string_view key, nlohmann::ordered_json value) {
    auto* p = P();
    if (p == nullptr) return;
    // Replaces an older value together with its type: after SetString over an int, GetInt returns
    // its default.
    p->Data()[std::string(key)] = std::move(value);
    p->MarkDirty();
}
}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const auto* v = Find(key);
    if (v == nullptr || !v->is_number_integer()) return defaultValue;
    // The library holds unsigned and signed integers as separate kinds, so each is range-checked
    // in its own type before narrowing: 3000000000 gives the default instead of wrapping.
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : defaultValue;
    }
    auto i = v->get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(i);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, static_cast<int64_t>(value)); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const auto* v = Find(key);
    // An integer such as 1 in the file does not count as a float; 1.0 does.
    if (v == nullptr || !v->is_number_float()) return defaultValue;
    return static_cast<float>(v->get<double>());
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        // JSON has no such numbers; storing one would lose the key's type.
        LogWarning(fmt::format("PlayerPrefs::SetFloat: '{}' is not finite; not stored", key));
        return;
    }
    Put(key, static_cast<double>(value));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const auto* v = Find(key);
    if (v == nullptr || !v->is_string()) return std::string(defaultValue);
    return v->get<std::string>();
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool PlayerPrefs::HasKey(std::string_view key) { return Find(key) != nullptr; }

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto* p = P();
    if (p == nullptr) return;
    auto it = p->Data().find(key);
    if (it == p->Data().end()) return;
    p->Data().erase(it);
    p->MarkDirty();
}

void PlayerPrefs::DeleteAll() {
    auto* p = P();
    if (p == nullptr) return;
    p->Data() = nlohmann::ordered_json::object();
    p->MarkDirty();
}

bool PlayerPrefs::Save() {
    auto* p = P();
    return p != nullptr && p->Save();
}

}  // namespace engine
