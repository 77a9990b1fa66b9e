/*
 * Holds local notifications as two lists, scheduled and shown, and on the desktop mirrors both to
 * a JSON file. Changes to the lists in the in-memory manager end in the virtual Changed(), which
 * the desktop manager answers with a write or, while writes are deferred, with a dirty flag that
 * Flush() clears. Its constructor reads the file back and moves what has come due to the shown
 * list. A process-wide slot holds the active manager, and ScopedManager swaps it for the length of
 * a scope.
 */
#include "platform/sdk/notifications/Notifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace sdk::notifications {

namespace {

using Json = nlohmann::ordered_json;

// The static is made on first use, so callers don't depend on initialization order across files.
// It is returned by reference because SetActive and ScopedManager replace the pointer in place.
std::shared_ptr<INotificationsManager>& Slot() {
    static std::shared_ptr<INotificationsManager> manager;
    return manager;
}

// An unset id, badge or delivery time becomes JSON null, which Integer() reads back as unset. The
// delivery time is stored as whole seconds since the epoch.
Json ToJson(const GameNotification& n) {
    Json j;
    j["id"] = n.Id() ? Json(*n.Id()) : Json(nullptr);
    j["title"] = n.Title();
    j["body"] = n.Body();
    j["subtitle"] = n.Subtitle();
    j["group"] = n.Group();
    j["badge"] = n.BadgeNumber() ? Json(*n.BadgeNumber()) : Json(nullptr);
    j["delivery"] = n.DeliveryTime() ? Json(n.DeliveryTime()->time_since_epoch().count()) : Json(nullptr);
    j["icon"] = n.SmallIconName();
    return j;
}

std::string Text(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing key, null, text or a fraction gives nullopt; nothing is rounded or converted.
std::optional<int64_t> Integer(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

// An entry without an id that fits 32 bits is dropped whole, while a bad badge or delivery time
// only leaves that field unset.
std::optional<GameNotification> FromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto id = Integer(j, "id");
    if (!id || *id < INT32_MIN || *id > INT32_MAX) return std::nullopt;
    GameNotification n;
    n.SetTitle(Text(j, "title"));
    n.SetBody(Text(j, "body"));
    n.SetSubtitle(Text(j, "subtitle"));
    n.SetGroup(Text(j, "group"));
    n.SetSmallIcon(Text(j, "icon"));
    if (const auto badge = Integer(j, "badge"); badge && *badge >= INT32_MIN && *badge <= INT32_MAX) {
        n.SetBadgeNumber(static_cast<int>(*badge));
    }
    if (const auto delivery = Integer(j, "delivery")) n.SetDeliveryTime(Seconds(std::chrono::seconds(*delivery)));
    n.MarkScheduled(static_cast<int>(*id));
    return n;
}

// Everything the file keeps of a notification.
bool SameInFile(const GameNotification& a, const GameNotification& b) {
    // Must cover each field ToJson writes: with one left out, a change in that field alone would
    // look like no change and never reach the file.
    return a.Id() == b.Id() && a.Title() == b.Title() && a.Body() == b.Body() && a.Subtitle() == b.Subtitle() &&
           a.Group() == b.Group() && a.BadgeNumber() == b.BadgeNumber() && a.DeliveryTime() == b.DeliveryTime() &&
           a.SmallIconName() == b.SmallIconName();
}

bool SameInFile(const std::vector<GameNotification>& a, const std::vector<GameNotification>& b) {
    // The four-iterator form also compares lengths, so a list that is a prefix of the other is not
    // equal. Order counts too, as it does in the file.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GameNotification& x, const GameNotification& y) { return SameInFile(x, y); });
}

std::string Describe(const GameNotification& n) {
    return "#" + std::to_string(n.Id().value_or(0)) + " \"" + n.Title() + "\": \"" + n.Body() + "\"";
}

}  // namespace

void MemoryNotificationsManager::Initialize(OperatingMode mode, bool autoBadging) {
    mode_ = mode;
    autoBadging_ = autoBadging;
}

std::shared_ptr<GameNotification> MemoryNotificationsManager::CreateNotification() {
    return std::make_shared<GameNotification>();
}

// Gives one more than the highest id seen in either list, starting at 1. INT32_MAX is passed over
// because adding one would overflow: ids 3, 7 and INT32_MAX give 8.
int MemoryNotificationsManager::NextId() const {
    int next = 1;
    for (const auto* list : {&scheduled_, &shown_}) {
        for (const auto& n : *list) {
            if (n.Id() && *n.Id() >= next && *n.Id() < INT32_MAX) next = *n.Id() + 1;
        }
    }
    return next;
}

void MemoryNotificationsManager::ScheduleNotification(const std::shared_ptr<GameNotification>& notification) {
    if (!notification) {
        engine::LogWarning("A null local notification was not scheduled");
        return;
    }
    const int id = notification->Id().value_or(NextId());
    // The OS replaces a pending notification of the same id.
    std::erase_if(scheduled_, [id](const GameNotification& n) { return n.Id() == id; });
    // Marked before it is copied into a list, so both the stored copy and the caller's object
    // carry the id. Scheduling the same object again therefore replaces its pending entry.
    notification->MarkScheduled(id);
    // Only notifications with a delivery time enter scheduled_; DeliverDue dereferences that time
    // without checking.
    if (notification->DeliveryTime()) {
        scheduled_.push_back(*notification);
    } else {
        shown_.push_back(*notification);
    }
    Changed();
}

void MemoryNotificationsManager::CancelAllNotifications() {
    scheduled_.clear();
    Changed();
}

void MemoryNotificationsManager::DismissAllNotifications() {
    shown_.clear();
    Changed();
}

void MemoryNotificationsManager::DeliverDue(Seconds now) {
    // Moves the later ones to the front and returns where the due ones start, keeping the order
    // within both groups. A time equal to now is due: at 100, times 90, 150, 100 become 150 | 90,
    // 100.
    auto due = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                     [now](const GameNotification& n) { return *n.DeliveryTime() > now; });
    // With nothing due the lists are unchanged, so Changed() and its file write are skipped.
    if (due == scheduled_.end()) return;
    shown_.insert(shown_.end(), due, scheduled_.end());
    scheduled_.erase(due, scheduled_.end());
    Changed();
}

void FakeNotificationsManager::Initialize(OperatingMode mode, bool autoBadging) {
    ++initializeCalls;
    // The qualified name is needed: a plain call would dispatch back to this override and recurse.
    MemoryNotificationsManager::Initialize(mode, autoBadging);
}

void FakeNotificationsManager::CancelAllNotifications() {
    ++cancelAllCalls;
    MemoryNotificationsManager::CancelAllNotifications();
}

void FakeNotificationsManager::DismissAllNotifications() {
    ++dismissAllCalls;
    MemoryNotificationsManager::DismissAllNotifications();
}

DesktopNotificationsManager::DesktopNotificationsManager(std::filesystem::path dataDirectory,
                                                         std::function<Seconds()> now)
    : file_(std::move(dataDirectory) / kFileName), now_(std::move(now)) {
    // Load() uses both file_ and now_, so it has to run after they are set.
    Load();
}

void DesktopNotificationsManager::Load() {
    auto file = engine::ReadDataFile(file_);
    if (file.status == engine::DataFileStatus::Missing) return;
    if (file.status == engine::DataFileStatus::NotAFile) {
        engine::MoveAside(file_, ".damaged");
        engine::LogWarning("Local notifications: " + file_.string() + " is " + file.error +
                           "; moved aside, starting without notifications");
        return;
    }
    auto parsed = engine::ReadJson(file.text);
    // Unlike something that is not a file, damaged text is left in place until the next write
    // replaces it.
    if (!parsed || !parsed.value->is_object()) {
        engine::LogWarning("Local notifications: " + file_.string() + " is damaged; starting without notifications");
        return;
    }
    const Json& root = *parsed.value;
    // A missing or non-array list reads as empty, and a bad entry is skipped without losing its
    // neighbours.
    const auto read = [&root](const char* key, std::vector<GameNotification>& into) {
        const auto it = root.find(key);
        if (it == root.end() || !it->is_array()) return;
        for (const Json& entry : *it) {
            if (auto n = FromJson(entry)) into.push_back(std::move(*n));
        }
    };
    read("scheduled", scheduled_);
    read("shown", shown_);
    // Restores the rule that scheduled entries have a delivery time, which DeliverDue and the log
    // lines below rely on.
    std::erase_if(scheduled_, [](const GameNotification& n) { return !n.DeliveryTime(); });

    const Seconds now = now_ ? now_() : std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    // deferred_ is still false during construction, so if anything came due the moved entries are
    // written to the file right here.
    DeliverDue(now);
    for (const auto& n : shown_) engine::LogInfo("Local notification shown: " + Describe(n));
    for (const auto& n : scheduled_) {
        engine::LogInfo("Local notification scheduled in " +
                        std::to_string((*n.DeliveryTime() - now).count()) + " s: " + Describe(n));
    }
}

DesktopNotificationsManager::~DesktopNotificationsManager() { Flush(); }

void DesktopNotificationsManager::SetWritesDeferred(bool deferred) {
    deferred_ = deferred;
    if (!deferred_) Flush();
}

void DesktopNotificationsManager::Flush() {
    if (!dirty_) return;
    dirty_ = false;
    Write();
}

void DesktopNotificationsManager::Changed() {
    // Clearing and then scheduling ten notifications calls this eleven times, but sets one flag
    // and leads to one write.
    if (deferred_) {
        dirty_ = true;
        return;
    }
    Write();
}

bool DesktopNotificationsManager::FileStillHolds(const std::string& text) const {
    return writtenStamp_ && text == writtenText_ && engine::RegularFileStamp(file_) == writtenStamp_;
}

// The schedule is rebuilt at every save and a damaged file is read as none: written atomically,
// not synced to the disk, and only when its text differs from what the file holds.
void DesktopNotificationsManager::Write() {
    // The same lists as written and the file untouched: not even the text is made again.
    if (writtenStamp_ && SameInFile(scheduled_, writtenScheduled_) && SameInFile(shown_, writtenShown_) &&
        engine::RegularFileStamp(file_) == writtenStamp_)
        return;
    // The ordered JSON type keeps keys in insertion order, so equal lists give equal text and the
    // comparison below is meaningful.
    Json root;
    root["scheduled"] = Json::array();
    root["shown"] = Json::array();
    for (const auto& n : scheduled_) root["scheduled"].push_back(ToJson(n));
    for (const auto& n : shown_) root["shown"].push_back(ToJson(n));
    // Compact output on one line; invalid UTF-8 is replaced, where the default handler would
    // throw.
    std::string text = root.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Catches lists that differ in memory but give the same text, for instance when invalid bytes
    // were replaced.
    if (FileStillHolds(text)) return;
    // Cleared before the attempt: if the write fails, no stamp remains and the next Write() can't
    // take the file for current.
    writtenStamp_.reset();
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    std::filesystem::path staging = file_;
    staging += ".tmp";
    std::string error;
    ++fileWrites_;
    if (!engine::WriteFileAtomic(file_, text, staging, error, engine::FileSync::Unsynced)) {
        engine::LogWarning("Local notifications: " + error);
        return;
    }
    // The stamp, text and lists are taken together and only after success, so they describe the
    // same write.
    writtenStamp_ = engine::RegularFileStamp(file_);
    writtenText_ = std::move(text);
    writtenScheduled_ = scheduled_;
    writtenShown_ = shown_;
}

void SetActive(std::shared_ptr<INotificationsManager> manager) { Slot() = std::move(manager); }
// The pointer is not owning: it is null when no manager is set, and the slot's share is released
// once another manager is put in.
INotificationsManager* Active() { return Slot().get(); }

// Moves the old manager out before installing the new one; the destructor puts it back. Nested
// scopes have to end in reverse order to restore the right one.
ScopedManager::ScopedManager(std::shared_ptr<INotificationsManager> manager) : previous_(std::move(Slot())) {
    Slot() = std::move(manager);
}
ScopedManager::~ScopedManager() { Slot() = std::move(previous_); }

}  // namespace sdk::notifications
