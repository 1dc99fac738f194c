/*
 * Bounds host texts by bytes without splitting a valid UTF-8 character.
 */
#include "platform/host_text.h"

namespace {
const char kCut[] = "...";
constexpr size_t kCutBytes = sizeof(kCut) - 1;

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }
}  // namespace

std::string HostText::clipped(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    if (bytes < kCutBytes) return std::string(kCut, bytes);
    // Steps back over continuation bytes: with a limit of 10, keep starts at 7; if a character
    // fills bytes 6 to 8, keep becomes 6 and the result has 9 bytes.
    size_t keep = bytes - kCutBytes;
    while (keep > 0 && continues(text[keep])) --keep;
    std::string out = text.substr(0, keep);
    out += kCut;
    return out;
}

std::string HostText::forLog(const std::string& text) {
    std::string out = clipped(text, kLogBytes);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20u || byte == 0x7Fu) c = '?';
    }
    return out;
}
