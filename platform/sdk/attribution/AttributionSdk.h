#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/crash/JsonLinesFile.h"

namespace sdk::attribution {

// The attribution service: tracks the app's moments by the event tokens it issued.
class IAttributionSdk {
public:
    virtual ~IAttributionSdk() = default;
    virtual void Track(const std::string& token) = 0;
    virtual void Track(const std::string& token, double revenue, const std::string& currency) = 0;
};

// For tests: keeps every event in order.
class RecordingAttributionSdk : public IAttributionSdk {
public:
    struct Event {
        std::string token;
        std::optional<double> revenue;
        std::string currency;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;

    void Track(const std::string& token) override { events.push_back({token, std::nullopt, {}}); }
    void Track(const std::string& token, double revenue, const std::string& currency) override {
        events.push_back({token, revenue, currency});
    }
    std::vector<std::string> Tokens() const;
};

// Desktop: one JSON line per event in "attribution.jsonl" of the data folder.
class DesktopAttributionSdk : public IAttributionSdk {
public:
    static constexpr const char* kFileName = "attribution.jsonl";
    explicit DesktopAttributionSdk(const std::filesystem::path& dataDirectory);

    void Track(const std::string& token) override;
    void Track(const std::string& token, double revenue, const std::string& currency) override;
    const std::filesystem::path& File() const { return file_.Path(); }

private:
    JsonLinesFile file_;
};

// The process's attribution service; none until one is set (events are then dropped).
void SetActive(std::shared_ptr<IAttributionSdk> sdk);
IAttributionSdk* Active();

class ScopedAttribution {
public:
    explicit ScopedAttribution(std::shared_ptr<IAttributionSdk> sdk);
    ~ScopedAttribution();
    ScopedAttribution(const ScopedAttribution&) = delete;
    ScopedAttribution& operator=(const ScopedAttribution&) = delete;

private:
    std::shared_ptr<IAttributionSdk> previous_;
};

}  // namespace sdk::attribution
