/*
 * Creates the text widgets and runs the editing life of a text field. Typed input reaches a field
 * through the director: a click attaches the field, insertText, deleteBackward and submitText then
 * act on it, and a detach gives the director's slot back. The attached flag guards these paths, so
 * input to a detached field is ignored and repeated attach or detach calls send no second event.
 * Changes made by typing are reported through the event callback, whereas setString stays silent.
 * queueTypingIntoField drives the same path by queueing a tap and keys.
 */
#include "engine/text.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {
namespace ui {

// Construction and init are separate steps because init is virtual. A widget whose init fails was
// never given to autorelease, so it is deleted directly; otherwise the caller must retain it to
// keep it.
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

// A missing font file does not fail the creation: the widget comes back with its text set and an
// empty font file name.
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

// Gives the director's slot back so that it keeps no pointer to a dead field. No Detach event is
// sent from here, and peekInstance may answer null when there is no director.
TextField::~TextField() {
    if (Director* director = Director::peekInstance()) director->releaseTextInput(this);
}

bool TextField::init() {
    if (!Widget::init()) return false;
    // A field is tapped to type into it.
    setTouchEnabled(true);
    return true;
}

size_t TextField::getStringLength() const { return utf8::length(text_); }

void TextField::send(EventType type) {
    if (!eventCallback_) return;
    // The callback may take the field off the scene.
    retain();
    // Called through a copy, so a callback that replaces or clears the event callback does not
    // destroy the function while it runs.
    EventCallback callback = eventCallback_;
    callback(this, type);
    release();
}

bool TextField::attachWithIME() {
    if (!isRunning() || !isVisibleInTree() || !isEnabled()) return false;
    if (attached_) return true;
    // Set before the director and the callback are called, so a nested attach returns true at once
    // and sends no second Attach.
    attached_ = true;
    Director::getInstance()->attachTextInput(this);
    send(EventType::Attach);
    return true;
}

void TextField::detachWithIME() {
    if (!attached_) return;
    // Cleared first, so a detach made from within the callback, or a takeover reported during the
    // release, finds nothing left to do.
    attached_ = false;
    if (Director* director = Director::peekInstance()) director->releaseTextInput(this);
    send(EventType::Detach);
}

// Unlike detachWithIME this leaves the director alone: its slot already belongs to the other
// receiver.
void TextField::textInputTakenOver() {
    if (!attached_) return;
    attached_ = false;
    send(EventType::Detach);
}

void TextField::insertText(const std::string& text) {
    if (!attached_ || text.empty()) return;
    if (!utf8::isValid(text)) {
        log("text field %s: typed text is not UTF-8; refused", getName().c_str());
        return;
    }
    // One line: what follows a line break is not typed into this field.
    const size_t lineEnd = text.find_first_of("\r\n");
    const bool submits = lineEnd != std::string::npos;
    std::string typed;
    typed.reserve(text.size());
    // Without a line break lineEnd is npos, the largest size_t, so the size alone ends the loop.
    // Dropping single bytes cannot split a character, since the bytes of multi-byte characters are
    // all 0x80 or higher.
    for (size_t i = 0; i < text.size() && i < lineEnd; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) continue;
        typed += text[i];
    }
    if (maxLengthEnabled_) {
        const size_t have = utf8::length(text_);
        // setString may have stored more than the maximum, so the difference is held at 0 instead
        // of wrapping around. With a maximum of 5 and 3 characters held, room is 2 and "abcd" is
        // cut to "ab".
        const size_t room = have < maxLength_ ? maxLength_ - have : 0;
        typed.resize(utf8::prefixBytes(typed, room));
    }
    if (!typed.empty()) {
        text_ += typed;
        send(EventType::Insert);
    }
    // Comes after the insert, so "ab\ncd" adds "ab", sends Insert and then Detach, and drops "cd".
    if (submits) detachWithIME();
}

void TextField::deleteBackward() {
    if (!attached_ || text_.empty()) return;
    text_.erase(utf8::lastCharacterStart(text_));
    send(EventType::Delete);
}

void TextField::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    if (!enabled) detachWithIME();
}

void TextField::onExit() {
    detachWithIME();
    Widget::onExit();
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    // A Detach callback may release the field, so it is held until the touch has been dealt with.
    // A claimed touch leaves the attachment as it is.
    retain();
    const bool claimed = Widget::onTouchBegan(touch, event);
    if (!claimed) detachWithIME();
    release();
    return claimed;
}

void TextField::onClicked() { attachWithIME(); }

namespace {

// Direct children first, then each child's subtree, as findWidget looks.
TextField* findTextField(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) {
        if (auto* field = dynamic_cast<TextField*>(root)) return field;
    }
    for (Node* child : root->getChildren()) {
        if (child->getName() != name) continue;
        if (auto* field = dynamic_cast<TextField*>(child)) return field;
    }
    // A child that has the name but is no text field still has its subtree searched.
    for (Node* child : root->getChildren()) {
        if (TextField* found = findTextField(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

bool queueTypingIntoField(Node* root, const std::string& name, const std::string& text, bool replace) {
    TextField* field = name.empty() ? nullptr : findTextField(root, name);
    if (!field) return false;
    Director* director = Director::getInstance();
    director->queueTap(field->getWorldCenter());
    if (replace) {
        // The count is taken now, when the keys are queued, not when they are dispatched. A field
        // holding "abc" gets three press and release pairs.
        for (size_t i = field->getStringLength(); i > 0; --i) {
            director->queueKey(KeyCode::Backspace, true);
            director->queueKey(KeyCode::Backspace, false);
        }
    }
    if (!text.empty()) director->queueText(text);
    director->queueKey(KeyCode::Enter, true);
    director->queueKey(KeyCode::Enter, false);
    return true;
}

}  // namespace ui
}  // namespace engine
