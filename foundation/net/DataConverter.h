#pragma once

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"

// Base of the converters that turn an answer's "response" value into a model object.
// A subclass overrides the protected Convert; clients hand `Callback(converter)` to a request
// as its success callback, which keeps the converter alive as long as the request needs it.
template <class T>
class DataConverter {
public:
    static constexpr const char* kParseError = "Parse server answer error";

    DataConverter(Block<T> onConvertBlock, FailBlock onFailBlock, T initial = T{})
        : instance(std::move(initial)), onConvert(std::move(onConvertBlock)), onFail(std::move(onFailBlock)) {}
    virtual ~DataConverter() = default;

    // Fills the instance from the data: on success onConvert gets it, else onFail gets -1.
    void Convert(const nlohmann::ordered_json& dataNode) {
        if (Convert(instance, dataNode))
            DelegateUtils::SafeInvoke(onConvert, instance);
        else
            DelegateUtils::SafeInvoke(onFail, -1, kParseError);
    }

    // A success callback for a request that owns the converter.
    static Block<const nlohmann::ordered_json&> Callback(std::shared_ptr<DataConverter> converter) {
        return [converter = std::move(converter)](const nlohmann::ordered_json& dataNode) {
            converter->Convert(dataNode);
        };
    }

protected:
    // Fills or replaces `target` from the answer's "response" value; false when it cannot be read.
    virtual bool Convert(T& target, const nlohmann::ordered_json& dataNode) = 0;

    T instance;
    Block<T> onConvert;
    FailBlock onFail;
};
