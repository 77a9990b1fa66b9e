/*
 * Turns the app's settings JSON into typed settings structs, one optional struct per top-level
 * section. GCConfig::FromJson makes a root Reader and passes each section to Section, which goes
 * through Nested: it opens the object, keeps a copy in `raw` and calls the Read overload for the
 * struct, and structs inside a section take the same path. The readers share one error string, so
 * the first bad member stops the later sections and fails the whole load. An absent or null member
 * leaves the struct's default in place. The two parameter readers at the end work apart from this
 * and pass over members of the wrong type without an error.
 */
#include "framework/core/GCConfig.h"

#include "framework/core/BackendServices.h"

#include <limits>
#include <type_traits>

using nlohmann::ordered_json;

namespace {

// Tells whether a JSON whole number can be stored in Int without wrapping. With a 32-bit int,
// 3000000000 is refused because the maximum is 2147483647, while an int64_t field takes it.
template <class Int>
bool FitsInteger(const ordered_json& v) {
    // Unsigned values are tested first because is_number_integer is true for them too: read as
    // int64_t, 18446744073709551615 would become -1 and pass the signed range check.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<Int>::max());
    if (!v.is_number_integer()) return false;
    const auto value = v.get<int64_t>();
    if constexpr (std::is_unsigned_v<Int>) {
        // The sign is tested before the cast, since -1 cast to uint64_t becomes the largest value,
        // which a uint64_t field would accept.
        return value >= 0 && static_cast<uint64_t>(value) <= static_cast<uint64_t>(std::numeric_limits<Int>::max());
    } else {
        return value >= static_cast<int64_t>(std::numeric_limits<Int>::min()) &&
               value <= static_cast<int64_t>(std::numeric_limits<Int>::max());
    }
}

// Reads members by name; the first member of a wrong type is remembered as the error.
class Reader {
public:
    // The object and the error string are held by reference, so both must outlive the reader. The
    // path is the object's dotted position, empty at the root.
    Reader(const ordered_json& object, std::string path, std::string& error)
        : object_(object), path_(std::move(path)), error_(error) {}

    // The error string doubles as the failure flag, so it must be empty before the first read.
    bool Ok() const { return error_.empty(); }

    // Out is a separate type from the text read, so the target may also be an optional string, as
    // OVRAConfiguration::apiKey is.
    template <class Out>
    void Text(const char* key, Out& out) {
        Scalar<std::string>(key, out, [](const ordered_json& v) { return v.is_string(); }, "a text");
    }
    void Flag(const char* key, bool& out) {
        Scalar<bool>(key, out, [](const ordered_json& v) { return v.is_boolean(); }, "true or false");
    }
    // Refused when it does not fit the field: a wrapped value would be a different setting.
    template <class Int>
    void Integer(const char* key, Int& out) {
        const ordered_json* value = Find(key);
        // Range is checked for whole numbers alone. A text, 1.5 or even 5.0 goes on to Scalar,
        // which reports "a whole number" instead.
        if (value != nullptr && value->is_number_integer() && !FitsInteger<Int>(*value)) {
            return Fail(key, "a whole number that fits its field");
        }
        Scalar<Int>(key, out, [](const ordered_json& v) { return v.is_number_integer(); }, "a whole number");
    }
    void Texts(const char* key, std::vector<std::string>& out) {
        const ordered_json* value = Find(key);
        if (value == nullptr) return;
        if (!value->is_array()) return Fail(key, "a list of texts");
        // Collected aside so that a wrong element leaves `out` as it was. On success the list
        // replaces the default instead of adding to it: [".txt"] drops a default ".json", and []
        // leaves no entries.
        std::vector<std::string> texts;
        for (const auto& element : *value) {
            if (!element.is_string()) return Fail(key, "a list of texts");
            texts.push_back(element.get<std::string>());
        }
        out = std::move(texts);
    }
    // Takes a value of whatever kind without a check, so the code that uses it must test its
    // shape.
    void Any(const char* key, ordered_json& out) {
        const ordered_json* value = Find(key);
        if (value != nullptr) out = *value;
    }
    // A nested object; false (no error) when the member is absent or null.
    bool Object(const char* key, const ordered_json*& out) {
        const ordered_json* value = Find(key);
        if (value == nullptr) return false;
        if (!value->is_object()) {
            Fail(key, "an object");
            return false;
        }
        // This points into the document and is not a copy, so it is valid only while the document
        // lives unchanged.
        out = value;
        return true;
    }
    // For the key "url" in a reader at "chronometer.timeModuleParams" this gives
    // "chronometer.timeModuleParams.url".
    std::string Path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
    std::string& Error() { return error_; }
    void Fail(const char* key, const char* expected) {
        // A later failure does not replace the first. The message holds the member's path and the
        // expected kind but not the value found, which keeps keys and salts out of it.
        if (error_.empty()) error_ = "settings member '" + Path(key) + "' must be " + expected;
    }

private:
    // One member of a plain kind; `fits` tells whether the value is of that kind.
    template <class As, class Out, class Fits>
    void Scalar(const char* key, Out& out, Fits fits, const char* expected) {
        const ordered_json* value = Find(key);
        if (value == nullptr) return;
        if (!fits(*value)) return Fail(key, expected);
        out = value->get<As>();
    }
    const ordered_json* Find(const char* key) const {
        auto it = object_.find(key);
        // Null counts as absent, so {"url": null} keeps the default and raises no error.
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }

    const ordered_json& object_;
    std::string path_;
    std::string& error_;
};

// Reads the nested object `key` with the Read overload of its type, keeping `raw`; false when the
// member is absent, null or not an object. Read is found through Reader, so its overloads may follow.
template <class T>
bool Nested(Reader& r, const char* key, T& out) {
    const ordered_json* object = nullptr;
    if (!r.Object(key, object)) return false;
    // The inner reader writes to the same error string, so a failure at this depth also turns the
    // root's Ok() false.
    Reader inner(*object, r.Path(key), r.Error());
    out.raw = *object;
    Read(inner, out);
    // True means the object was found, not that its members were right; the caller has to look at
    // the error for that.
    return true;
}

// A top-level section is kept only when it was read without an error.
template <class T>
void Section(Reader& root, const char* key, std::optional<T>& out) {
    if (!root.Ok()) return;
    // Starts from the struct's defaults, so {} gives a present section with default values, while
    // an absent or null section leaves `out` empty.
    T config;
    // Ok() is tested again because Nested returns true even when a member inside was wrong.
    if (Nested(root, key, config) && root.Ok()) out = std::move(config);
}

// For the structs built on FeatureConfig; the others have no such flag and do not call this.
void ReadEnabled(Reader& reader, FeatureConfig& config) { reader.Flag("enabled", config.enabled); }

void Read(Reader& r, TimeModuleParams& p) {
    r.Text("url", p.url);
    r.Text("saltKey", p.saltKey);
    r.Text("apiKey", p.apiKey);
    r.Integer("maxOfflinePauseTime", p.maxOfflinePauseTime);
    r.Integer("maxOfflineTime", p.maxOfflineTime);
    r.Flag("workWithoutInternet", p.workWithoutInternet);
    r.Integer("releaseEpoch", p.releaseEpoch);
    r.Integer("maxAheadOfDevice", p.maxAheadOfDevice);
}

void Read(Reader& r, OVRAConfiguration& c) {
    r.Text("version", c.version);
    r.Text("apiUrl", c.apiUrl);
    r.Text("apiKey", c.apiKey);
    // When the member is left out the optional stays empty, which a caller can tell apart from a
    // text that was given.
    r.Text("secretKey", c.secretKey);
    r.Text("filesTagSalt", c.filesTagSalt);
    r.Text("storeKey", c.storeKey);
    r.Flag("verboseLogging", c.verboseLogging);
    r.Text("urlScheme", c.urlScheme);
    r.Flag("versionCheckOnResume", c.versionCheckOnResume);
    r.Flag("forceFilesCheck", c.forceFilesCheck);
    r.Flag("loadFilesInEditor", c.loadFilesInEditor);
    r.Flag("workWithoutInternet", c.workWithoutInternet);
    r.Flag("encryptionFiles", c.encryptionFiles);
    r.Text("configName", c.configName);
    r.Texts("encryptionFilesExtensions", c.encryptionFilesExtensions);
    r.Integer("maxArchiveBytes", c.maxArchiveBytes);
}

void Read(Reader& r, GameServerConfiguration& c) {
    r.Text("secret", c.secret);
    r.Flag("logEnabled", c.logEnabled);
}

// File name without folder and last extension: "configs/items.json" gives "items" and "a.tar.gz"
// gives "a.tar". Only '/' separates folders.
std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    // A dot in first place does not start an extension, so ".hidden" stays whole instead of
    // becoming empty.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The sections, one overload per settings struct.

void Read(Reader& r, AnalyticsFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Any("analytics", c.analytics);
}

void Read(Reader& r, LocalizationFeatureConfig& c) { r.Any("localizator", c.localizator); }

void Read(Reader& r, AlertsFeatureConfig& c) { r.Any("alertsParams", c.alertsParams); }

void Read(Reader& r, ChronometerFeatureConfig& c) {
    ReadEnabled(r, c);
    // The result can be ignored: a missing object leaves the TimeModuleParams defaults, and one of
    // the wrong kind is already recorded as the error.
    Nested(r, "timeModuleParams", c.timeModuleParams);
}

void Read(Reader& r, OVRAFeatureConfig& c) {
    ReadEnabled(r, c);
    Nested(r, "ovraConfiguration", c.ovraConfiguration);
}

void Read(Reader& r, AppUpdateFeatureConfig& c) { ReadEnabled(r, c); }

void Read(Reader& r, OVRAFilesFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Text("nameOfFolderForEncryptionFiles", c.nameOfFolderForEncryptionFiles);
    // Read as loose JSON first because the list may mix paths and nulls, and Texts refuses a null
    // element.
    ordered_json assets;
    r.Any("defaultAssets", assets);
    if (assets.is_null()) return;
    if (!assets.is_array()) return r.Fail("defaultAssets", "a list of asset paths");
    for (const auto& entry : assets) {
        if (entry.is_null()) {
            // The empty entry keeps its place, so ["a/x.json", null] gives two entries and
            // positions match the settings.
            c.defaultAssets.emplace_back(std::nullopt);  // a missing entry
        } else if (entry.is_string()) {
            std::string path = entry.get<std::string>();
            c.defaultAssets.emplace_back(DefaultTextAsset{BaseName(path), path});
        } else {
            // Entries added so far stay in `c`, but Section drops the whole struct once an error
            // is set.
            return r.Fail("defaultAssets", "a list of asset paths");
        }
    }
}

void Read(Reader& r, CoreDefaultsFeatureConfig& c) {
    r.Text("configName", c.configName);
    r.Any("softCurrencyIconPack", c.softCurrencyIconPack);
    r.Any("hardCurrencyIconPack", c.hardCurrencyIconPack);
    r.Any("scoreIconPack", c.scoreIconPack);
    r.Any("subscriptionSprites", c.subscriptionSprites);
}

void Read(Reader& r, GDPRFeatureConfig& c) {
    r.Text("url", c.url);
    r.Text("apiKey", c.apiKey);
    r.Flag("workWithoutInternet", c.workWithoutInternet);
}

void Read(Reader& r, RateFeatureConfig& c) {
    // The field's type sets the accepted range: the two star counts are int, the times and the
    // session count int64_t.
    r.Integer("openRateMinStars", c.openRateMinStars);
    r.Integer("rateMinSessionTime", c.rateMinSessionTime);
    r.Integer("rateMinOnlineTime", c.rateMinOnlineTime);
    r.Integer("lateMinSpan", c.lateMinSpan);
    r.Integer("rateMinSessionsCount", c.rateMinSessionsCount);
    r.Integer("defaultStars", c.defaultStars);
    r.Flag("showOverlayOnAlerts", c.showOverlayOnAlerts);
}

void Read(Reader& r, AdsFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Text("paramsFileName", c.paramsFileName);
    r.Text("applovinSdkKey", c.applovinSdkKey);
}

void Read(Reader& r, ReferalsFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Text("secret", c.secret);
    r.Text("answerWord", c.answerWord);
    r.Text("paramsFileName", c.paramsFileName);
}

void Read(Reader& r, GameServerFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Text("paramsFileName", c.paramsFileName);
    Nested(r, "configuration", c.configuration);
}

void Read(Reader& r, DUZivarOzazeveConfig& c) {
    r.Text("androidUrl", c.androidUrl);
    r.Text("iOSUrl", c.iOSUrl);
    r.Integer("timeoutLoadIcon", c.timeoutLoadIcon);
}

void Read(Reader& r, ClansFeatureConfig& c) {
    ReadEnabled(r, c);
    // Kept as loose JSON, unlike the game server's "configuration", so a value that is not an
    // object raises no error here.
    r.Any("configuration", c.configuration);
    r.Text("paramsFileName", c.paramsFileName);
}

void Read(Reader& r, DropItemSystemFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Any("configuration", c.configuration);
    r.Text("tag", c.tag);
}

void Read(Reader& r, SaveFeatureConfig& c) {
    r.Text("salt", c.salt);
    r.Text("integrityConstant", c.integrityConstant);
    r.Flag("doNotReconnectToTheSaveCloud", c.doNotReconnectToTheSaveCloud);
}

void Read(Reader& r, LocalNotificationsFeatureConfig& c) {
    ReadEnabled(r, c);
    r.Text("iOSMode", c.iOSMode);
    r.Text("androidMode", c.androidMode);
    r.Flag("autoBadging", c.autoBadging);
}

}  // namespace

bool GCConfig::FromJson(const ordered_json& json, GCConfig& out, std::string& error) {
    // Text left from an earlier call would make Ok() false and skip every section.
    error.clear();
    if (!json.is_object()) {
        error = "settings must be a JSON object";
        return false;
    }
    // Filled aside and moved out at the end, so a failed load leaves the caller's settings
    // untouched.
    GCConfig config;
    Reader root(json, "", error);
    // The order of these calls decides which fault is reported: with a bad member in both "ads"
    // and "save", the message names the one in "ads".
    Section(root, "analytics", config.analytics);
    Section(root, "localization", config.localization);
    Section(root, "alerts", config.alerts);
    Section(root, "chronometer", config.chronometer);
    Section(root, "ovra", config.ovra);
    Section(root, "appUpdate", config.appUpdate);
    Section(root, "ovraFiles", config.ovraFiles);
    Section(root, "coreDefaults", config.coreDefaults);
    Section(root, "gdpr", config.gdpr);
    Section(root, "rate", config.rate);
    Section(root, "ads", config.ads);
    Section(root, "referals", config.referals);
    Section(root, "gameServer", config.gameServer);
    Section(root, "korvelGames", config.korvelGames);
    Section(root, "clans", config.clans);
    Section(root, "dropItemSystem", config.dropItemSystem);
    Section(root, "save", config.save);
    Section(root, "localNotifications", config.localNotifications);
    if (!error.empty()) return false;
    out = std::move(config);
    return true;
}

const char* ChronometerEventTypeName(ChronometerEventType type) {
    switch (type) {
        case ChronometerEventType::InternalError: return "InternalError";
        case ChronometerEventType::Invalidated: return "Invalidated";
        case ChronometerEventType::Validated: return "Validated";
        case ChronometerEventType::ServerNotAvailable: return "ServerNotAvailable";
        case ChronometerEventType::ServerAnswerNotCorrect: return "ServerAnswerNotCorrect";
        case ChronometerEventType::ValidatedOffline: return "ValidatedOffline";
    }
    // Reached for a value outside the enumerators, such as a cast integer. With no default case,
    // compilers can warn when a new enumerator has no name here.
    return "InternalError";
}

// There is no error result: when "server" is missing or not a text, the field keeps its default.
// `raw` holds the input even when it is not an object.
GameServerParams GameServerParams::FromJson(const ordered_json& json) {
    GameServerParams params;
    params.raw = json;
    if (json.is_object()) {
        auto it = json.find("server");
        if (it != json.end() && it->is_string()) params.server = it->get<std::string>();
    }
    return params;
}

// Each member is taken on its own, so a wrong "url" does not stop the reward or the period from
// being read.
ReferalsParameters ReferalsParameters::FromJson(const ordered_json& json) {
    ReferalsParameters params;
    params.raw = json;
    if (!json.is_object()) return params;
    auto url = json.find("url");
    if (url != json.end() && url->is_string()) params.url = url->get<std::string>();
    auto reward = json.find("invite_reward");
    // Whole numbers and fractions are both accepted here, while the period below must be a whole
    // number: 60 is taken, 60.0 is ignored.
    if (reward != json.end() && reward->is_number()) params.inviteReward = reward->get<double>();
    auto period = json.find("reload_period");
    if (period != json.end() && period->is_number_integer()) params.reloadPeriod = period->get<int64_t>();
    return params;
}
