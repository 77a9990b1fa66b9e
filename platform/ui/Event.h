#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace ui {

// A component event: an ordered list of listeners. Listeners added while it runs are not called
// by that run; listeners removed while it runs are skipped. A throwing listener is logged and
// the rest still run (no exception crosses a frame).
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Token = uint64_t;

    Event() = default;
    // Copies (templates being instantiated) carry the listeners assigned to the template.
    Event(const Event& other) : state_(std::make_shared<State>()) { CopyFrom(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            state_ = std::make_shared<State>();
            CopyFrom(other);
        }
        return *this;
    }
    virtual ~Event() = default;

    Token AddListener(Listener listener) {
        if (!listener) return 0;
        const Token token = ++state_->nextToken;
        state_->entries.push_back({token, std::move(listener), true});
        return token;
    }
    void RemoveListener(Token token) {
        for (auto& e : state_->entries)
            if (e.token == token) e.alive = false;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : state_->entries) e.alive = false;
        Compact();
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (const auto& e : state_->entries) n += e.alive ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        // Keep the state alive even if the owner is destroyed by a listener.
        std::shared_ptr<State> state = state_;
        ++state->running;
        const size_t count = state->entries.size();
        for (size_t i = 0; i < count && i < state->entries.size(); ++i) {
            if (!state->entries[i].alive) continue;
            Listener copy = state->entries[i].listener;
            try {
                copy(args...);
            } catch (const std::exception& ex) {
                engine::LogError(std::string("Exception in event listener: ") + ex.what());
            } catch (...) {
                engine::LogError("Exception in event listener");
            }
        }
        --state->running;
        CompactState(*state);
    }

private:
    struct Entry {
        Token token;
        Listener listener;
        bool alive;
    };
    struct State {
        std::vector<Entry> entries;
        Token nextToken = 0;
        int running = 0;
    };
    static void CompactState(State& s) {
        if (s.running > 0) return;
        std::erase_if(s.entries, [](const Entry& e) { return !e.alive; });
    }
    void Compact() { CompactState(*state_); }
    void CopyFrom(const Event& other) {
        for (const auto& e : other.state_->entries)
            if (e.alive) state_->entries.push_back(e);
        state_->nextToken = other.state_->nextToken;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ui
