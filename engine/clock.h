#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The one source of wall-clock time ("now", whole seconds since the epoch). The game's
// date arithmetic reads it; tests replace it.
class WallClock {
public:
    static int64_t now();
    // A source of its own (an empty one restores the system clock).
    static void setSource(std::function<int64_t()> source);
    // Freezes "now" at a value; advance() moves it on.
    static void setFixed(int64_t secondsSinceEpoch);
    static void advance(int64_t seconds);
    static void reset();
    static bool isReplaced();
};

}  // namespace engine
