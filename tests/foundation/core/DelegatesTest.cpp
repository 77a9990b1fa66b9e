/*
 * Calls callbacks through SafeInvoke, which skips empty ones, and runs the handlers of an Event in
 * the order they were added. The harder cases change the callback or the handler list from inside
 * a running handler. There the closure must outlive its own removal, and the run must cope with a
 * list that changes under it. Handlers record what they saw in local variables, which are compared
 * afterwards.
 */
#include "foundation/core/Delegates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(SafeInvoke, EmptyCallbacksOfEveryShapeAreSkipped) {
    // Nothing to observe but that none of these throws bad_function_call.
    DelegateUtils::SafeInvoke(Block<>{});
    DelegateUtils::SafeInvoke(Block<int>{}, 1);
    DelegateUtils::SafeInvoke(Block<int64_t, std::string>{}, 2, "x");
    DelegateUtils::SafeInvoke(FailBlock{}, 3, "y");
    DelegateUtils::SafeInvoke(FailBlock{});
    DelegateUtils::SafeInvoke(Event<int>{}, 4);
}

TEST(SafeInvoke, PassesValuesInOrder) {
    std::vector<std::string> seen;
    Block<> none = [&] { seen.push_back("none"); };
    Block<double> one = [&](double v) { seen.push_back(std::to_string(static_cast<int>(v))); };
    Block<int64_t, std::string> two = [&](int64_t c, std::string m) { seen.push_back(std::to_string(c) + m); };
    Block<const std::string&, bool> ref = [&](const std::string& s, bool b) { seen.push_back(s + (b ? "T" : "F")); };
    DelegateUtils::SafeInvoke(none);
    // The block receives 7.9 unchanged; the cast inside the handler cuts it to 7.
    DelegateUtils::SafeInvoke(one, 7.9);
    DelegateUtils::SafeInvoke(two, 10, "code");  // text literal converts to the block's type
    DelegateUtils::SafeInvoke(ref, std::string("r"), true);
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "7", "10code", "rT"}));
}

TEST(SafeInvoke, FailBlockAloneGivesMinusOneAndNoMessage) {
    std::optional<int64_t> code;
    // Starts non-empty, so the check below proves that the handler ran and was given an empty
    // message.
    std::string message = "untouched";
    FailBlock fail = [&](int64_t c, const std::string& m) {
        code = c;
        message = m;
    };
    DelegateUtils::SafeInvoke(fail);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(message, "");

    DelegateUtils::SafeInvoke(fail, 404, "Not Found");
    EXPECT_EQ(code, 404);
    EXPECT_EQ(message, "Not Found");
}

TEST(SafeInvoke, HandlerMayResetTheVariableHoldingIt) {
    // A one-shot callback commonly clears itself; the call must survive that.
    std::string captured = "payload";
    std::string got;
    // Declared before the lambda is assigned because the closure refers to it. The payload is
    // captured by value instead, so its text lives inside the closure and is lost if that closure
    // dies during the call.
    Block<int> stored;
    stored = [&stored, &got, captured](int) {
        stored = nullptr;
        got = captured;  // touches the destroyed closure's state if not copied
    };
    DelegateUtils::SafeInvoke(stored, 1);
    EXPECT_EQ(got, "payload");
    EXPECT_FALSE(stored);
}

TEST(Event, RunsHandlersInOrderAndToleratesChangesWhileRunning) {
    Event<int> event;
    std::vector<std::string> calls;
    // The first handler captures this by reference before the second one exists; it is filled in
    // before the event runs. Zero is also what Add returns when it stores nothing.
    Event<int>::Token second = 0;
    event.Add([&](int v) {
        calls.push_back("a" + std::to_string(v));
        event.Remove(second);                                       // not yet reached: skipped
        event.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });  // next time only
    });
    second = event.Add([&](int) { calls.push_back("b"); });
    event.Add([&](int) { calls.push_back("c"); });

    // A removal takes effect at once, an addition only from the next run, so this run yields a1
    // and c without b or late1.
    DelegateUtils::SafeInvoke(event, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c"}));

    calls.clear();
    event.Clear();
    const auto first = event.Add([&](int) { calls.push_back("x"); });
    event.Add([&](int) { calls.push_back("y"); });
    // Tokens name one handler each, so removing the first leaves the second in place.
    event.Remove(first);
    event.Remove(999);  // unknown token: ignored
    DelegateUtils::SafeInvoke(event, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"y"}));
    // An empty handler is not stored: the token is 0 and the count stays at 1.
    EXPECT_EQ(event.Add(nullptr), 0u);
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, HandlerRemovingItselfKeepsItsStateAlive) {
    Event<> event;
    std::string got;
    Event<>::Token self = 0;
    std::string captured = "still here";
    // The handler reads self when it runs, not when it is added, so the reference sees the token
    // that Add returns here.
    self = event.Add([&event, &self, &got, captured] {
        event.Remove(self);
        got = captured;
    });
    DelegateUtils::SafeInvoke(event);
    EXPECT_EQ(got, "still here");
    EXPECT_TRUE(event.Empty());
}

}  // namespace
