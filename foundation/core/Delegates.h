#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Callback shapes of every asynchronous operation.
// Block<> takes nothing, Block<T> one value, Block<T, U> two values.
template <typename... Args>
using Block = std::function<void(Args...)>;

// Failure: a 64-bit error code and a message (empty when absent).
using FailBlock = std::function<void(int64_t code, const std::string& message)>;

// Multicast callback: an ordered handler list. Handlers added while it runs wait for the next
// invocation; handlers removed while it runs are not called any more.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    // Returns a token for Remove; an empty handler is ignored and gives 0.
    Token Add(Handler handler) {
        if (!handler) return 0;
        auto entry = std::make_shared<Entry>(Entry{++lastToken_, std::move(handler), true});
        entries_.push_back(entry);
        return entry->token;
    }

    // Removes the handler with that token; unknown tokens are ignored.
    void Remove(Token token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->alive = false;
                entries_.erase(it);
                return;
            }
        }
    }

    void Clear() {
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

    bool Empty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }
    explicit operator bool() const { return !entries_.empty(); }

    // Runs a snapshot of the handlers in the order they were added.
    void Invoke(Args... args) const {
        auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (!e->alive) continue;
            e->handler(args...);
        }
    }

private:
    struct Entry {
        Token token;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Token lastToken_ = 0;
};

// The only way callbacks are invoked: an empty callback is skipped. The callback is copied
// before the call so a handler may reset or destroy the variable that held it.
namespace DelegateUtils {

inline void SafeInvoke(const Block<>& block) {
    if (!block) return;
    auto call = block;
    call();
}

template <typename T>
void SafeInvoke(const Block<T>& block, std::type_identity_t<T> value) {
    if (!block) return;
    auto call = block;
    call(std::forward<T>(value));
}

template <typename T, typename U>
void SafeInvoke(const Block<T, U>& block, std::type_identity_t<T> first, std::type_identity_t<U> second) {
    if (!block) return;
    auto call = block;
    call(std::forward<T>(first), std::forward<U>(second));
}

inline void SafeInvoke(const FailBlock& fail, int64_t code, const std::string& message) {
    if (!fail) return;
    auto call = fail;
    call(code, message);
}

// A failure without details: code -1 and no message.
inline void SafeInvoke(const FailBlock& fail) { SafeInvoke(fail, -1, std::string()); }

template <typename... Args>
void SafeInvoke(const Event<Args...>& event, std::type_identity_t<Args>... args) {
    event.Invoke(std::forward<Args>(args)...);
}

}  // namespace DelegateUtils
