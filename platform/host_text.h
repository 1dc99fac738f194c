#pragma once

#include <cstddef>
#include <string>

// Texts the host sends (store ids, store messages) can be of any length and hold anything:
// what the game logs or shows of them is bounded here.
class HostText {
public:
    static constexpr size_t kLogBytes = 96;     // of a store id in a log line
    static constexpr size_t kShownBytes = 512;  // of a store message on screen

    // At most `bytes` bytes of the text, cut before a UTF-8 sequence rather than inside one,
    // with "..." after a cut (within the bound).
    static std::string clipped(const std::string& text, size_t bytes);
    // Clipped to kLogBytes, with control characters shown as '?' so that a line stays one line.
    static std::string forLog(const std::string& text);
    // Clipped to kShownBytes.
    static std::string forScreen(const std::string& text) { return clipped(text, kShownBytes); }
};
