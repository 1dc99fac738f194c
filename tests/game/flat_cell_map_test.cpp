// The board's flat cell map answers and walks exactly as an ordered map of (column, row) does:
// the board's random draws follow its order, so seeded games depend on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/cell_map.h"
#include "game/level_check.h"

namespace quorvane::test {
namespace {

// Stand-ins for bubbles: the map only keeps the pointers.
Bubble* fake(uintptr_t n) { return reinterpret_cast<Bubble*>(n * 16); }

std::vector<std::pair<Grid2D, Bubble*>> walk(const CellMap& map) {
    std::vector<std::pair<Grid2D, Bubble*>> out;
    for (const auto& [cell, bubble] : map) out.emplace_back(cell, bubble);
    return out;
}

std::vector<std::pair<Grid2D, Bubble*>> walk(const std::map<Grid2D, Bubble*>& map) {
    return std::vector<std::pair<Grid2D, Bubble*>>(map.begin(), map.end());
}

TEST(FlatCellMap, WalksAndAnswersAsAnOrderedMapThroughEntriesErasuresAndGrowth) {
    for (GameType mode : {GameType::Star, GameType::Sprite}) {
        CellMap flat(boardCellBounds(mode));
        std::map<Grid2D, Bubble*> ordered;
        uint32_t seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
        };
        for (int round = 0; round < 4000; ++round) {
            // Mostly cells of the level's range, some far outside it (the array grows).
            const bool far = next(50) == 0;
            const Grid2D cell(next(far ? 200 : 30) - (far ? 100 : 15), next(far ? 600 : 40) - (far ? 100 : 20));
            switch (next(4)) {
                case 0:
                case 1: {
                    Bubble* b = fake(static_cast<uintptr_t>(round + 1));
                    Bubble* was = ordered.count(cell) ? ordered[cell] : nullptr;
                    ordered[cell] = b;
                    EXPECT_EQ(flat.assign(cell, b), was);
                    break;
                }
                case 2: {
                    const bool fresh = ordered.emplace(cell, fake(7)).second;
                    EXPECT_EQ(flat.emplace(cell, fake(7)).second, fresh);
                    break;
                }
                default:
                    EXPECT_EQ(flat.erase(cell), ordered.erase(cell));
                    break;
            }
            EXPECT_EQ(flat.at(cell), ordered.count(cell) ? ordered[cell] : nullptr);
            EXPECT_EQ(flat.size(), ordered.size());
            if (round % 97 == 0) {
                ASSERT_EQ(walk(flat), walk(ordered)) << "round " << round;
            }
        }
        ASSERT_EQ(walk(flat), walk(ordered));

        // Erasing while walking, as the drop search does, leaves the walk on the next entry.
        auto reference = ordered.begin();
        for (auto it = flat.begin(); it != flat.end();) {
            ASSERT_NE(reference, ordered.end());
            EXPECT_EQ(it->first, reference->first);
            if (next(2) == 0) {
                it = flat.erase(it);
                reference = ordered.erase(reference);
            } else {
                ++it;
                ++reference;
            }
        }
        EXPECT_EQ(reference, ordered.end());
        EXPECT_EQ(walk(flat), walk(ordered));

        // An entry made during a walk ahead of it is met; one behind it is not.
        flat.clear();
        EXPECT_TRUE(flat.empty());
        EXPECT_EQ(flat.begin(), flat.end());
        flat.assign(Grid2D(2, 2), fake(1));
        std::vector<Grid2D> seen;
        for (auto it = flat.begin(); it != flat.end(); ++it) {
            seen.push_back(it->first);
            if (it->first == Grid2D(2, 2)) {
                flat.assign(Grid2D(1, 5), fake(2));
                flat.assign(Grid2D(3, -1), fake(3));
            }
        }
        EXPECT_EQ(seen, (std::vector<Grid2D>{{2, 2}, {3, -1}}));
    }
}

}  // namespace
}  // namespace quorvane::test
