#include "engine/text.h"

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace ui {

Text* Text::create() {
    auto* text = new Text;
    if (!text->init()) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* widget = create();
    if (!widget) return nullptr;
    widget->setString(text);
    widget->setFontName(fontName);
    widget->setFontSize(fontSize);
    return widget;
}

TextBMFont* TextBMFont::create() {
    auto* text = new TextBMFont;
    if (!text->init()) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fontFile) {
    TextBMFont* widget = create();
    if (!widget) return nullptr;
    widget->setFontFile(fontFile);
    widget->setString(text);
    return widget;
}

bool TextBMFont::setFontFile(const std::string& fontFile) {
    if (!FileUtils::getInstance().isFileExist(fontFile)) {
        log("bitmap font: no font file %s", fontFile.c_str());
        return false;
    }
    fontFile_ = fontFile;
    return true;
}

TextField* TextField::create() {
    auto* field = new TextField;
    if (!field->init()) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextField* field = create();
    if (!field) return nullptr;
    field->setPlaceholder(placeholder);
    field->fontName_ = fontName;
    field->setFontSize(fontSize);
    return field;
}

bool TextField::init() {
    if (!Widget::init()) return false;
    // A field is tapped to type into it.
    setTouchEnabled(true);
    return true;
}

}  // namespace ui
}  // namespace engine
