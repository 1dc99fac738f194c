#pragma once

#include <string>

#include "engine/math.h"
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

// An editable text with a placeholder shown while it is empty.
class TextField : public Widget {
public:
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;

    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }
    void setPlaceholder(const std::string& text) { placeholder_ = text; }
    const std::string& getPlaceholder() const { return placeholder_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }

protected:
    TextField() = default;

private:
    std::string text_;
    std::string placeholder_;
    std::string fontName_;
    float fontSize_ = 20.0f;
};

}  // namespace ui
}  // namespace engine
