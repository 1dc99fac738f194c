#pragma once

#include <cstdlib>
#include <utility>
#include <vector>

namespace quorvane {

// A uniform fraction in [0, 1) from the C library's generator: rand() / 2^31.
inline double randomFraction() { return static_cast<double>(std::rand()) / 2147483648.0; }

// int(r x n) for n entries: an index in [0, n) for n > 0.
inline int randomIndex(int n) { return static_cast<int>(randomFraction() * n); }

// A uniform random permutation (Fisher-Yates) drawn from the same generator.
inline void randomShuffle(std::vector<int>& list) {
    for (int i = static_cast<int>(list.size()) - 1; i > 0; --i) {
        const int j = randomIndex(i + 1);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

}  // namespace quorvane
