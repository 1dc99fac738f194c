/*
 * Checks and measures UTF-8 for the text fields. isValid decodes each sequence in full, while the
 * other helpers only tell continuation bytes from bytes that start a character. Their results are
 * therefore meaningful only for valid text, and insertText runs isValid before it measures or cuts
 * what was typed.
 */
#include "engine/text_input.h"

namespace engine {
namespace utf8 {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool isValid(const std::string& text) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned long point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) return false;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(next)) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and
            // ends as 0x20AC.
            point = (point << 6) | (next & 0x3F);
        }
        if ((extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000)) return false;  // overlong
        if (point >= 0xD800 && point <= 0xDFFF) return false;
        // Still needed with lead bytes capped at 0xF4: F4 90 80 80 decodes to 0x110000.
        if (point > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

size_t length(const std::string& text) {
    size_t count = 0;
    for (const char c : text) count += !isContinuation(static_cast<unsigned char>(c));
    return count;
}

size_t prefixBytes(const std::string& text, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(text[i]))) continue;
        // The start of character n + 1 is where the first n end. For "aéb" and n = 2 that is byte
        // 3, because é takes two bytes; n = 0 gives 0.
        if (seen == n) return i;
        ++seen;
    }
    return text.size();
}

// Steps back over continuation bytes, so erasing from the result removes a whole character: "aé"
// gives 1, and both bytes of é go.
size_t lastCharacterStart(const std::string& text) {
    size_t i = text.size();
    while (i > 0) {
        --i;
        if (!isContinuation(static_cast<unsigned char>(text[i]))) return i;
    }
    return 0;
}

}  // namespace utf8
}  // namespace engine
