#pragma once

namespace Korvel::Delvmar {

// Whether the pointer is over interface that swallows taps, and the tap sound of such interface.
// The cave world implements it; a tapped loot and the mine camera ask through PointerOverUI.
class IPointerOverUI {
public:
    virtual ~IPointerOverUI() = default;
    virtual bool IsPointerOverUIObjectMeth() = 0;
    virtual void CheckSoundElement() = 0;
};

// The installed hook (main thread only). Without one the pointer is never over interface.
class PointerOverUI {
public:
    PointerOverUI() = delete;
    static IPointerOverUI* Current() { return current_; }
    static void SetCurrent(IPointerOverUI* hook) { current_ = hook; }
    static bool IsOver() { return current_ != nullptr && current_->IsPointerOverUIObjectMeth(); }
    static void CheckSound() {
        if (current_ != nullptr) current_->CheckSoundElement();
    }
    static void ResetForTests() { current_ = nullptr; }

private:
    static inline IPointerOverUI* current_ = nullptr;
};

}  // namespace Korvel::Delvmar
