#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "game/bubble.h"

namespace quorvane {

// The world positions of a list's bubbles, reusing the parent's transform while consecutive
// bubbles share a parent (board bubbles all do). Each position is computed exactly as
// Bubble::getWorldPosition computes it.
class WorldPositions {
public:
    engine::Vec2 of(const Bubble* bubble) {
        const engine::Node* parent = bubble->getParent();
        if (!parent) return bubble->getPosition();
        if (parent != parent_) {
            parent_ = parent;
            toWorld_ = parent->getNodeToWorldTransform();
        }
        return toWorld_.apply(bubble->getPosition());
    }
    // Takes a parent's transform already computed (getNodeToWorldTransform of that parent).
    void seed(const engine::Node* parent, const engine::Affine& toWorld) {
        parent_ = parent;
        toWorld_ = toWorld;
    }

private:
    const engine::Node* parent_ = nullptr;
    engine::Affine toWorld_;
};

// The board's active bubbles bucketed by their cells, so that a shot's collision query looks
// only at the cells around the shot. The answer equals a scan of the whole active list: the
// same bubbles, tested with the same arithmetic, in the list's order.
//
// The index is rebuilt on the first query after the board changed its active list or its cell
// map (markStale). Between changes a bubble may sit off its cell centre by up to a cell (a
// shake, a glide to a neighbouring cell): the search reaches one cell beyond touching distance.
// Bubbles without a cell, or not held by the board node, are tested on every query.
class CellIndex {
public:
    void markStale() { stale_ = true; }

    // Appends to `hits` the bubbles of `active` whose circle touches the shot's, the shot's
    // centre and the board node's transform (getNodeToWorldTransform) and its inverse given.
    void query(const std::vector<Bubble*>& active, const engine::Node* board, const engine::Affine& boardToWorld,
               const engine::Affine& worldToBoard, const engine::Vec2& centre, float radius, bool skipBreakable,
               std::vector<Bubble*>& hits);

private:
    void rebuild(const std::vector<Bubble*>& active, const engine::Node* board);

    bool stale_ = true;
    int minX_ = 0;
    int minY_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    float maxR_ = 0.0f;
    std::vector<uint32_t> start_;     // per cell, the first of its entries in items_
    std::vector<uint32_t> items_;     // positions in the active list, grouped by cell
    std::vector<uint32_t> outliers_;  // positions tested on every query
    std::vector<uint32_t> found_;     // scratch of one query
    std::vector<int> cellOf_;         // scratch of a rebuild: each entry's cell, -1 outlier
    std::vector<float> rowX_;         // per row of the table, the x of its column 0
    float rowY_ = 0.0f;               // the y of row 0's centres
};

}  // namespace quorvane
