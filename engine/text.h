#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/text_input.h"
#include "engine/widget.h"

namespace engine {
namespace ui {

// A line of text in a system font. Nothing is measured: the size stays as laid out.
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }

protected:
    Text() = default;

private:
    std::string text_;
    std::string fontName_;
    float fontSize_ = 20.0f;
    Color4B textColor_;
};

// Text in a bitmap font (a ".fnt" file).
class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fontFile);

    // False, and the font unchanged, when the file is missing.
    bool setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }

protected:
    TextBMFont() = default;

private:
    std::string text_;
    std::string fontFile_;
};

// An editable text with a placeholder shown while it is empty. A tap attaches it (typed text
// goes to it from then on; the field attached before is detached); a touch that begins
// elsewhere and reaches it, Enter, leaving the running scene or being disabled detach it. While
// attached, text queued on the director is inserted at the end (only as much as the maximum
// length lets in, control characters left out; a line break ends the entry like Enter) and
// Backspace deletes the last character. Text that is not valid UTF-8 is refused and logged.
// Lengths count characters (code points), not bytes.
class TextField : public Widget, public TextInputReceiver {
public:
    enum class EventType { Attach = 0, Detach = 1, Insert = 2, Delete = 3 };
    using EventCallback = std::function<void(TextField* sender, EventType type)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    ~TextField() override;
    bool init() override;

    // Setting the text in code sends no event and keeps no maximum length.
    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }
    size_t getStringLength() const;
    void setPlaceholder(const std::string& text) { placeholder_ = text; }
    const std::string& getPlaceholder() const { return placeholder_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    // Off by default; a length of 0 lets nothing in while it is on.
    void setMaxLengthEnabled(bool enabled) { maxLengthEnabled_ = enabled; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(size_t length) { maxLength_ = length; }
    size_t getMaxLength() const { return maxLength_; }

    // Attach fails (false) for a field that is not running, visible and enabled.
    bool attachWithIME();
    void detachWithIME();
    bool isAttached() const { return attached_; }
    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    // What the director hands the attached field.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void submitText() override { detachWithIME(); }
    void textInputTakenOver() override;

    void setEnabled(bool enabled) override;
    void onExit() override;

protected:
    TextField() = default;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onClicked() override;

private:
    void send(EventType type);

    std::string text_;
    std::string placeholder_;
    std::string fontName_;
    float fontSize_ = 20.0f;
    bool maxLengthEnabled_ = false;
    size_t maxLength_ = 0;
    bool attached_ = false;
    EventCallback eventCallback_;
};

// Types into the text field of that name in the tree under root as a finger and a keyboard
// would, all dispatched with the next frame: a tap at the field's centre (so whatever covers
// it takes the tap), with `replace` one Backspace for each character it holds now, the text,
// then Enter. False when no text field has the name.
bool queueTypingIntoField(Node* root, const std::string& name, const std::string& text, bool replace);

}  // namespace ui
}  // namespace engine
