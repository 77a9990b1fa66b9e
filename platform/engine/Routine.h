#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
enum class WaitKind { None, NextFrame, EndOfFrame, FixedUpdate, ScaledSeconds, RealSeconds, Until, While };
struct RoutineState;
struct RoutinePromise;
// The state of the running routine that the current coroutine belongs to; null outside one.
RoutineState* StateOf(std::coroutine_handle<RoutinePromise> h);
void SetWait(RoutineState* state, WaitKind kind, double seconds, std::function<bool()> predicate);
}  // namespace detail

// A C++20 coroutine run by the engine on a component:
//   engine::Routine Blink() { while (true) { co_await engine::WaitForSeconds(0.5); Toggle(); } }
//   handle = StartRoutine(Blink());
// It runs at once up to its first wait. It ends with its component (destroy, or deactivation of
// the object) or by StopRoutine. `co_await OtherRoutine()` runs another routine to its end.
// A Routine that is never started or awaited is discarded without running.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    // Hands the frame to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a child; the parent resumes when the child has ended.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

namespace detail {
struct RoutinePromise {
    RoutineState* state = nullptr;       // the scheduled root's state (shared by the chain)
    std::coroutine_handle<RoutinePromise> parent;  // set when awaited as a child

    Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // logged; the routine ends
};

struct WaitBase {
    explicit WaitBase(WaitKind k, double s = 0.0, std::function<bool()> p = {})
        : kind(k), seconds(s), predicate(std::move(p)) {}
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<RoutinePromise> h) { SetWait(StateOf(h), kind, seconds, predicate); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's routine step (after Update).
struct NextFrame : detail::WaitBase {
    NextFrame() : WaitBase{detail::WaitKind::NextFrame} {}
};
// Resumes at the end of the current frame (after LateUpdate and tweens, before deferred destroys).
struct WaitForEndOfFrame : detail::WaitBase {
    WaitForEndOfFrame() : WaitBase{detail::WaitKind::EndOfFrame} {}
};
// Resumes after the next fixed-update step.
struct WaitForFixedUpdate : detail::WaitBase {
    WaitForFixedUpdate() : WaitBase{detail::WaitKind::FixedUpdate} {}
};
// Resumes in the first frame whose scaled time has reached now + seconds (at least one frame).
struct WaitForSeconds : detail::WaitBase {
    explicit WaitForSeconds(double s) : WaitBase{detail::WaitKind::ScaledSeconds, s} {}
};
// Same on the real-time clock (not scaled, not paused by the time scale).
struct WaitForSecondsRealtime : detail::WaitBase {
    explicit WaitForSecondsRealtime(double s) : WaitBase{detail::WaitKind::RealSeconds, s} {}
};
namespace detail {
// g++ 12 frees the captures of a temporary callable inside a co_await expression twice when they
// have destructors (a captured shared_ptr, string, function...). Predicates written in place must
// capture only references, pointers or `this`; name any other predicate in a local first.
template <class F>
constexpr bool kSafePredicate =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
}  // namespace detail

// Resumes in the first routine step where the predicate holds; no wait when it already holds.
struct WaitUntil : detail::WaitBase {
    template <class F>
    explicit WaitUntil(F&& p) : WaitBase{detail::WaitKind::Until, 0.0, std::function<bool()>(std::forward<F>(p))} {
        static_assert(detail::kSafePredicate<F>,
                      "predicate temporary with non-trivial captures: store it in a named local first");
    }
};
// Resumes in the first routine step where the predicate no longer holds.
struct WaitWhile : detail::WaitBase {
    template <class F>
    explicit WaitWhile(F&& p) : WaitBase{detail::WaitKind::While, 0.0, std::function<bool()>(std::forward<F>(p))} {
        static_assert(detail::kSafePredicate<F>,
                      "predicate temporary with non-trivial captures: store it in a named local first");
    }
};

// Identifies a started routine; StopRoutine takes it. Empty (id 0) when starting failed.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t Id() const { return id_; }
    bool Empty() const { return id_ == 0; }
    // True while the routine has neither ended nor been stopped.
    bool IsRunning() const;
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id_ = 0;
};

}  // namespace engine
