#pragma once

#include <memory>
#include <string>

#include "platform/ui/Controls.h"

namespace ui {

// The device's on-screen keyboard. Headless there is none unless a test (or the platform layer)
// says the device has one; then the keyboard that a focused field opens can be scripted.
class OnScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    static bool IsSupported();
    static void SetSupported(bool supported);
    // Whether a keyboard is currently shown.
    static bool Visible();
    // The keyboard opened by the focused field, or null.
    static std::shared_ptr<OnScreenKeyboard> Current();
    static std::shared_ptr<OnScreenKeyboard> Open(const std::string& text, bool autocorrect);

    Status GetStatus() const { return status_; }
    const std::string& GetText() const { return text_; }
    bool Active() const { return active_; }
    void Close();

    // The player's actions on the keyboard.
    void SetText(const std::string& text) { text_ = text; }
    void PressDone() { Finish(Status::Done); }
    void Cancel() { Finish(Status::Canceled); }
    void LoseFocus() { Finish(Status::LostFocus); }

private:
    void Finish(Status s);
    Status status_ = Status::Visible;
    std::string text_;
    bool active_ = true;
};

// Counts UTF-16 code units of UTF-8 text (length limits count these).
size_t Utf16Length(const std::string& utf8);
// The longest prefix of whole characters within `limit` UTF-16 code units.
std::string TruncateUtf16(const std::string& utf8, size_t limit);

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
public:
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSubmit;
    engine::Ref<Text> textComponent;
    engine::Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);  // 0 = no limit; counted in UTF-16 code units

    // Being edited: holds the keyboard focus and accepts typing.
    bool IsFocused() const { return focused_; }
    bool WasCanceled() const { return wasCanceled_; }
    void ActivateInputField();
    void DeactivateInputField();
    const std::shared_ptr<OnScreenKeyboard>& Keyboard() const { return keyboard_; }

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    // Handles typed keys; submit and cancel end the edit from here.
    void OnUpdateSelected(BaseEventData& e) override;
    // Follows the on-screen keyboard; its close ends the edit from here.
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Apply(std::string value, bool notify);
    void RefreshVisuals();
    bool Accepts(char32_t c) const;
    void EndEdit(bool submit);

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
    bool wasCanceled_ = false;
    std::shared_ptr<OnScreenKeyboard> keyboard_;
};

}  // namespace ui
