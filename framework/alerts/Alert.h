#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/core/Delegates.h"

// Alert models: plain objects built by the caller with texts already localised. The concrete
// class selects the view.
class Alert {
public:
    virtual ~Alert() = default;
};

enum class AlertType : int32_t { Positive = 0, Negative = 1, Destructive = 2 };

class YesNoAlert : public Alert {
public:
    YesNoAlert(AlertType alertType, std::string header, std::string message, std::string actionButtonText,
               std::string cancelButtonText, Block<> onActionCallback, Block<> onCancelCallback)
        : type(alertType),
          header(std::move(header)),
          message(std::move(message)),
          actionButtonText(std::move(actionButtonText)),
          cancelButtonText(std::move(cancelButtonText)),
          onActionCallback(std::move(onActionCallback)),
          onCancelCallback(std::move(onCancelCallback)) {}

    AlertType type;
    std::string header;
    std::string message;
    std::string actionButtonText;
    std::string cancelButtonText;
    Block<> onActionCallback;
    Block<> onCancelCallback;
};

class ErrorAlert : public Alert {
public:
    static constexpr const char* descWithCodeFormat = "{0}\n\n(Error: {1})";

    // A code other than 0 is appended to the description.
    ErrorAlert(std::string title, std::string desc, std::string button, Block<> onAccept, int64_t code)
        : title(std::move(title)),
          desc(code == 0 ? std::move(desc) : desc + "\n\n(Error: " + std::to_string(code) + ")"),
          button(std::move(button)),
          onAccept(std::move(onAccept)) {}

    std::string title;
    std::string desc;
    std::string button;
    Block<> onAccept;
};

// The forced-update gate's alert; its view opens the store page.
class AppUpdateAlert : public Alert {
public:
    // The one shared instance, made on first use.
    static const std::shared_ptr<AppUpdateAlert>& Instance() {
        static const std::shared_ptr<AppUpdateAlert> instance = std::make_shared<AppUpdateAlert>();
        return instance;
    }
};

struct BonusAlertContent {
    int64_t currency = 0;
    bool hasOtherStuff = false;
};

class BonusAlert : public Alert {
public:
    explicit BonusAlert(BonusAlertContent alertContent) : content(alertContent) {}
    BonusAlertContent content;
};
