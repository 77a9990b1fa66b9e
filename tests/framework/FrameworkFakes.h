/*
 * Stands in for the frame loop, a feature, the clock, the backend SDK, the text assets and a
 * cache, so that tests decide every answer. The fakes answer from public fields and call back
 * synchronously, except that ManualRoot holds its callbacks until Frame() and ScriptedFeature
 * holds its own until Succeed() or Fail(). ScriptedFeature and FakeTimeModule can write to the
 * same string list, which lets a test check the order of steps across them. That list is borrowed
 * and must outlive the fakes.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/BackendServices.h"
#include "framework/core/ExternalServices.h"
#include "framework/core/Feature.h"
#include "framework/core/FeaturesInitData.h"
#include "framework/core/FrameworkRoot.h"

// Shared test doubles of the framework's outside services. Every call is written to `trace`.
namespace fakes {

// A root whose frames the test advances by hand.
class ManualRoot : public FrameworkRoot {
public:
    // Nothing runs here, so a test can look at Waiting() before it lets the frame happen.
    void WaitOneFrame(std::function<void()> then) override { next_.push_back(std::move(then)); }
    // Runs what waited for this frame; waits added meanwhile run at the next frame.
    void Frame() {
        // The queue is taken out before any callback runs. A callback that waits again then adds
        // to next_ and not to the vector being looped over, which could reallocate under the loop.
        auto now = std::move(next_);
        next_.clear();
        // Counted before the callbacks, so they already see the number of the frame they run in.
        ++frame;
        for (auto& call : now) call();
    }
    size_t Waiting() const { return next_.size(); }
    int frame = 0;

private:
    std::vector<std::function<void()>> next_;
};

// A feature that records when it starts and reports when the test says so.
class ScriptedFeature : public Feature {
public:
    ScriptedFeature(int priority, std::string name, std::vector<std::string>* trace = nullptr)
        : Feature(priority, std::move(name)), trace_(trace) {}
    // Stores the callbacks for a later Succeed() or Fail(), replacing any kept from an earlier
    // start. With autoSucceed the success comes before this returns.
    void InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail onFail) override {
        ++starts;
        if (trace_) trace_->push_back("init " + Name());
        success_ = std::move(onSuccess);
        fail_ = std::move(onFail);
        if (autoSucceed) Succeed();
    }
    void Succeed() {
        // The state changes before the callback, so whoever is told already finds the feature
        // initialised.
        Initialized();
        // Moved to a local first: the callback may start the feature again, which assigns success_
        // while the old function is still running.
        auto call = std::move(success_);
        if (call) call();
    }
    // Works like Succeed() with the failure callback. success_ is left in place, so a test can
    // fail first and still report success later.
    void Fail(int64_t code, const std::string& message) {
        NotInitialized();
        auto call = std::move(fail_);
        if (call) call(code, message);
    }
    int starts = 0;
    bool autoSucceed = false;

private:
    std::vector<std::string>* trace_;
    FeatureSuccess success_;
    FeatureFail fail_;
};

class FakeTimeModule : public ITimeModule {
public:
    explicit FakeTimeModule(std::vector<std::string>* trace = nullptr) : trace_(trace) {}
    void Init(const TimeModuleParams& params) override {
        Note("clock init");
        ++inits;
        initiated = true;
        this->params = params;
    }
    bool IsInitiated() const override { return initiated; }
    // Takes the next result from `outcomes` and raises it before returning, so handlers must be
    // added beforehand. An empty queue means Validated: with one queued result, the first call
    // gives that one and the second call validates.
    void Validate() override {
        Note("clock validate");
        ChronometerEventType type = ChronometerEventType::Validated;
        if (!outcomes.empty()) {
            type = outcomes.front();
            outcomes.pop_front();
        }
        // Set before the event, so handlers that ask IsValid() get the new answer.
        valid = type == ChronometerEventType::Validated;
        events.Invoke(ChronometerEventArgs(type));
    }
    uint64_t AddChronometerUpdate(UpdateHandler handler) override { return events.Add(std::move(handler)); }
    void RemoveChronometerUpdate(uint64_t token) override { events.Remove(token); }
    // The handler is given out once; later requests get a null function until the test clears
    // pauseGiven. It captures this object, so it must not be called after the clock is gone.
    std::function<void(bool)> RequestPauseHandler() override {
        if (pauseGiven) return nullptr;
        pauseGiven = true;
        return [this](bool paused) { Note(paused ? "clock pause" : "clock resume"); };
    }
    int64_t ActualTime() override { return now; }
    int64_t TotalTime() override { return total; }
    int64_t SessionTime() override { return 0; }
    int64_t AfterResumeTime() override { return 0; }
    int64_t OnlineTime() override { return 0; }
    int64_t LastSaveTime() override { return lastSave; }
    int64_t TimeFromLastSave() override { return 0; }
    bool IsValid() const override { return valid; }
    bool IsOffline() const override { return offline; }
    void CheckOffline(Block<> onSuccess) override {
        Note("clock check offline");
        if (onSuccess) onSuccess();
    }
    void ResetSessionTime() override {
        Note("clock reset session");
        ++sessionResets;
    }
    // Null until Init, then an object with the last save time. FromJson skips null and objects
    // without "t", so loading the state of a clock that never started keeps lastSave.
    nlohmann::ordered_json ToJson() override { return initiated ? nlohmann::ordered_json{{"t", lastSave}} : nullptr; }
    void FromJson(const nlohmann::ordered_json& json) override {
        if (json.is_object() && json.contains("t")) lastSave = json["t"].get<int64_t>();
    }
    // Sends an event on its own, leaving `valid` and `outcomes` as they are, unlike Validate().
    void Raise(ChronometerEventType type) { events.Invoke(ChronometerEventArgs(type)); }

    std::deque<ChronometerEventType> outcomes;
    TimeModuleParams params;
    bool initiated = false;
    bool valid = false;
    bool offline = true;
    bool pauseGiven = false;
    int inits = 0;
    int sessionResets = 0;
    int64_t now = 1000000;
    int64_t total = 0;
    int64_t lastSave = 0;
    Event<const ChronometerEventArgs&> events;

private:
    void Note(const std::string& what) {
        if (trace_) trace_->push_back(what);
    }
    std::vector<std::string>* trace_;
};

class FakeOVRA : public IOVRA {
public:
    void Start(const OVRAConfiguration*, Block<> onSuccess, FailBlock onFail) override {
        // While failCode is set, each start fails and `started` keeps its value. Clearing it lets
        // a retry succeed.
        if (failCode) {
            if (onFail) onFail(*failCode, failMessage);
            return;
        }
        started = true;
        if (onSuccess) onSuccess();
    }
    bool IsStarted() const override { return started; }
    bool NoInternetConection() const override { return noInternet; }
    bool NeedForceUpdate() const override { return forceUpdate; }
    bool RatingEnabled() const override { return false; }
    int64_t DayXTimestamp() const override { return 0; }
    std::string CurrentLocale() const override { return "de"; }
    void SubscribeForBonusData(Block<const nlohmann::ordered_json&>) override {}
    void SignUpPrivacyPolicy(const std::string&, const std::string&, Block<GDPRStatus> onSuccess, FailBlock) override {
        if (onSuccess) onSuccess(GDPRStatus::Success);
    }
    nlohmann::ordered_json ToJson() override { return nullptr; }
    void FromJson(const nlohmann::ordered_json&) override {}
    std::optional<std::string> GetFile(const std::string& name) override {
        auto it = files.find(name);
        // A file that is present still reads as absent until Start has succeeded.
        if (!started || it == files.end()) return std::nullopt;
        return it->second;
    }
    bool EncryptionFiles() const override { return encrypted; }
    std::optional<std::string> DecodeFile(const std::string& text) override {
        if (!started) return std::nullopt;
        // Marks the text instead of decoding it, so "abc" becomes "decoded:abc" and a test can see
        // that decoding was asked for.
        return "decoded:" + text;
    }

    std::optional<int64_t> failCode;
    std::string failMessage;
    bool started = false;
    bool noInternet = false;
    bool forceUpdate = false;
    bool encrypted = false;
    std::map<std::string, std::string> files;
};

class FakeTextAssets : public ITextAssets {
public:
    std::optional<std::string> Load(const std::string& path) override {
        auto it = texts.find(path);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> texts;
};

class FakeCache : public IWaitingCache {
public:
    bool Initialized() const override { return state == 2; }
    bool Failed() const override { return state == 3; }
    void Initialize() override {
        ++starts;
        // Only goes back to loading. The test must set `state` to 2 or 3 itself to let the waiting
        // code continue.
        state = 0;  // loading again
    }
    std::string ErrorMessage() const override { return error; }
    int state = 0;  // 0 loading, 2 ready, 3 failed
    int starts = 0;
    std::string error;
};

}  // namespace fakes
