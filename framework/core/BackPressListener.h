#pragma once

// Screens that close on the device's back button.
class IBackPressListener {
public:
    virtual ~IBackPressListener() = default;
    // True when the listener consumed the press.
    virtual bool OnBackPress() = 0;
};

// The back-button feature's listener stack, for features below it (alerts) that register views.
class IBackPressRegistry {
public:
    virtual ~IBackPressRegistry() = default;
    virtual bool AddListener(IBackPressListener* listener) = 0;
    virtual bool RemoveListener(IBackPressListener* listener) = 0;
};
