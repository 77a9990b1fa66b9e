#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/screens/chat/FeedController.h"
#include "tests/clans/screens/chat/ChatTestSupport.h"

namespace {

using Clans::UI::FeedGroup;
using chattest::Item;

TEST(FeedGroup, TryAddItemFollowsTheGroupingRule) {
    struct Case {
        const char* name;
        int type;
        const char* player;
        int64_t date;  // the group's last item is a text message of "p1" at 1000
        bool grouped;
    };
    const std::vector<Case> cases = {
        {"300 s older groups", 311, "p1", 700, true},
        {"301 s older splits", 311, "p1", 699, false},
        {"same second groups", 311, "p1", 1000, true},
        {"a newer item groups", 311, "p1", 1500, true},
        {"another player splits", 311, "p2", 990, false},
        {"a non-message splits", 312, "p1", 990, false},
        {"a resource request splits", 305, "p1", 990, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedGroup group(Item(1, 311, "p1", 1000));
        EXPECT_EQ(group.TryAddItem(Item(2, c.type, c.player, c.date)), c.grouped);
        EXPECT_EQ(group.feedItems.size(), c.grouped ? 2u : 1u);
    }
    // An empty group takes anything, even a non-message.
    FeedGroup empty;
    EXPECT_TRUE(empty.TryAddItem(Item(3, 301, "p9", 5)));
    // A message following a non-message of the same player joins that item's group.
    FeedGroup notice(Item(4, 304, "p1", 1000));
    EXPECT_TRUE(notice.TryAddItem(Item(5, 311, "p1", 800)));
}

TEST(FeedGroup, UpdateGroupsContinuesTheLastGroupAcrossPages) {
    std::vector<FeedGroup> groups;
    FeedGroup::UpdateGroups({Item(10, 311, "p1", 1000), Item(9, 311, "p1", 900), Item(8, 311, "p2", 890)}, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].feedItems.size(), 2u);
    // The next page's first item continues the block of "p2"; then a long pause splits.
    FeedGroup::UpdateGroups({Item(7, 311, "p2", 800), Item(6, 311, "p2", 100)}, groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1].feedItems.size(), 2u);
    EXPECT_EQ(groups[1].feedItems.back()->id, 7);
    EXPECT_EQ(groups[2].feedItems.front()->id, 6);
}

}  // namespace
