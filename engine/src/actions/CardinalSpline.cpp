/*
 * Moves a node along a curve that passes through a list of points, where the tension sets how
 * tightly it bends. begin() notes the start position, then apply() takes the place on the path
 * from pathAt(), passes it through _stacked and reports back the position the node ended up with.
 * The By variant shares all of this and only adds the start position to the path.
 */
#include <algorithm>
#include <cmath>

#include "actions/Create.h"
#include "eng/Actions.h"
#include "eng/Node.h"

namespace eng {

Vec2 CardinalSplineTo::pointAt(const std::vector<Vec2>& points, float tension, float t) {
    const int n = int(points.size());
    if (n == 0) return Vec2::ZERO;
    if (n == 1) return points[0];
    // Stretch i runs from point i to point i + 1 and takes 1 / (n − 1) of the progress.
    float along = t * float(n - 1);
    // With 4 points, t = 0.5 gives along = 1.5, so i = 1 and u = 0.5. The clamp keeps t = 1 on the
    // last stretch with u = 1, and lets progress outside 0 to 1 run on along the first or last
    // stretch.
    int i = std::clamp(int(std::floor(along)), 0, n - 2);
    float u = along - float(i);
    // At either end of the list the missing neighbour is replaced by the end point itself.
    const Vec2& p0 = points[size_t(std::max(i - 1, 0))];
    const Vec2& p1 = points[size_t(i)];
    const Vec2& p2 = points[size_t(i + 1)];
    const Vec2& p3 = points[size_t(std::min(i + 2, n - 1))];
    // Hermite curve from p1 to p2 whose tangents are s·(p2 − p0) and s·(p3 − p1).
    float s = (1.0f - tension) * 0.5f;
    float u2 = u * u, u3 = u2 * u;
    // The four weights add up to 1. At u = 0 only b1 is left and at u = 1 only b2, so the curve
    // hits every point; tension 1 makes s = 0 and the stretches straight.
    float b0 = s * (-u3 + 2.0f * u2 - u);
    float b1 = s * (-u3 + u2) + (2.0f * u3 - 3.0f * u2 + 1.0f);
    float b2 = s * (u3 - 2.0f * u2 + u) + (-2.0f * u3 + 3.0f * u2);
    float b3 = s * (u3 - u2);
    return p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
}

CardinalSplineTo* CardinalSplineTo::create(float duration, const std::vector<Vec2>& points, float tension) {
    auto* a = new CardinalSplineTo();
    return detail::finishCreate(a, a->initWithPoints(duration, points, tension));
}

bool CardinalSplineTo::initWithPoints(float duration, const std::vector<Vec2>& points, float tension) {
    if (!std::isfinite(tension) || !initWithDuration(duration)) return false;
    for (const Vec2& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    _points = points;
    _tension = tension;
    return true;
}

void CardinalSplineTo::begin() { _stacked.begin(_target->getPosition()); }

Vec2 CardinalSplineTo::pathAt(float t) const { return pointAt(_points, _tension, t); }

void CardinalSplineTo::apply(float t) {
    // For an empty list pointAt() returns zero, which would send the node to the origin.
    if (_points.empty()) return;
    _target->setPosition(_stacked.over(pathAt(t), _target->getPosition()));
    _stacked.wrote(_target->getPosition());
}

CardinalSplineTo* CardinalSplineTo::clone() const { return create(_duration, _points, _tension); }

CardinalSplineTo* CardinalSplineTo::reverse() const {
    return create(_duration, std::vector<Vec2>(_points.rbegin(), _points.rend()), _tension);
}

CardinalSplineBy* CardinalSplineBy::create(float duration, const std::vector<Vec2>& points, float tension) {
    auto* a = new CardinalSplineBy();
    return detail::finishCreate(a, a->initWithPoints(duration, points, tension));
}

void CardinalSplineBy::begin() {
    CardinalSplineTo::begin();
    _origin = _target->getPosition();
}

Vec2 CardinalSplineBy::pathAt(float t) const { return _origin + pointAt(_points, _tension, t); }

CardinalSplineBy* CardinalSplineBy::clone() const { return create(_duration, _points, _tension); }

CardinalSplineBy* CardinalSplineBy::reverse() const {
    // Starting where this path ends, visit its points backwards.
    std::vector<Vec2> back;
    if (!_points.empty()) {
        const Vec2 end = _points.back();
        // Points (0,0), (10,0), (10,5) become (0,0), (0,-5), (-10,-5), again relative to the
        // start.
        for (auto it = _points.rbegin(); it != _points.rend(); ++it) back.push_back(*it - end);
    }
    return create(_duration, back, _tension);
}

}  // namespace eng
