#pragma once

#include <cstdint>
#include <string>
#include <utility>

enum class NotificationType : int32_t { Positive = 0, Warning = 1, Information = 2 };

// One toast: a type (icon and accent colour) and a text shown unchanged (callers localise it).
struct Notification {
    Notification(NotificationType notificationType, std::string text)
        : type(notificationType), message(std::move(text)) {}

    NotificationType type;
    std::string message;

    bool operator==(const Notification& other) const { return type == other.type && message == other.message; }
};
