#pragma once
// A single- or multi-line text field. Selecting it (a tap) starts SDL text input, so input methods
// (Chinese included) deliver committed text; the text being composed is shown after the caret.
// Backspace deletes a character (code point), Return ends the edit of a single-line field.
// Events: onValueChanged(text) per change, onEndEdit(text) when the field loses focus or Return is pressed,
// onSubmit(text) on Return; onSelect / onDeselect when focus comes and goes.

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace engine::ui {

class InputField : public Behaviour<InputField, Selectable>,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler {
public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // code points; 0 is no limit
    bool readOnly = false;

    Event<const std::string&> onValueChanged, onEndEdit, onSubmit, onSelect, onDeselect;

    InputField() = default;
    InputField(const InputField& o);

    const std::string& text() const { return text_; }
    void SetText(const std::string& t) { Set(t, true); }
    void SetTextWithoutNotify(const std::string& t) { Set(t, false); }
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

    // Feeds typed text and keys as a frame's input would (the update-selected step does this from UISystem).
    void ProcessInput(const std::string& typed, const std::vector<int>& keys, const std::string& composition);

private:
    void Set(std::string t, bool notify);
    bool Accepts(char32_t c, const std::string& current) const;
    void UpdateDisplay();
    std::string text_, composition_;
    bool focused_ = false;
};

}  // namespace engine::ui
