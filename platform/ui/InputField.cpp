/*
 * Edits a UTF-8 string from typed key events or by mirroring an on-screen keyboard, and shows it
 * through a text component and a placeholder. Each change to the stored text goes through Apply,
 * which cleans it, stores it, passes it to the keyboard, redraws and then notifies. An edit begins
 * in ActivateInputField and finishes in EndEdit, whether the cause is a key, the keyboard's
 * status, a deselect or a disable. The newest keyboard is shared through a weak pointer, while the
 * field that opened it holds the owning one.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/GameObject.h"

namespace ui {

namespace {
bool g_keyboardSupported = false;
std::weak_ptr<OnScreenKeyboard> g_keyboard;

// Decodes one UTF-8 sequence at i; malformed bytes count as one character each.
char32_t Decode(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone gives the length; a stray continuation byte, or 0xF8 and up, falls
    // through to 1.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string is read as a single byte, so the loop below
    // never reads past the end.
    if (i + static_cast<size_t>(len) > s.size()) len = 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        // On a broken sequence only the lead byte is consumed, so the byte that broke it is
        // decoded by the next call.
        if ((cc & 0xC0) != 0x80) {
            len = 1;
            cp = c;
            break;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(len);
    return cp;
}
}  // namespace

bool OnScreenKeyboard::IsSupported() { return g_keyboardSupported; }
void OnScreenKeyboard::SetSupported(bool supported) { g_keyboardSupported = supported; }
bool OnScreenKeyboard::Visible() {
    auto k = g_keyboard.lock();
    return k && k->active_ && k->status_ == Status::Visible;
}
std::shared_ptr<OnScreenKeyboard> OnScreenKeyboard::Current() { return g_keyboard.lock(); }
std::shared_ptr<OnScreenKeyboard> OnScreenKeyboard::Open(const std::string& text, bool) {
    if (!g_keyboardSupported) return nullptr;
    // At most one keyboard opened here stays active; the replaced one keeps its status and text
    // for whoever still holds it.
    if (auto old = g_keyboard.lock()) old->active_ = false;
    auto k = std::make_shared<OnScreenKeyboard>();
    k->text_ = text;
    g_keyboard = k;
    return k;
}
void OnScreenKeyboard::Close() { active_ = false; }
void OnScreenKeyboard::Finish(Status s) {
    // The first outcome stands: once the keyboard is closed or finished, later calls leave the
    // status alone.
    if (!active_) return;
    status_ = s;
    active_ = false;
}

size_t Utf16Length(const std::string& utf8) {
    size_t units = 0;
    // Code points from 0x10000 up take a surrogate pair in UTF-16, so "a" plus one emoji counts 3
    // units.
    for (size_t i = 0; i < utf8.size();) units += Decode(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

std::string TruncateUtf16(const std::string& utf8, size_t limit) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const size_t add = Decode(utf8, i) >= 0x10000 ? 2 : 1;
        // Stops before the character that would overflow, never inside it: with limit 2, "a" plus
        // an emoji yields "a".
        if (units + add > limit) return utf8.substr(0, start);
        units += add;
    }
    return utf8;
}

void InputField::SetText(const std::string& value) { Apply(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Apply(value, false); }

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Applying the current text again trims it to the new limit, and listeners hear of it only if
    // it became shorter.
    Apply(text_, true);
}

void InputField::Apply(std::string value, bool notify) {
    if (lineType == LineType::SingleLine) std::erase(value, '\n');
    if (characterLimit_ > 0) value = TruncateUtf16(value, static_cast<size_t>(characterLimit_));
    // The comparison comes after the cleaning, so typing beyond the limit raises no event. Visuals
    // are still refreshed, because the content type may have changed since.
    if (value == text_) {
        RefreshVisuals();
        return;
    }
    text_ = std::move(value);
    // Without this, LateUpdate would take the keyboard's older text for an edit and put it back.
    if (keyboard_ && keyboard_->Active()) keyboard_->SetText(text_);
    RefreshVisuals();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::RefreshVisuals() {
    // The mask has one asterisk per UTF-16 unit, so an emoji shows as two.
    if (Text* t = textComponent.Get()) t->text = contentType == ContentType::Password ? std::string(Utf16Length(text_), '*') : text_;
    if (Graphic* p = placeholder.Get()) {
        // A placeholder on the field's own object is left alone, since hiding it would deactivate
        // the field too.
        if (engine::GameObject* go = p->GetGameObject(); go && go != GetGameObject()) go->SetActive(text_.empty());
    }
}

// Filters typed characters only; SetText and the on-screen keyboard's text do not pass through
// here. The sign and decimal point tests look at the stored text, not at characters still being
// gathered from the same key event.
bool InputField::Accepts(char32_t c) const {
    if (c < 0x20 && c != '\n') return false;
    switch (contentType) {
        case ContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || (c == '-' && text_.empty());
        case ContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || (c == '-' && text_.empty()) || (c == '.' && text_.find('.') == std::string::npos);
        case ContentType::Pin: return c >= '0' && c <= '9';
        case ContentType::Alphanumeric:
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        default: return true;
    }
}

void InputField::ActivateInputField() {
    if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
    // Set before the selection below, because OnSelect calls this method again and must then
    // return at once.
    focused_ = true;
    wasCanceled_ = false;
    if (!readOnly) keyboard_ = OnScreenKeyboard::Open(text_, contentType == ContentType::Autocorrected);
    if (EventSystem* es = EventSystem::Current(); es && es->CurrentSelectedGameObject() != GetGameObject())
        es->SetSelectedGameObject(GetGameObject());
}

void InputField::DeactivateInputField() { EndEdit(false); }

void InputField::EndEdit(bool submit) {
    if (!focused_) return;
    // Cleared before the listeners run, so one that deactivates the field does not raise the
    // events twice.
    focused_ = false;
    // The keyboard stays readable while the end-of-edit listeners run (they ask how it closed).
    const std::shared_ptr<OnScreenKeyboard> keyboard = keyboard_;
    // A copy, so both events carry the same text even if the first listener changes the field.
    const std::string value = text_;
    onEndEdit.Invoke(value);
    if (submit) onSubmit.Invoke(value);
    // A listener may have activated the field again with a new keyboard, which must then stay
    // open.
    if (keyboard_ == keyboard) {
        if (keyboard_) keyboard_->Close();
        keyboard_.reset();
    }
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnUpdateSelected(BaseEventData& e) {
    if (!focused_) return;
    EventSystem* es = EventSystem::Current();
    if (es == nullptr) return;
    const auto keys = es->FrameKeys();
    for (const KeyEvent& k : keys) {
        // An earlier key in this frame may have ended the edit; the remaining ones are dropped.
        if (!focused_) break;
        if (k.isText) {
            if (readOnly) continue;
            std::string add;
            for (size_t i = 0; i < k.text.size();) {
                const size_t start = i;
                const char32_t c = Decode(k.text, i);
                if (c == '\n' && lineType != LineType::MultiLineNewline) continue;
                if (Accepts(c)) add += k.text.substr(start, i - start);
            }
            if (!add.empty()) Apply(text_ + add, true);
            continue;
        }
        switch (k.key) {
            case Key::Backspace:
                if (!readOnly && !text_.empty()) {
                    // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a
                    // three-byte character goes as a whole.
                    size_t cut = text_.size() - 1;
                    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
                    Apply(text_.substr(0, cut), true);
                }
                break;
            case Key::Return:
            case Key::KeypadEnter:
                if (lineType == LineType::MultiLineNewline) {
                    if (!readOnly) Apply(text_ + "\n", true);
                } else {
                    EndEdit(true);
                }
                break;
            case Key::Escape:
                // Set before EndEdit so that its listeners can read WasCanceled. The typed text is
                // kept, not reverted.
                wasCanceled_ = true;
                EndEdit(false);
                break;
        }
    }
    e.Use();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    if (!focused_ || !keyboard_) return;
    // Text is taken over before the status is looked at, so what was typed just before Done
    // reaches the submit listeners.
    if (!readOnly && keyboard_->GetText() != text_) Apply(keyboard_->GetText(), true);
    switch (keyboard_->GetStatus()) {
        case OnScreenKeyboard::Status::Visible: break;
        case OnScreenKeyboard::Status::Done: EndEdit(true); break;
        case OnScreenKeyboard::Status::Canceled:
            wasCanceled_ = true;
            EndEdit(false);
            break;
        case OnScreenKeyboard::Status::LostFocus: EndEdit(false); break;
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace ui
