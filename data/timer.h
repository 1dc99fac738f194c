#pragma once

#include <cstdint>

namespace quorvane {
namespace zone {

// The countdown of a save record. Times are seconds since the epoch, whole in practice; the
// ticks add fractional frame times to `current`. Time left is end - current.
struct Timer {
    int32_t state = -1;  // -1 unset, 1 running, 7 ready, and the codes of the owning record
    double start = 0;    // when the current period began
    double current = 0;  // how far the countdown has been advanced
    double end = 0;      // when the period ends
};

}  // namespace zone
}  // namespace quorvane
