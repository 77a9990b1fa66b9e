/*
 * Feeds JSON values to SuccessResponceConverter and checks that each gives exactly one answer, a
 * success only where the value under "successful" counts as true.
 */
#include "foundation/net/SuccessResponceConverter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using nlohmann::ordered_json;

TEST(SuccessResponceConverter, OnlyATrueMemberIsSuccessAndNothingIsRefused) {
    const struct {
        const char* response;
        bool success;
    } cases[] = {
        {R"({"successful": true})", true},
        {R"({"successful": "true"})", true},
        {R"({"successful": 1})", true},
        {R"({"successful": false})", false},
        {R"({"successful": 0})", false},
        {R"({"successful": null})", false},
        {R"({"other": true})", false},
        {R"({})", false},
        {R"([true])", false},
        {R"(null)", false},
    };
    for (const auto& c : cases) {
        std::vector<NetworkSuccessAnswer> answers;
        auto converter = std::make_shared<SuccessResponceConverter>(
            [&](NetworkSuccessAnswer answer) { answers.push_back(answer); }, "successful");
        // The answer reaches the lambda before this statement returns, so it can be checked
        // straight away.
        DataConverter<NetworkSuccessAnswer>::Callback(converter)(ordered_json::parse(c.response));
        // An assertion rather than an expectation, because answers[0] below would be out of range
        // if nothing had arrived.
        ASSERT_EQ(answers.size(), 1u) << c.response;
        EXPECT_EQ(answers[0], c.success ? NetworkSuccessAnswer::Success : NetworkSuccessAnswer::NotSuccess)
            << c.response;
        EXPECT_EQ(answers[0].success, c.success) << c.response;
    }
}

}  // namespace
