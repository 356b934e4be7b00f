//===- util/envelope/EnvelopeTolerances.h - Fixed tolerances of the sweep -===//
//
// Absolute values, never scaled by the footprint's size.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_ENVELOPE_ENVELOPETOLERANCES_H
#define UTIL_ENVELOPE_ENVELOPETOLERANCES_H

#include <array>
#include <cstddef>

namespace util::envelope {

/// Welding, on-plane tests and equal heights (strict: closer than).
constexpr double kWeld = 8e-4;
/// Short top edges and near-touching section vertices (strict: below).
constexpr double kSideFaceRepair = 0.0064;
/// The first weld of the clean-up; it doubles on every open result.
constexpr double kFirstCleanupWeld = 4e-4;
/// How many open results the clean-up tries before it gives up welding.
constexpr int kCleanupWeldTries = 6;
/// Faces below this area are dropped after welds.
constexpr double kSmallFaceArea = 1e-6;
/// A slot angle this close to 90 degrees counts as vertical.
constexpr double kVerticalAngle = 1e-8;
/// How far one level rises along the slope at most.
constexpr double kStepLength = 20.0;
/// The trimming's thresholds on |n_a . n_b|, tried in order.
constexpr std::array<double, 4> kBicutThresholds = {0.999, 0.996, 0.984, 0.965};
/// The smallest polygon angle a side plane keeps, in degrees.
constexpr double kMinPolygonAngle = 1.0;
/// The collinear-vertex tolerance of an envelope that stays open, degrees.
constexpr double kCollinearDegrees = 2.0;
/// The float maximum widened: "no height yet".
constexpr double kNoHeight = 3.4028234663852886e38;
/// The ridge search's answer for fewer than three side faces.
constexpr double kNoRidgeHit = 100000.0;
/// The height of the vertical separating quad between parallel side planes.
constexpr double kBicutQuadHeight = 5.0;
/// The sweep gives up after this many levels or entries.
constexpr size_t kMaxLevels = 10000;
constexpr size_t kMaxEntries = 100000;

} // namespace util::envelope

#endif // UTIL_ENVELOPE_ENVELOPETOLERANCES_H
