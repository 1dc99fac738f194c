// Collision of a moving shot with the board, the ceiling and the walls; snapping a shot into
// a free cell; and the line-intersection family of the aim line's older form.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/node.h"
#include "game/cell_index.h"
#include "game/bubble.h"
#include "game/game_manager.h"
#include "game/game_model.h"

namespace quorvane {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

const std::vector<Bubble*>& noBubbles() {
    static const std::vector<Bubble*> none;
    return none;
}

// The sector of 30 degrees (0 for [0, 30), up to 11 for [330, 360)) that the direction (x, y)
// points into, or -1 when it lies within about 0.01 degrees of a sector's edge (or is no
// direction at all). Away from the edges it is the sector of the angle atan2 gives in degrees,
// whatever that angle's rounding (far below a thousandth of a degree), also after 30 degrees
// are added or taken away; near an edge only the angle itself can tell.
int sectorOf30(float x, float y) {
    constexpr float kCos30 = 0.8660254f;
    constexpr float kNearEdge = 1.745e-4f;  // sin(0.01 degrees)
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    // The distances to the edges of the quarter (x, y) folds into, times the length of (x, y).
    const float above30 = ay * kCos30 - ax * 0.5f;
    const float above60 = ay * 0.5f - ax * kCos30;
    const float nearest = std::min(std::min(ax, ay), std::min(std::fabs(above30), std::fabs(above60)));
    if (!(nearest * nearest > kNearEdge * kNearEdge * (ax * ax + ay * ay))) return -1;
    const int within = (above30 > 0.0f) + (above60 > 0.0f);  // 0 to 2 in the folded quarter
    if (x > 0.0f) return y > 0.0f ? within : 11 - within;
    return y > 0.0f ? 5 - within : 6 + within;
}

// The neighbour direction of each sector of 30 degrees, as directionOfDegrees gives it.
constexpr int kSectorDirection[12] = {3, 2, 2, 1, 1, 0, 0, 5, 5, 4, 4, 3};

}  // namespace

// --- the moving shot ----------------------------------------------------------------------

std::vector<Bubble*> GameManager::checkCollisionInfo(Bubble* shot, IntersectInfo* info, bool skipBreakable) const {
    std::vector<Bubble*> hits;
    checkCollisionInfo(shot, info, skipBreakable, hits);
    return hits;
}

void GameManager::checkCollisionInfo(Bubble* shot, IntersectInfo* info, bool skipBreakable,
                                     std::vector<Bubble*>& hits) const {
    // The shot's centre and the board node's transforms, each computed once for the whole test.
    checkCollisionAt(collisionFrame(), shot->getWorldPosition(), shot->getR(), shot->getMoveRadian(), info,
                     skipBreakable, hits);
}

GameManager::CollisionFrame GameManager::collisionFrame(bool manyTests) const {
    CollisionFrame frame;
    frame.board = boardNode();
    if (frame.board) {
        frame.boardToWorld = frame.board->getNodeToWorldTransform();
        frame.worldToBoard = frame.boardToWorld.inverse();
    }
    if (manyTests && gameModel_) {
        // The lowest reach of each list, a pixel lower for the rounding of the distance test;
        // an empty list reaches nowhere.
        WorldPositions positions;
        positions.seed(frame.board, frame.boardToWorld);
        auto lowest = [&positions](const std::vector<Bubble*>& list) {
            float low = std::numeric_limits<float>::infinity();
            for (const Bubble* bubble : list) low = std::min(low, positions.of(bubble).y - bubble->getR());
            return low - 1.0f;
        };
        frame.activeLow = lowest(gameModel_->getActiveBubbles());
        frame.ceilingLow = lowest(gameModel_->getTopBubbles());
    }
    return frame;
}

void GameManager::checkCollisionAt(const CollisionFrame& frame, const engine::Vec2& centre, float radius,
                                   float moveRadian, IntersectInfo* info, bool skipBreakable,
                                   std::vector<Bubble*>& hits) const {
    info->reset();
    hits.clear();
    if (gameModel_) {
        // The cell map finds the active bubbles near the shot; the ceiling row is short. Far
        // below either (most steps of a shot) none can be touched.
        if (!(centre.y + radius < frame.activeLow)) {
            gameModel_->findActiveCollisions(centre, radius, frame.boardToWorld, frame.worldToBoard, skipBreakable,
                                             hits);
            if (!hits.empty()) return;
        }
        WorldPositions positions;
        positions.seed(frame.board, frame.boardToWorld);
        const bool below = centre.y + radius < frame.ceilingLow;
        for (Bubble* bubble : below ? noBubbles() : gameModel_->getTopBubbles()) {
            if (skipBreakable && bubble->isBreakable()) continue;
            if (centre.distance(positions.of(bubble)) <= radius + bubble->getR()) hits.push_back(bubble);
        }
        if (!hits.empty()) return;
    }
    wallInfoAt(centre, radius, moveRadian, info);
}

std::vector<Bubble*> GameManager::findCollisionBubbles(const Bubble* shot, const std::vector<Bubble*>& list,
                                                       bool skipBreakable) const {
    std::vector<Bubble*> hits;
    const engine::Vec2 centre = shot->getWorldPosition();
    const float radius = shot->getR();
    WorldPositions positions;
    for (Bubble* bubble : list) {
        if (skipBreakable && bubble->isBreakable()) continue;
        if (centre.distance(positions.of(bubble)) <= radius + bubble->getR()) hits.push_back(bubble);
    }
    return hits;
}

void GameManager::checkCollisionWallInfo(const Bubble* shot, IntersectInfo* info) const {
    wallInfoAt(shot->getWorldPosition(), shot->getR(), shot->getMoveRadian(), info);
}

void GameManager::wallInfoAt(const engine::Vec2& p, float r, float moveRadian, IntersectInfo* info) const {
    float a = moveRadian * kRadToDeg;
    if (p.x + r > gameRect_.maxX()) {
        info->wall = IntersectInfo::RightWall;
        a = 180.0f - a;
    } else if (p.x - r < gameRect_.minX()) {
        info->wall = IntersectInfo::LeftWall;
        a = -(a + 180.0f);
    } else if (p.y - r > gameRect_.maxY()) {
        // Above the play area: only a turning board has a top edge to rebound from; elsewhere
        // the shot flies on toward the ceiling row.
        a = -a;
        if (isSpriteLevel()) info->wall = IntersectInfo::TopEdge;
    }
    info->radian = a * kDegToRad;
}

// --- snapping -------------------------------------------------------------------------------

bool GameManager::isValidOnBoard(const Grid2D& cell) const { return isSpriteLevel() || !isInvalid(cell); }

bool GameManager::isFreeOrBreakable(const Grid2D& cell) const {
    const Bubble* bubble = gameModel_ ? gameModel_->findBubbleFromMap(cell) : nullptr;
    return !bubble || bubble->isBreakable();
}

// Each position and angle below is computed with the same arithmetic as Bubble::countRadian and
// convertToBubbleParentPosition; only the transforms the hits share are computed once.
struct GameManager::SnapFrame {
    const engine::Node* board = nullptr;
    engine::Affine boardToWorld;
    engine::Vec2 shot;   // the shot's world centre
    float back = 0.0f;   // the shot's direction turned round, in degrees
    int backDirection = 0;  // its neighbour direction
    float turn = 0.0f;   // the board's rotation, in degrees
    bool turning = false;  // a turning board: every cell lies on it
};

GameManager::SnapFrame GameManager::snapFrame(const Bubble* shot) const {
    SnapFrame frame;
    frame.board = boardNode();
    if (frame.board) frame.boardToWorld = frame.board->getNodeToWorldTransform();
    const engine::Node* parent = shot->getParent();
    if (!parent) {
        frame.shot = shot->getPosition();
    } else if (parent == frame.board) {
        frame.shot = frame.boardToWorld.apply(shot->getPosition());
    } else {
        frame.shot = parent->getNodeToWorldTransform().apply(shot->getPosition());
    }
    frame.turn = frame.board ? frame.board->getRotation() : 0.0f;
    frame.back = formatDegrees360(shot->getMoveRadian() * kRadToDeg + 180.0f);
    frame.backDirection = static_cast<int>(directionOfDegrees(frame.back));
    frame.turning = isSpriteLevel();
    return frame;
}

void GameManager::appendCandidates(const SnapFrame& frame, const Bubble* hit, std::vector<Grid2D>& candidates) const {
    const Grid2D cell = hit->getGrid2D();
    if (hit->getType() == Bubble::Star) {
        candidates.push_back(cell);
        return;
    }
    const engine::Node* parent = hit->getParent();
    engine::Vec2 at = hit->getPosition();
    if (parent == frame.board && parent) {
        at = frame.boardToWorld.apply(at);
    } else if (parent) {
        at = parent->getNodeToWorldTransform().apply(at);
    }
    // The hit angle h is measured in the board's own frame, so the board's turn is added; the
    // angle is taken even when the two only just touch. The cells lie one step from the hit in
    // the directions of h, of the way back, and of h + 30 and h - 30 degrees: only h's sector of
    // 30 degrees matters, which an unturned board reads off the offset without the angle.
    const float dy = frame.shot.y - at.y;
    const float dx = frame.shot.x - at.x;
    const int sector = frame.turn == 0.0f ? sectorOf30(dx, dy) : -1;
    int directions[4];
    if (sector >= 0) {
        directions[0] = kSectorDirection[sector];
        directions[2] = kSectorDirection[(sector + 1) % 12];
        directions[3] = kSectorDirection[(sector + 11) % 12];
    } else {
        const float h = formatDegrees360(std::atan2(dy, dx) * kRadToDeg + frame.turn);
        directions[0] = static_cast<int>(directionOfDegrees(h));
        directions[2] = static_cast<int>(directionOfDegrees(h + 30.0f));
        directions[3] = static_cast<int>(directionOfDegrees(h - 30.0f));
    }
    directions[1] = frame.backDirection;
    for (int direction : directions) {
        // findGrid2DByDegrees of one step, on the board (every cell of a turning one) and free
        // or breakable.
        const Grid2D next = neighbourCell(cell, direction);
        if (!frame.turning && isInvalid(next)) continue;
        const Bubble* there = gameModel_ ? gameModel_->findBubbleFromMap(next) : nullptr;
        if (!there || there->isBreakable()) candidates.push_back(next);
    }
}

void GameManager::correctGrid2D(const Bubble* shot, const Bubble* hit, std::vector<Grid2D>& candidates) const {
    appendCandidates(snapFrame(shot), hit, candidates);
}

bool GameManager::correctGrid2D(Bubble* shot, const std::vector<Bubble*>& hits) {
    snapCandidates_.clear();
    const SnapFrame frame = snapFrame(shot);
    for (const Bubble* hit : hits) appendCandidates(frame, hit, snapCandidates_);
    if (snapCandidates_.empty()) {
        shot->updateGrid2D(Grid2D::INVALID);
        return false;
    }
    const engine::Vec2 p = frame.board ? frame.boardToWorld.inverse().apply(frame.shot) : frame.shot;
    Grid2D choice = snapCandidates_.front();
    float best = p.distance(convertToPosition(choice, false));
    for (size_t i = 1; i < snapCandidates_.size(); ++i) {
        const float d = p.distance(convertToPosition(snapCandidates_[i], false));
        if (d < best) {
            best = d;
            choice = snapCandidates_[i];
        }
    }
    shot->updateGrid2D(choice);
    return true;
}

bool GameManager::correctGrid2D(Bubble* shot, const Bubble* hit) const {
    const Grid2D cell = hit->getGrid2D();
    if (hit->getType() == Bubble::Star) {
        shot->updateGrid2D(cell);
        return true;
    }
    const engine::Node* board = boardNode();
    const float turn = board ? board->getRotation() : 0.0f;
    const float h = formatDegrees360(shot->countRadian(hit) * kRadToDeg + turn);
    const float back = formatDegrees360(shot->getMoveRadian() * kRadToDeg + 180.0f);
    // Free here means valid and empty: a breakable bubble does not count as free.
    auto tryAngle = [&](float angle) {
        const Grid2D next = findGrid2DByDegrees(cell, angle, 1);
        if (!isValidOnBoard(next) || isHaveBubble(next)) return false;
        shot->updateGrid2D(next);
        return true;
    };
    if (tryAngle(h) || tryAngle(back)) return true;
    if (h - back > 0.0f) return tryAngle(h - 30.0f) || tryAngle(h + 30.0f);
    return tryAngle(h + 30.0f) || tryAngle(h - 30.0f);
}

// --- nearest-bubble tests -------------------------------------------------------------------

Bubble* GameManager::findCollisionNearestBubble(const Bubble* shot, const std::vector<Bubble*>& list) const {
    Bubble* nearest = nullptr;
    float best = 0.0f;
    for (Bubble* bubble : list) {
        if (!shot->isCollision(bubble)) continue;
        const float d = shot->distance(bubble);
        if (!nearest || d < best) {
            nearest = bubble;
            best = d;
        }
    }
    return nearest;
}

void GameManager::checkBubbleIntersectInfo(const Bubble* shot, IntersectInfo* info) const {
    info->reset();
    if (gameModel_) {
        info->bubble = findCollisionNearestBubble(shot, gameModel_->getActiveBubbles());
        if (!info->bubble) info->bubble = findCollisionNearestBubble(shot, gameModel_->getStarBubbles());
    }
    checkCollisionWallInfo(shot, info);
}

// --- line tests -----------------------------------------------------------------------------

Bubble* GameManager::findNearestOnLine(const engine::Vec2& from, const engine::Vec2& to,
                                       engine::Vec2* projection) const {
    if (!gameModel_) return nullptr;
    const engine::Vec2 d = to - from;
    const float dd = d.dot(d);
    Bubble* chosen = nullptr;
    float best = 0.0f;
    for (Bubble* bubble : gameModel_->getActiveBubbles()) {
        const engine::Vec2 p = bubble->getWorldPosition() - from;
        const engine::Vec2 q = dd > 0.0f ? d * (p.dot(d) / dd) : engine::Vec2();
        if ((p - q).length() > Bubble::R) {
            bubble->setScale(1.0f);
            continue;
        }
        const float length = p.length();
        if (!chosen || length < best) {
            chosen = bubble;
            best = length;
            if (projection) *projection = q;
        }
    }
    return chosen;
}

engine::Vec2 GameManager::findTargetPoint(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo* info) const {
    engine::Vec2 q = kFarPoint;
    Bubble* chosen = findNearestOnLine(from, to, &q);
    if (!chosen) return kFarPoint;
    chosen->setScale(1.1f);
    const engine::Vec2 centre = chosen->getWorldPosition();
    info->hitPoint = circleFirstIntersectLine(centre, Bubble::R, from, to);
    const engine::Vec2 toHit = info->hitPoint - centre;
    info->cellPoint = findVec2ByRadian(chosen->getGrid2D(), std::atan2(toHit.y, toHit.x));
    return q;
}

engine::Vec2 GameManager::findVec2ByRadian(const Grid2D& cell, float radians) const {
    const Grid2D next = findGrid2DByRadian(cell, radians);
    if (!isSpriteLevel() && isInvalid(next)) return kFarPoint;
    return convertToPosition(next, false);
}

void GameManager::checkCollisionWallInfo(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo* info) const {
    const engine::Vec2 bottomLeft(gameRect_.minX(), gameRect_.minY());
    const engine::Vec2 topLeft(gameRect_.minX(), gameRect_.maxY());
    const engine::Vec2 topRight(gameRect_.maxX(), gameRect_.maxY());
    const engine::Vec2 bottomRight(gameRect_.maxX(), gameRect_.minY());
    struct Edge {
        engine::Vec2 a, b;
        int wall;
    };
    const Edge edges[3] = {{bottomLeft, topLeft, IntersectInfo::LeftWall},
                           {topLeft, topRight, IntersectInfo::TopEdge},
                           {bottomRight, topRight, IntersectInfo::RightWall}};
    const engine::Vec2 direction = to - from;
    for (const Edge& edge : edges) {
        if (!engine::segmentsIntersect(from, to, edge.a, edge.b)) continue;
        info->hitPoint = engine::lineIntersectionPoint(from, to, edge.a, edge.b);
        info->wall = edge.wall;
        info->radian = direction.angleTo(edge.b - edge.a);
        return;
    }
}

void GameManager::checkIntersectInfo(const engine::Vec2& from, const engine::Vec2& to, IntersectInfo* info) const {
    findTargetPoint(from, to, info);
    if (info->cellPoint == kFarPoint) checkCollisionWallInfo(from, to, info);
}

std::vector<engine::Vec2> GameManager::circleIntersectLine(const engine::Vec2& centre, float radius,
                                                           const engine::Vec2& p1, const engine::Vec2& p2) const {
    const engine::Vec2 d = p2 - p1;
    const float dd = d.dot(d);
    // A line needs two distinct points.
    if (dd == 0.0f) return {};
    const engine::Vec2 c = centre - p1;
    const float t = c.dot(d) / dd;
    const engine::Vec2 foot = p1 + d * t;
    const float h = (c - d * t).length();
    if (h > radius) return {};
    const float s = std::sqrt(radius * radius - h * h);
    const float angle = std::atan2(d.y, d.x);
    const engine::Vec2 u(std::cos(angle), std::sin(angle));
    const engine::Vec2 a = foot + u * s;
    const engine::Vec2 b = foot - u * s;
    // A tangent touches in one point only.
    if (a.fuzzyEquals(b, std::numeric_limits<float>::epsilon())) return {};
    if (p1.distance(b) < p1.distance(a)) return {b, a};
    return {a, b};
}

engine::Vec2 GameManager::circleFirstIntersectLine(const engine::Vec2& centre, float radius, const engine::Vec2& p1,
                                                   const engine::Vec2& p2) const {
    const std::vector<engine::Vec2> points = circleIntersectLine(centre, radius, p1, p2);
    return points.empty() ? kFarPoint : points.front();
}

float GameManager::pointDistanceLine(const engine::Vec2& point, const engine::Vec2& a, const engine::Vec2& b) const {
    const engine::Vec2 d = b - a;
    const float length = d.length();
    if (length == 0.0f) return point.distance(a);
    return std::fabs(d.cross(point - a)) / length;
}

engine::Vec2 GameManager::findNearestProjectPoint(const engine::Vec2& from, const engine::Vec2& to) const {
    engine::Vec2 q = kFarPoint;
    return findNearestOnLine(from, to, &q) ? q : kFarPoint;
}

Bubble* GameManager::findNearestBubbleOnline(const engine::Vec2& from, const engine::Vec2& to) const {
    Bubble* chosen = findNearestOnLine(from, to, nullptr);
    if (chosen) chosen->setScale(0.9f);
    return chosen;
}

std::vector<Bubble*> GameManager::findBubbleOnline(const engine::Vec2& from, const engine::Vec2& to) const {
    if (!gameModel_) return {};
    const engine::Vec2 d = to - from;
    for (Bubble* bubble : gameModel_->getActiveBubbles()) {
        const engine::Vec2 p = bubble->getWorldPosition() - from;
        const float off = std::fabs(std::sin(p.angleTo(d))) * p.length();
        bubble->setScale(off <= Bubble::R ? 2.0f : 1.0f);
    }
    return {};
}

std::vector<Bubble*> GameManager::findCollisionBubbles(const engine::Vec2& p) const {
    std::vector<Bubble*> near;
    if (!gameModel_) return near;
    for (Bubble* bubble : gameModel_->getActiveBubbles()) {
        if (bubble->getPosition().distance(p) <= 2.0f * Bubble::R) near.push_back(bubble);
    }
    return near;
}

}  // namespace quorvane
