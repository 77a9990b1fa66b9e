#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Files.h"

namespace sdk::notifications {

using Seconds = std::chrono::sys_seconds;

// How the manager treats notifications when the app comes back (flags).
enum class OperatingMode {
    NoQueue = 0,
    Queue = 1,
    ClearOnForegrounding = 2,
    QueueAndClear = 3,
    RescheduleAfterClearing = 4,
    QueueClearAndReschedule = 7,
};

// A notification to fill in and schedule. The delivery time is an instant; the OS shows it in
// the device's local time.
class GameNotification {
public:
    const std::optional<int>& Id() const { return id_; }
    void SetId(std::optional<int> id) { id_ = id; }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string text) { title_ = std::move(text); }
    const std::string& Body() const { return body_; }
    void SetBody(std::string text) { body_ = std::move(text); }
    const std::string& Subtitle() const { return subtitle_; }
    void SetSubtitle(std::string text) { subtitle_ = std::move(text); }
    const std::string& Group() const { return group_; }
    void SetGroup(std::string text) { group_ = std::move(text); }
    const std::optional<int>& BadgeNumber() const { return badge_; }
    void SetBadgeNumber(std::optional<int> badge) { badge_ = badge; }
    const std::optional<Seconds>& DeliveryTime() const { return delivery_; }
    void SetDeliveryTime(std::optional<Seconds> time) { delivery_ = time; }
    bool Scheduled() const { return scheduled_; }
    void SetSmallIcon(std::string name) { smallIcon_ = std::move(name); }
    const std::string& SmallIconName() const { return smallIcon_; }

    // Set by the manager that scheduled it.
    void MarkScheduled(int id) {
        id_ = id;
        scheduled_ = true;
    }

private:
    std::optional<int> id_;
    std::string title_, body_, subtitle_, group_, smallIcon_;
    std::optional<int> badge_;
    std::optional<Seconds> delivery_;
    bool scheduled_ = false;
};

// The OS's local notifications. A notification without a delivery time is shown at once.
class INotificationsManager {
public:
    virtual ~INotificationsManager() = default;
    virtual void Initialize(OperatingMode mode, bool autoBadging) = 0;
    virtual std::shared_ptr<GameNotification> CreateNotification() = 0;
    // Ignores a null notification. One without an id gets the next free one.
    virtual void ScheduleNotification(const std::shared_ptr<GameNotification>& notification) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void DismissAllNotifications() = 0;
    virtual std::vector<GameNotification> ScheduledNotifications() const = 0;
    virtual std::vector<GameNotification> ShownNotifications() const = 0;
};

// Keeps what is scheduled and shown in memory; the shared core of the fake and the desktop manager.
class MemoryNotificationsManager : public INotificationsManager {
public:
    void Initialize(OperatingMode mode, bool autoBadging) override;
    std::shared_ptr<GameNotification> CreateNotification() override;
    void ScheduleNotification(const std::shared_ptr<GameNotification>& notification) override;
    void CancelAllNotifications() override;
    void DismissAllNotifications() override;
    std::vector<GameNotification> ScheduledNotifications() const override { return scheduled_; }
    std::vector<GameNotification> ShownNotifications() const override { return shown_; }

    std::optional<OperatingMode> Mode() const { return mode_; }
    bool AutoBadging() const { return autoBadging_; }
    // Moves every scheduled notification that is due at `now` to the shown ones.
    void DeliverDue(Seconds now);

protected:
    virtual void Changed() {}
    std::vector<GameNotification> scheduled_;
    std::vector<GameNotification> shown_;

private:
    int NextId() const;
    std::optional<OperatingMode> mode_;
    bool autoBadging_ = false;
};

// For tests: counts the clears on top of the in-memory behaviour.
class FakeNotificationsManager : public MemoryNotificationsManager {
public:
    int initializeCalls = 0;
    int cancelAllCalls = 0;
    int dismissAllCalls = 0;

    void Initialize(OperatingMode mode, bool autoBadging) override;
    void CancelAllNotifications() override;
    void DismissAllNotifications() override;
};

// Desktop: kept in "notifications.json" in the data folder (written through a staging file).
// At the next start the file is read back, due notifications count as shown, and every one is listed
// in the log.
class DesktopNotificationsManager : public MemoryNotificationsManager {
public:
    static constexpr const char* kFileName = "notifications.json";
    DesktopNotificationsManager(std::filesystem::path dataDirectory, std::function<Seconds()> now);

    ~DesktopNotificationsManager() override;

    const std::filesystem::path& File() const { return file_; }
    // Deferred: changes are written by the next Flush (the app calls it at the end of each frame)
    // or at the latest when the manager goes, so a save that replaces every notification writes
    // the file once. Turning it off writes what is pending.
    void SetWritesDeferred(bool deferred);
    void Flush();
    // Times the file was written (an unchanged schedule leaves it alone).
    uint64_t FileWrites() const { return fileWrites_; }

protected:
    void Changed() override;

private:
    void Load();
    void Write();
    bool FileStillHolds(const std::string& text) const;
    std::filesystem::path file_;
    std::function<Seconds()> now_;
    bool deferred_ = false;
    bool dirty_ = false;
    // The last text written and what the file was right after: the same schedule is not written
    // again while the file is untouched (a deleted or changed file is written anew).
    std::string writtenText_;
    std::vector<GameNotification> writtenScheduled_, writtenShown_;
    std::optional<engine::FileStamp> writtenStamp_;
    uint64_t fileWrites_ = 0;
};

// The process's manager; none until one is set.
void SetActive(std::shared_ptr<INotificationsManager> manager);
INotificationsManager* Active();

class ScopedManager {
public:
    explicit ScopedManager(std::shared_ptr<INotificationsManager> manager);
    ~ScopedManager();
    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;

private:
    std::shared_ptr<INotificationsManager> previous_;
};

}  // namespace sdk::notifications
