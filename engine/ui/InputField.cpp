/*
 * Strings set by callers and strings built from a frame's input go through the same setter, which
 * filters them by character, stores the result, redraws the linked text component and reports a
 * real change. Input is taken in only while the field is focused. Focus normally follows selection
 * in the event system: selecting starts SDL text input, deselecting stops it and ends the edit.
 * The text still being composed is kept apart from the stored text and only added for display.
 */
#include "engine/ui/InputField.h"

#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"

#include <SDL.h>

namespace engine::ui {

namespace {

// Decodes UTF-8 into code points (malformed bytes are dropped).
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xE4 >> 4 is 14, so three bytes. A
        // stray continuation byte gives 0 and is skipped, as is a sequence cut off by the end of
        // the string.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits, 0x0f for n = 3. E4 B8 AD thus becomes 4,
        // then 0x138, then 0x4E2D.
        char32_t cp = n == 1 ? c : (c & (0x7f >> n));
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3f);
        }
        if (ok) out.push_back(cp);
        // After a bad sequence only the lead byte is skipped, so a valid character starting inside
        // it is still found.
        i += ok ? n : 1;
    }
    return out;
}

std::string Encode(char32_t c) {
    std::string o;
    if (c < 0x80)
        o.push_back(static_cast<char>(c));
    else if (c < 0x800) {
        o.push_back(static_cast<char>(0xc0 | (c >> 6)));
        o.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        o.push_back(static_cast<char>(0xe0 | (c >> 12)));
        o.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        o.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        o.push_back(static_cast<char>(0xf0 | (c >> 18)));
        o.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        o.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        o.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
    return o;
}

// Continuation bytes (10xxxxxx) are popped until a byte that isn't one has gone too, so E4 B8 AD
// disappears as a whole. An empty string stays empty.
void PopLastCodePoint(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xc0) != 0x80) break;
    }
}

// Starts SDL text input with the input method's window placed under the field.
void StartTextInput(const RectTransform* rt) {
    // Without SDL video the call does nothing, and the field can still hold focus and process
    // input.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (rt) {
        const Rect r = rt->WorldRect();  // pixels, origin lower left
        // SDL measures y downwards from the top, so the top edge is flipped: with a screen height
        // of 1080 and yMax 150, y is 930.
        SDL_Rect box{static_cast<int>(r.x), static_cast<int>(Screen::height() - r.yMax()),
                     static_cast<int>(r.width), static_cast<int>(r.height)};
        SDL_SetTextInputRect(&box);
    }
    SDL_StartTextInput();
}

}  // namespace

// Event listeners, focus and composition are left at their defaults, so a clone starts unfocused
// even when its source is being edited.
InputField::InputField(const InputField& o)
    : Behaviour<InputField, Selectable>(o),
      textComponent(o.textComponent),
      placeholder(o.placeholder),
      contentType(o.contentType),
      lineType(o.lineType),
      characterLimit(o.characterLimit),
      readOnly(o.readOnly),
      text_(o.text_) {}

// The copy constructor takes both references over unchanged; here they are passed through the
// clone map.
void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    textComponent = map.Map(textComponent);
    placeholder = map.Map(placeholder);
}

// `current` is the text kept so far, not the whole input, which makes the sign and point rules
// depend on position: as a decimal, "1-2.5.3" is reduced to "12.53".
bool InputField::Accepts(char32_t c, const std::string& current) const {
    if (c < 0x20 && c != '\n') return false;
    if (c == '\n' && lineType != LineType::MultiLineNewline) return false;
    switch (contentType) {
        case ContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || (c == '-' && current.empty()) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Pin:
            return c >= '0' && c <= '9';
        case ContentType::Alphanumeric:
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        default:
            return true;
    }
}

void InputField::Set(std::string t, bool notify) {
    // Keep only what the field accepts, up to its limit.
    std::string clean;
    size_t count = 0;
    for (char32_t c : Decode(t)) {
        // Only accepted characters count towards the limit: an integer field limited to 3 turns
        // "1a23" into "123".
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        if (!Accepts(c, clean)) continue;
        clean += Encode(c);
        ++count;
    }
    // Input that was filtered away entirely raises no event, but the display is still refreshed
    // because the composition may have changed.
    if (clean == text_) {
        UpdateDisplay();
        return;
    }
    text_ = std::move(clean);
    UpdateDisplay();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateDisplay() {
    if (Text* t = textComponent.get()) {
        std::string shown;
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            if (contentType == ContentType::Password)
                shown.assign(CodePointCount(text_), '*');
            else
                shown = text_;
        } else {
            shown = text_;
        }
        // The composition is appended unmasked and never enters text_, so neither the filter nor
        // the limit applies to it.
        if (focused_) shown += composition_;
        t->text = shown;
        // With rich text off, markup typed by the user shows as plain characters.
        t->supportRichText = false;
    }
    if (Graphic* p = placeholder.get()) p->gameObject()->SetActive(text_.empty() && composition_.empty());
}

void InputField::ActivateInputField() {
    if (readOnly || !IsInteractable()) return;
    if (EventSystem::Current().currentSelectedGameObject() != gameObject()) {
        EventSystem::Current().SetSelectedGameObject(gameObject());
        return;  // OnSelect focuses
    }
    // Reached when the object is already selected but not focused, for example after
    // DeactivateInputField, which leaves the selection alone.
    if (!focused_) {
        focused_ = true;
        StartTextInput(RectOf(gameObject()));
        UpdateDisplay();
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Focus is cleared before onEndEdit is raised, so a listener that deactivates the field again
    // returns at the first check and the event isn't repeated.
    focused_ = false;
    composition_.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    UpdateDisplay();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    onSelect.Invoke(text_);
    if (!readOnly && IsInteractable() && !focused_) {
        focused_ = true;
        StartTextInput(RectOf(gameObject()));
        UpdateDisplay();
    }
}

void InputField::OnDeselect(BaseEventData& e) {
    // The edit ends first, so onEndEdit arrives before onDeselect.
    DeactivateInputField();
    Selectable::OnDeselect(e);
    onDeselect.Invoke(text_);
}

void InputField::OnUpdateSelected(BaseEventData&) {
    const UIInput& in = UISystem::CurrentInput();
    ProcessInput(in.text, in.keys, in.composition);
}

void InputField::ProcessInput(const std::string& typed, const std::vector<int>& keys,
                              const std::string& composition) {
    if (!focused_) return;
    // Must be stored before Set, whose display update reads it.
    composition_ = composition;
    std::string t = text_;
    bool submit = false;
    for (int k : keys) {
        if (k == SDLK_BACKSPACE)
            PopLastCodePoint(t);
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
            if (lineType == LineType::MultiLineNewline)
                t += '\n';
            else
                submit = true;
        }
    }
    // Keys are applied before typed text: Backspace plus "x" on "ab" gives "ax". The combined
    // string goes through Set once, so a frame raises at most one change event from here.
    t += typed;
    Set(t, true);
    if (submit) {
        onSubmit.Invoke(text_);
        EventSystem::Current().SetSelectedGameObject(nullptr);  // ends the edit (onEndEdit)
    } else {
        UpdateDisplay();
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateDisplay();
}

// Disabling drops focus without raising onEndEdit. Clearing focused_ before the base call means a
// later deselect finds no edit to end.
void InputField::OnDisable() {
    if (focused_) {
        focused_ = false;
        composition_.clear();
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    }
    Selectable::OnDisable();
}

}  // namespace engine::ui
