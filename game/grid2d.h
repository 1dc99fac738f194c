#pragma once

#include <cmath>

#include "engine/math.h"

namespace quorvane {

// The bubble cell of the offset hexagonal grid, in design pixels.
constexpr float kCellWidth = 73.6f;
constexpr float kCellHeight = 64.0f;
// A point that stands for "not found" in the collision records.
constexpr engine::Vec2 kFarPoint(10000.0f, 10000.0f);
// The design size every level is laid out in.
constexpr float kDesignWidth = 810.0f;
constexpr float kDesignHeight = 1440.0f;

// A cell of the board: column x, row y. Row 0 is a level's top row, rows grow downward and
// row -1 is the ceiling row.
struct Grid2D {
    int x = 0;
    int y = 0;

    static const Grid2D INVALID;  // (-10000, -10000)

    constexpr Grid2D() = default;
    constexpr Grid2D(int column, int row) : x(column), y(row) {}

    bool operator==(const Grid2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Grid2D& o) const { return !(*this == o); }
    // Column first, then row: the order of the board's cell map.
    bool operator<(const Grid2D& o) const { return x != o.x ? x < o.x : y < o.y; }
};

inline const Grid2D Grid2D::INVALID{-10000, -10000};

}  // namespace quorvane

// The six neighbour directions; NotNeighbour is only ever an answer.
enum class ZDirection : int {
    Left = 0,
    UpLeft = 1,
    UpRight = 2,
    Right = 3,
    DownRight = 4,
    DownLeft = 5,
    NotNeighbour = 6,
};

namespace quorvane {

// One step from the cell in direction 0 to 5. Odd rows sit half a cell right of even rows in
// both layouts, so one pair of tables serves both.
inline Grid2D neighbourCell(const Grid2D& cell, int dir) {
    static constexpr int kEven[6][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, 0}, {0, 1}, {-1, 1}};
    static constexpr int kOdd[6][2] = {{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
    const int(*offsets)[2] = (cell.y & 1) != 0 ? kOdd : kEven;
    return Grid2D(cell.x + offsets[dir][0], cell.y + offsets[dir][1]);
}

// An angle in degrees brought into [0, 360): the whole turns taken off, the fraction kept.
inline float degreesWithinTurn(float degrees) {
    // Most angles lie within a turn of the range, where fmod answers them unchanged and the
    // steps below come to a single turn added or taken away, exactly.
    if (degrees >= 0.0f && degrees < 360.0f) return degrees;
    if (degrees > -360.0f && degrees < 0.0f) {
        const float a = degrees + 360.0f;
        return a >= 360.0f ? a - 360.0f : a;
    }
    // Within the next turn the difference is exact, as fmod's answer is.
    if (degrees >= 360.0f && degrees < 720.0f) return degrees - 360.0f;
    // fmod is exact, so this equals "whole turns off the integer part, fraction kept", and it
    // stays defined for angles beyond the range of an int.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // A tiny negative angle rounds up to 360 when the turn is added.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

// The neighbour direction of an angle: sectors of 60 degrees from 30, [30, 90) up-right,
// [90, 150) up-left and so on round to [330, 360) and [0, 30) right (a NaN too).
inline ZDirection directionOfDegrees(float degrees) {
    const float a = degreesWithinTurn(degrees);
    if (!(a >= 30.0f)) return ZDirection::Right;
    if (a < 90.0f) return ZDirection::UpRight;
    if (a < 150.0f) return ZDirection::UpLeft;
    if (a < 210.0f) return ZDirection::Left;
    if (a < 270.0f) return ZDirection::DownLeft;
    if (a < 330.0f) return ZDirection::DownRight;
    return ZDirection::Right;
}

}  // namespace quorvane
