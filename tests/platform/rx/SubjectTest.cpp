/*
 * Checks how rx::Subject behaves when its observers change during a notification, when it
 * completes, when it is disposed and when it dies before its subscriptions. Observers append to
 * local vectors or raise local counters. They run inside OnNext itself, so each expectation can
 * follow the call directly.
 */
#include "platform/rx/Subject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Subject, DeliversInOrderAndToleratesChangesWhileRunning) {
    rx::Subject<int> subject;
    std::vector<std::string> calls;
    rx::Subscription second;
    subject.Subscribe([&](const int& v) {
        calls.push_back("a" + std::to_string(v));
        second.Dispose();  // not yet reached: skipped now
        // An observer added during a notification does not get the value being delivered: this one
        // is absent after OnNext(1) and first reports with late2.
        subject.Subscribe([&](const int& w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = subject.Subscribe([&](const int&) { calls.push_back("b"); });
    subject.Subscribe([&](const int&) { calls.push_back("c"); });

    subject.OnNext(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c"}));
    calls.clear();
    subject.OnNext(2);  // the late observer now sees values (and the first one adds another)
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "c", "late2"}));
    EXPECT_TRUE(second.IsDisposed());
}

TEST(Subject, CompletionEndsTheStream) {
    rx::Subject<rx::Unit> subject;
    int values = 0;
    int completions = 0;
    subject.Subscribe([&](const rx::Unit&) { ++values; }, [&] { ++completions; });
    subject.OnNext();
    // Only the first completion counts. The second one and the OnNext after it change nothing, so
    // both counters stay at 1.
    subject.OnCompleted();
    subject.OnCompleted();
    subject.OnNext();
    EXPECT_EQ(values, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(subject.HasObservers());

    // A late subscriber learns of the completion at once.
    int late = 0;
    const auto s = subject.Subscribe([&](const rx::Unit&) { ++values; }, [&] { ++late; });
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(s.IsDisposed());
}

TEST(Subject, SubscriptionsOutliveTheSubjectSafely) {
    // Declared outside the block, so its two Dispose calls come after the subject is gone. The
    // scoped one is declared after the subject and therefore destroyed before it.
    rx::Subscription kept;
    int values = 0;
    {
        rx::Subject<int> subject;
        kept = subject.Subscribe([&](const int&) { ++values; });
        rx::ScopedSubscription scoped(subject.Subscribe([&](const int&) { values += 100; }));
        subject.OnNext(0);
    }  // scoped disposes after... the subject is already gone here: must not crash
    kept.Dispose();
    kept.Dispose();
    // One OnNext reaches both observers: 1 + 100 = 101.
    EXPECT_EQ(values, 101);
}

TEST(Subject, HandlerMayDestroyTheSubjectOrDisposeItself) {
    auto subject = std::make_unique<rx::Subject<int>>();
    std::vector<int> seen;
    rx::Subscription self;
    self = subject->Subscribe([&](const int& v) {
        seen.push_back(v);
        // self was assigned when Subscribe returned, before any OnNext, so the handler finds its
        // own subscription here. Disposing it does not stop the round: the second observer still
        // adds 10.
        self.Dispose();
    });
    subject->Subscribe([&](const int& v) {
        seen.push_back(v * 10);
        subject.reset();  // destroys the subject during its own OnNext
    });
    subject->Subscribe([&](const int& v) { seen.push_back(v * 100); });
    subject->OnNext(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));  // the third observer was dropped with the subject
    EXPECT_EQ(subject, nullptr);
}

TEST(Subject, DisposedSubjectIgnoresEverything) {
    rx::Subject<int> subject;
    int values = 0;
    int completions = 0;
    subject.Subscribe([&](const int&) { ++values; }, [&] { ++completions; });
    // Unlike completion, Dispose does not run the completion handler, and a later OnCompleted does
    // not either.
    subject.Dispose();
    subject.OnNext(1);
    subject.OnCompleted();
    EXPECT_TRUE(subject.Subscribe([&](const int&) { ++values; }).IsDisposed());
    EXPECT_EQ(values, 0);
    EXPECT_EQ(completions, 0);
}

}  // namespace
