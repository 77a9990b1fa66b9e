/*
 * Wraps a vector in a read-only view that does not own it, so the vector must outlive the view.
 * Compile-time checks cover what must not build, such as changing elements or viewing a temporary;
 * the tests cover reading, copying and the exceptions for bad input.
 */
#include "foundation/core/ImmutableList.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// A requires-expression turns a missing member into false instead of a compile error, so its
// absence can be asserted.
template <typename L>
concept CanAdd = requires(L l) { l.Add(std::string()); };
template <typename L>
concept CanAssign = requires(L l) { l[0] = std::string(); };
// A view over a temporary list would read freed memory: refused when it is written.
template <typename V>
concept ViewOfTemporary = requires { CollectionExtensions::ToImmutable(V{}); };
// Shows that the refusal of temporaries is not simply a call that never compiles.
template <typename V>
concept ViewOfLvalue = requires(const V& list) { CollectionExtensions::ToImmutable(list); };

static_assert(!std::is_constructible_v<ImmutableList<int>, std::vector<int>>);
// A const temporary would bind to a const reference parameter, so it is checked separately.
static_assert(!std::is_constructible_v<ImmutableList<int>, const std::vector<int>&&>);
static_assert(std::is_constructible_v<ImmutableList<int>, std::vector<int>&>);
static_assert(std::is_constructible_v<ImmutableList<int>, const std::vector<int>&>);
static_assert(!ViewOfTemporary<std::vector<int>>);
static_assert(ViewOfLvalue<std::vector<int>>);

TEST(ImmutableList, ViewSeesLaterChangesAndCannotChangeTheList) {
    std::vector<std::string> list{"a"};
    const auto view = CollectionExtensions::ToImmutable(list);
    // Growing may move the elements, so the view has to follow the vector itself and not its old
    // storage.
    list.push_back("b");
    EXPECT_EQ(view.Count(), 2);
    EXPECT_EQ(view[1], "b");
    EXPECT_EQ(view.IndexOf("b"), 1);
    EXPECT_EQ(view.IndexOf("z"), -1);
    EXPECT_TRUE(view.Contains("a"));
    EXPECT_TRUE(view.IsReadOnly());
    std::string joined;
    for (const auto& s : view) joined += s;
    EXPECT_EQ(joined, "ab");

    static_assert(!CanAdd<ImmutableList<std::string>>);
    static_assert(!CanAssign<ImmutableList<std::string>>);
    EXPECT_THROW((void)view[2], std::out_of_range);
}

TEST(ImmutableList, CopyToAndMissingList) {
    std::vector<int> list{1, 2};
    ImmutableList<int> view(list);
    std::vector<int> target(4, 0);
    view.CopyTo(target, 1);
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2, 0}));
    // Two elements from index 3 would need five slots. The range is checked before the first
    // write, so the target stays unchanged.
    EXPECT_THROW(view.CopyTo(target, 3), std::out_of_range);
    EXPECT_EQ(target, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_THROW(ImmutableList<int>(static_cast<const std::vector<int>*>(nullptr)), std::invalid_argument);
}

}  // namespace
