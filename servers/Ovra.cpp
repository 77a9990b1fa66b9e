/*
 * Answers a client's service calls: device check-ins, promo codes, privacy consent, a signed clock
 * and a versioned set of files. OvraCommands lists the command handlers, while ClockAnswer and
 * FilesArchive stand outside that table. VersionCheck describes the newest files with hashes and a
 * zip link, and FilesArchive builds the zip of a given version. Both go through VersionFiles and
 * MakeZip with the same name prefix, so that the same rows give the same archive bytes and the
 * announced hash fits.
 */
#include <array>
#include <cctype>

#include "servers/Services.h"

namespace servers {

namespace {

constexpr size_t kUdidBytes = 128;
constexpr size_t kCodeBytes = 64;

// Standard CRC-32 as zip readers expect it, a byte at a time through a table: "123456789" gives
// 0xCBF43926 and empty data gives 0.
uint32_t Crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Low byte first whatever the host's byte order, as zip requires. Put32 builds on it: 0x04034b50
// comes out as the bytes 50 4b 03 04.
void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The files of one version as the device gets them: "{server}" becomes this server's address.
std::vector<std::pair<std::string, std::string>> VersionFiles(Context& context, int64_t version, int64_t group) {
    std::vector<std::pair<std::string, std::string>> files;
    // The fixed order by name matters: the zip is rebuilt on each call, and another order would
    // change its bytes and so its hash.
    context.db.Run("SELECT name, content FROM file_contents WHERE version = ?1 AND player_group = ?2 ORDER BY name",
                   {version, group}, [&](const Row& row) {
                       std::string content = row.Text(1);
                       const std::string placeholder = "{server}";
                       // The search goes on after the inserted address, so an address that itself
                       // held the placeholder could not loop forever.
                       for (size_t at = content.find(placeholder); at != std::string::npos;
                            at = content.find(placeholder, at + context.baseUrl.size()))
                           content.replace(at, placeholder.size(), context.baseUrl);
                       files.emplace_back(row.Text(0), std::move(content));
                   });
    return files;
}

std::string Udid(const FieldReader& fields) { return fields.OptionalText("udid", kUdidBytes).value_or(""); }

void SeeDevice(Context& context, const FieldReader& fields) {
    const std::string udid = Udid(fields);
    if (udid.empty()) return;
    // One row per udid: a repeat visit keeps first_seen, moves last_seen, and keeps the known
    // app_version when rev is absent.
    context.db.Run(
        "INSERT INTO devices (udid, first_seen, last_seen, app_version) VALUES (?1, ?2, ?2, ?3) "
        "ON CONFLICT (udid) DO UPDATE SET last_seen = ?2, app_version = COALESCE(?3, app_version)",
        {udid, context.now(), fields.Has("rev") ? DbValue(fields.Text("rev", 64)) : DbValue(nullptr)});
}

// Returns JSON null when group 0 has no version, and VersionCheck then leaves files out of its
// answer.
Json FilesInfo(Context& context) {
    std::optional<int64_t> version = context.db.Int(
        "SELECT version FROM file_versions WHERE player_group = 0 ORDER BY version DESC LIMIT 1");
    if (!version) return nullptr;
    const auto files = VersionFiles(context, *version, 0);
    std::vector<std::pair<std::string, std::string>> entries;
    Json list = Json::array();
    for (const auto& [name, content] : files) {
        list.push_back(Json{{"filename", name}, {"hash", FileSignature(RandomHex(6), context.secrets.ovraSecret, content)}});
        entries.emplace_back("Resources/" + name, content);
    }
    const std::string zip = MakeZip(entries);
    return Json{{"version", *version},
                {"player_group", 0},
                {"hash", FileSignature(RandomHex(6), context.secrets.ovraSecret, zip)},
                {"zip", context.baseUrl + kOvraPrefix + "/files/" + std::to_string(*version) + "_0.zip"},
                {"resources_list", std::move(list)}};
}

Json VersionCheck(Context& context, const FieldReader& fields) {
    fields.OptionalInt("ver", 0, INT32_MAX);
    fields.OptionalInt("player_group", 0, INT32_MAX);
    SeeDevice(context, fields);
    Json q{{"need_forced_update", false},
           {"show_rating", false},
           {"time_rating_reset", 0},
           {"use_local_files", false},
           {"need_appinfo", false}};
    if (Json files = FilesInfo(context); !files.is_null()) q["files"] = std::move(files);
    return Json{{"q", std::move(q)}};
}

Json UseCode(Context& context, const FieldReader& fields) {
    const std::string udid = Udid(fields);
    const std::string code = fields.Text("code", kCodeBytes);
    if (code.empty()) throw RequestError(kMalformed, "Field \"code\" is empty");
    std::optional<std::string> action;
    int64_t usesLeft = 0;
    context.db.Run("SELECT action_data, uses_left FROM promo_codes WHERE code = ?1", {code}, [&](const Row& row) {
        action = row.Text(0);
        usesLeft = row.Int(1);
    });
    if (!action) throw RequestError(kNotFound, "Unknown code");
    // Checked before uses_left, so the device that took the last use is told it used the code.
    // With uses_left at 1, the first device brings it to 0 and a second one is refused below.
    if (context.db.Int("SELECT 1 FROM code_uses WHERE code = ?1 AND udid = ?2", {code, udid}))
        throw RequestError(kAlreadyUsed, "The code was used on this device already");
    if (usesLeft <= 0) throw RequestError(kAlreadyUsed, "The code is used up");
    context.db.Run("INSERT INTO code_uses (code, udid, time) VALUES (?1, ?2, ?3)", {code, udid, context.now()});
    context.db.Run("UPDATE promo_codes SET uses_left = uses_left - 1 WHERE code = ?1", {code});
    auto data = ReadJson(*action);
    return Json{{"action_data", data ? *data : Json::object()}};
}

Json PrivacyAgreement(Context& context, const FieldReader& fields) {
    const std::string udid = Udid(fields);
    const std::string player = fields.OptionalText("game_player_id", 64).value_or("");
    const auto country = fields.OptionalText("country", 16);
    const std::string randKey = fields.Text("rand_key", 16);
    const std::string key = fields.Text("key", 64);
    // The order differs from the player calls: udid and player come first, then rand_key, then the
    // secret.
    if (!EqualsIgnoreCase(key, Md5Hex(udid + player + randKey + context.secrets.ovraSecret)))
        throw RequestError(kWrongSignature, "Wrong signature");
    // Status 2 means the agreement was already on record and nothing is written, so the first
    // country and time stay; status 1 means it was recorded now.
    if (context.db.Int("SELECT 1 FROM privacy WHERE udid = ?1 AND player_id = ?2", {udid, player}))
        return Json{{"status", 2}};
    context.db.Run("INSERT INTO privacy (udid, player_id, country, time) VALUES (?1, ?2, ?3, ?4)",
                   {udid, player, country ? DbValue(*country) : DbValue(nullptr), context.now()});
    return Json{{"status", 1}};
}

}  // namespace

// Gives the time with a digest over time, salt and secret, so a holder of the secret can check
// that the answer belongs to its own salt. A salt that is not 1 to 10 digits gives nothing.
std::optional<Json> ClockAnswer(const Context& context, std::string_view salt) {
    if (salt.empty() || salt.size() > 10) return std::nullopt;
    for (char c : salt)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const std::string time = std::to_string(context.now());
    return Json{{"response",
                 {{"time", time}, {"out_key", Md5Hex(time + std::string(salt) + context.secrets.clockApiKey)}}}};
}

// The rand key stands in front so that a holder of the secret can repeat the hash. With a 6-digit
// key the result has 39 characters: 6, a dash and 32 of MD5. The inner digest goes in as hex text.
std::string FileSignature(std::string_view randKey, std::string_view secret, std::string_view bytes) {
    return std::string(randKey) + "-" + Md5Hex(std::string(randKey) + std::string(secret) + Md5Hex(bytes));
}

// Writes an uncompressed zip: headers, names and data go to out while the directory records grow
// on the side, to be appended after the last entry. Sizes and offsets must fit 32 bits, name
// lengths and the entry count 16. No entries gives a 22-byte archive with just the end record.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    std::string directory;
    for (const auto& [name, data] : entries) {
        const uint32_t crc = Crc32(data);
        const auto size = static_cast<uint32_t>(data.size());
        // Taken before the header is written, since the directory must point at the header's first
        // byte. An entry named "a" with 3 bytes of data takes 30 + 1 + 3 bytes, so the next offset
        // is 34.
        const auto offset = static_cast<uint32_t>(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0);       // stored
        Put16(out, 0);       // time
        Put16(out, 0x21);    // 1980-01-01
        Put32(out, crc);
        // Packed and unpacked size are equal because the data is stored as it is.
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(name.size()));
        Put16(out, 0);
        out += name;
        out += data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, static_cast<uint32_t>(name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, or it would point past its start.
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

std::optional<std::string> FilesArchive(Context& context, int64_t version, int64_t group) {
    // Tells an unknown version, which gives nothing, from a known one without files, which gives
    // an empty archive.
    if (!context.db.Int("SELECT 1 FROM file_versions WHERE version = ?1 AND player_group = ?2", {version, group}))
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto& [name, content] : VersionFiles(context, version, group)) entries.emplace_back("Resources/" + name, content);
    return MakeZip(entries);
}

std::vector<Command> OvraCommands() {
    const std::string p = kOvraPrefix;
    return {
        {p + "/firstcheck", false, [](Context&, const FieldReader&) { return Json::object(); }},
        {p + "/version/check", false, VersionCheck},
        {p + "/appcheck", false,
         [](Context& context, const FieldReader& fields) {
             SeeDevice(context, fields);
             return Json::object();
         }},
        {p + "/code/use", false, UseCode},
        {p + "/privacy/agreement", false, PrivacyAgreement},
    };
}

}  // namespace servers
