#pragma once

// The app's pause, resume and quit reach listeners in ascending priority order (lowest first).
class IAppEventPriority {
public:
    virtual ~IAppEventPriority() = default;
    virtual int Priority() const = 0;
};

class IAppPauseListener : public virtual IAppEventPriority {
public:
    virtual void OnAppPaused() = 0;
};

class IAppResumeListener : public virtual IAppEventPriority {
public:
    virtual void OnAppResumed() = 0;
};

class IAppQuitListener : public virtual IAppEventPriority {
public:
    virtual void OnAppQuit() = 0;
};

// Implemented by the root component. An addition is refused (false) for a null listener or one
// already registered; a removal reports whether the listener was registered. A listener removes
// itself before it is destroyed.
class IAppEvents {
public:
    virtual ~IAppEvents() = default;
    virtual bool AddAppResumeListener(IAppResumeListener* listener) = 0;
    virtual bool RemoveAppResumeListener(IAppResumeListener* listener) = 0;
    virtual bool AddAppPauseListener(IAppPauseListener* listener) = 0;
    virtual bool RemoveAppPauseListener(IAppPauseListener* listener) = 0;
    virtual bool AddAppQuitListener(IAppQuitListener* listener) = 0;
    virtual bool RemoveAppQuitListener(IAppQuitListener* listener) = 0;
};

// Orders two listeners: a null first listener first, else a null second one first, else by priority.
template <class T>
struct AppEventPriorityComparer {
    int Compare(const T* a, const T* b) const {
        if (a == nullptr) return -1;
        if (b == nullptr) return 1;
        return a->Priority() - b->Priority();
    }
    bool operator()(const T* a, const T* b) const { return Compare(a, b) < 0; }
};
