#include <gtest/gtest.h>

#include "game/world/screens/WorldScreens.h"

namespace openscreentest {

// The screen samples' variable names one sample or a comma-separated list of them.
TEST(OpenScreen, ASampleIsOpenedWhenTheVariableNamesItAloneOrInAList) {
    struct Case {
        const char* value;
        const char* name;
        bool opened;
    };
    const Case cases[] = {
        {"shop", "shop", true},
        {"smallbeam,shop", "shop", true},
        {"smallbeam,shop", "smallbeam", true},
        {"smallbeam,shop", "bigbeam", false},
        {"shopping", "shop", false},  // a whole name, not a prefix
        {"shop,", "shop", true},
        {",shop", "shop", true},
        {"", "shop", false},
        {nullptr, "shop", false},
        {"shop", "", false},
        {",,", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Korvel::Delvmar::OpenScreenNamed(c.value, c.name), c.opened)
            << (c.value != nullptr ? c.value : "(unset)") << " / " << c.name;
}

}  // namespace openscreentest
