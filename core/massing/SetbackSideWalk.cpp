//===- core/massing/SetbackSideWalk.cpp - One side of a setback strip -----===//
#include "core/massing/SetbackSideWalk.h"

#include "core/massing/Planar2d.h"
#include "core/massing/SetbackTolerances.h"

#include "util/math/UnitVectorAngle2d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace massing {

namespace {

using util::Vector2;

constexpr double kHalfTurn = 3.141592653589793;
constexpr double kFullTurn = 6.283185307179586;

Vector2<double> turned(const Vector2<double>& v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The second modulo handles negative indices: -1 with n = 4 gives 3, and -4 gives 0.
uint32_t cyclic(int64_t i, size_t n) {
  const auto m = static_cast<int64_t>(n);
  return static_cast<uint32_t>(((i % m) + m) % m);
}

} // namespace

SetbackSideWalk::SetbackSideWalk(const std::vector<Vector2<double>>& outline, uint32_t base, double distance,
                                 bool forward)
    : mOutline(outline), mN(outline.size()), mBase(base), mX(distance), mForward(forward) {
  mU = unitOrUp(outline[(base + 1) % mN] - outline[base]);
  // The normal points left of the base edge, and the strip's far line is where dot(mNormal, p) =
  // mF + mX. A base from (0,0) to (4,0) with distance 1 gives the line y = 1.
  mNormal = {-mU.y, mU.x};
  mF = dot2d(mNormal, outline[base]);
  // Both directions cover the n - 1 edges other than the base. With n = 4 and base 0, forward
  // steps run 1-2, 2-3, 3-0 and backward steps 0-3, 3-2, 2-1.
  mH = forward ? mN : mN - 1;
  mStart = forward ? 1 : 0;
}

const Vector2<double>& SetbackSideWalk::stepStart(size_t g) const {
  return mForward ? mOutline[(mBase + g) % mN]
                  : mOutline[cyclic(static_cast<int64_t>(mBase) - static_cast<int64_t>(g), mN)];
}

const Vector2<double>& SetbackSideWalk::stepEnd(size_t g) const {
  return mForward ? mOutline[(mBase + g + 1) % mN]
                  : mOutline[cyclic(static_cast<int64_t>(mBase) - static_cast<int64_t>(g) - 1, mN)];
}

void SetbackSideWalk::classify(const std::vector<int64_t>* groupOf) {
  mAngle.assign(mH, 0.0);
  mClass.assign(mH, 0);
  // Points from the shared corner back along the base edge, so the first step's angle is the one
  // between the two edges.
  const Vector2<double> reference = mForward ? Vector2<double>(-mU.x, -mU.y) : mU;
  for (size_t g = mStart; g < mH; ++g) {
    double length = 0.0;
    const Vector2<double> t = unitOrUp(stepEnd(g) - stepStart(g), &length);
    double w = util::unitVectorAngle2d(t, reference);
    // A step descending towards the base line counts as more than a half turn: 90 degrees becomes
    // 270.
    if (dot2d(mNormal, stepStart(g)) > dot2d(mNormal, stepEnd(g)) && w < kHalfTurn)
      w = kFullTurn - w;
    if (w > kSetbackFullTurnAngle)
      w = 0.0;
    mAngle[g] = w;
    int c = w <= kSetbackClass0MaxAngle ? 0 : (w <= kSetbackClass1MaxAngle ? 1 : 2);
    if (g == mStart && groupOf != nullptr) {
      const uint32_t neighbour = mForward ? (mBase + 1) % mN : cyclic(static_cast<int64_t>(mBase) - 1, mN);
      const int64_t own = (*groupOf)[mBase];
      // Two edges of one group share the corner, so even a class 2 angle becomes class 1 and is
      // split by the bisector.
      if (own >= 0 && own == (*groupOf)[neighbour]) {
        if (w > kSetbackClass0MaxAngle) {
          c = 1;
        } else if (w <= kSetbackRightAngle) {
          c = 0;
        } else {
          // The bisector meets the offset line on the step edge when the
          // edge is longer than x cot(w / 2).
          const double hyp = mX / std::cos(kHalfTurn / 2.0 - w / 2.0);
          // At 120 degrees and distance 1, hyp is 1.155 and the right side 0.333, so edges longer
          // than about 0.577 get class 1.
          c = length * length > hyp * hyp - mX * mX ? 1 : 0;
        }
      }
    }
    mClass[g] = c;
  }
}

// Collects the side's points from the base corner towards the offset line, following steps or
// shooting rays according to class.
void SetbackSideWalk::walk(const StripDistance& distanceOf) {
  mPoints.clear();
  mStraightCorner = false;
  mPoints.push_back(stepStart(mStart));
  size_t g = mStart;
  // Keeps the look-ahead to g + 1 in range.
  while (g + 1 < mH) {
    const double w = mAngle[g];
    const int c = mClass[g];
    size_t next = 0;
    if (c == 1) {
      // Bisects the angle between the base line and the step's line.
      const Vector2<double> d = turned(mU, mForward ? kHalfTurn - w / 2.0 : w / 2.0);
      const bool hit = shoot(mPoints.back(), d, g + 1, next);
      if (!hit) {
        if (!mForward && g == mStart && std::fabs(w / 2.0 - kHalfTurn / 2.0) < kSetbackStraightCornerAngle) {
          const double previous = distanceOf(cyclic(static_cast<int64_t>(mBase) - 1, mN));
          if (previous >= 0.0 && std::fabs(previous - mX) <= kSetbackMinDistance)
            mStraightCorner = true;
        }
        return;
      }
      // The hit step lies beyond g, so the walk advances and ends.
      g = next;
      continue;
    }
    if (c == 2 && g == mStart) {
      const uint32_t neighbour = mForward ? (mBase + 1) % mN : cyclic(static_cast<int64_t>(mBase) - 1, mN);
      double t2 = 0.0;
      const double neighbourDistance = distanceOf(neighbour);
      if (distanceOf(mBase) >= 0.0 && neighbourDistance >= 0.0)
        t2 = neighbourDistance;
      const Vector2<double> d = unitOrUp(stepStart(g) - stepEnd(g));
      if (t2 < kSetbackMinDistance) {
        if (!shoot(mPoints.back(), d, g + 2, next))
          return;
        g = next;
        continue;
      }
      // The corner piece reaches the neighbour's offset line. At 270 degrees, corner (4,0),
      // distance 1 and neighbour distance 2, forward adds (6,0) and (6,1).
      const double s = std::sin(kFullTurn - w);
      const Vector2<double> along = mForward ? mU : Vector2<double>(-mU.x, -mU.y);
      const Vector2<double> p = stepStart(g) + along * (t2 / s);
      mPoints.push_back(p);
      mPoints.push_back(p + d * (mX / s));
      return;
    }
    if (c == 2 || w < kSetbackStraightBackAngle) {
      mPoints.push_back(stepEnd(g));
      ++g;
      continue;
    }
    const Vector2<double>& start = stepStart(g);
    const Vector2<double>& end = stepEnd(g);
    const double nEnd = dot2d(mNormal, end);
    if (nEnd > mF + mX) {
      const double nStart = dot2d(mNormal, start);
      // Cuts the step at the offset line: heights 0 and 4 with the line at 1 give t = 0.25.
      const double t = (mF + mX - nStart) / (nEnd - nStart);
      mPoints.push_back(start + (end - start) * t);
      return;
    }
    if (mClass[g + 1] == 2) {
      bool hit = false;
      // Up to a half turn apart, end is kept and the ray extends the next step backwards from it;
      // beyond that, end is dropped and the ray continues along this step.
      if (mAngle[g + 1] - w <= kHalfTurn) {
        mPoints.push_back(end);
        hit = shoot(end, unitOrUp(stepStart(g + 1) - stepEnd(g + 1)), g + 2, next);
      } else {
        hit = shoot(mPoints.back(), unitOrUp(end - start), g + 2, next);
      }
      if (!hit)
        return;
      g = next;
      continue;
    }
    mPoints.push_back(end);
    ++g;
  }
}

// Adds one point, either on a later step (true) or on the offset line (false, ending the side). q
// may refer into mPoints, so it must not be read after the push_back.
bool SetbackSideWalk::shoot(const Vector2<double>& q, const Vector2<double>& d, size_t first, size_t& hitStep) {
  const double dn = dot2d(d, mNormal);
  if (std::fabs(dn) < kSetbackDegenerate)
    throw std::runtime_error("Setback failed, parallel lines!");
  // Ray length to the offset line: from height 0.5 to 2 at dn 0.5 it is 3.
  const double e = (mX - (dot2d(mNormal, q) - mF)) / dn;
  bool found = false;
  double best = 0.0;
  size_t bestStep = 0;
  for (size_t k = first; k < mH; ++k) {
    const Vector2<double>& s = stepStart(k);
    double length = 0.0;
    const Vector2<double> t = unitOrUp(stepEnd(k) - s, &length);
    const double denominator = cross2d(d, t);
    if (std::fabs(denominator) < kSetbackDegenerate)
      continue;
    const Vector2<double> qs = s - q;
    const double rayParameter = cross2d(qs, t) / denominator;
    const double edgeParameter = cross2d(qs, d) / denominator;
    // The slack at both ends keeps a ray through a shared corner from slipping between two steps.
    if (!(edgeParameter > -kSetbackMinDistance && edgeParameter < length + kSetbackMinDistance))
      continue;
    if (!(rayParameter > -kSetbackMinDistance))
      continue;
    const double clamped = std::max(rayParameter, 0.0);
    if (!found || clamped < best) {
      found = true;
      best = clamped;
      bestStep = k;
    }
  }
  if (found && best < e + kSetbackMinDistance) {
    // The slack admits hits just past the offset line; min keeps the point from overshooting it.
    mPoints.push_back(q + d * std::min(e, best));
    hitStep = bestStep;
    return true;
  }
  mPoints.push_back(q + d * e);
  return false;
}

} // namespace massing
