#pragma once

#include <string>

namespace engine {

// What typed text goes to: the one receiver the director has attached (a text field that was
// tapped). Text, Backspace and Enter are queued on the director like keys and handed to it at
// the start of the next frame.
class TextInputReceiver {
public:
    virtual ~TextInputReceiver() = default;
    // UTF-8 text as the keyboard typed it.
    virtual void insertText(const std::string& text) = 0;
    // Backspace: the last character goes.
    virtual void deleteBackward() = 0;
    // Enter: the entry ends.
    virtual void submitText() = 0;
    // Another receiver was attached in its place.
    virtual void textInputTakenOver() = 0;
};

// UTF-8 helpers of the text fields.
namespace utf8 {
// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool isValid(const std::string& text);
// The number of code points of a valid text.
size_t length(const std::string& text);
// The byte size of the first n code points of a valid text (all of it when shorter).
size_t prefixBytes(const std::string& text, size_t n);
// The byte offset where the last code point of a valid, non-empty text starts.
size_t lastCharacterStart(const std::string& text);
}  // namespace utf8

}  // namespace engine
