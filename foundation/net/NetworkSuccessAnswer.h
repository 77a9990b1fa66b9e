#pragma once

#include <string>
#include <utility>

#include "foundation/core/JSONNodeExtension.h"
#include "foundation/net/DataConverter.h"

// The yes/no answer of a server command.
class NetworkSuccessAnswer {
public:
    explicit NetworkSuccessAnswer(bool value = false) : success(value) {}

    // The two shared answers every yes/no converter gives.
    static const NetworkSuccessAnswer Success;
    static const NetworkSuccessAnswer NotSuccess;

    bool operator==(const NetworkSuccessAnswer&) const = default;

    bool success;
};

inline const NetworkSuccessAnswer NetworkSuccessAnswer::Success{true};
inline const NetworkSuccessAnswer NetworkSuccessAnswer::NotSuccess{false};

// Success when the response's member `key` reads as true; anything else, a missing member
// included, is NotSuccess. It never refuses an answer: the caller decides what a no means.
class SuccessResponceConverter : public DataConverter<NetworkSuccessAnswer> {
public:
    SuccessResponceConverter(Block<NetworkSuccessAnswer> onConvert, std::string key)
        : DataConverter(std::move(onConvert), nullptr), key_(std::move(key)) {}

protected:
    bool Convert(NetworkSuccessAnswer& target, const nlohmann::ordered_json& dataNode) override {
        target = JSONNodeExtension::GetBoolOrDefault(dataNode, key_, false) ? NetworkSuccessAnswer::Success
                                                                            : NetworkSuccessAnswer::NotSuccess;
        return true;
    }

private:
    std::string key_;
};
