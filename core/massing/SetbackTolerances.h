//===- core/massing/SetbackTolerances.h - Fixed limits of the setbacks ----===//
//
// Every length, angle and grid value the setback kernel and its edge tagger
// compare against. Planar work runs on the 1/8192 grid, so the tolerances
// are a few grid steps at least. The comment of each says which side of the
// comparison counts.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_SETBACKTOLERANCES_H
#define VRD_CORE_MASSING_SETBACKTOLERANCES_H

namespace massing {

/// Directions of length at most this (1e-25) become (0, 1); shots and
/// crossings whose |cross| or |dot| is below it (strictly) are parallel.
constexpr double kSetbackDegenerate = 1e-25;

/// An edge is set back when its distance is at least this; lengths, edge
/// and ray parameters are compared with this slack.
constexpr double kSetbackMinDistance = 0.0008;
/// A point lies on a ring edge or back segment when its squared distance is
/// below this (strictly): 0.0008².
constexpr double kSetbackOnLineSquared = 6.4e-7;

/// Directions run along each other when their dot product exceeds this
/// (strictly): cos(0.01 radians).
constexpr double kSetbackParallelCos = 0.9999500004166653;

/// Walk classes: an angle up to and including 165 degrees is class 0, up to
/// and including 225 degrees class 1, above class 2 (a reflex corner).
constexpr double kSetbackClass0MaxAngle = 2.8797932657906435;
constexpr double kSetbackClass1MaxAngle = 3.9269908169872414;
/// A class-0 angle below this (strictly), 0.001 degrees, runs straight back
/// along the base edge.
constexpr double kSetbackStraightBackAngle = 1.7453292519943296e-05;
/// An angle above this (strictly), 2 pi less 0.001 degrees, counts as 0.
constexpr double kSetbackFullTurnAngle = 6.283167853887067;
/// A bisector within this (strictly) of the perpendicular, 0.2 degrees,
/// marks a straight corner.
constexpr double kSetbackStraightCornerAngle = 0.003490658503988659;
/// 90 degrees: the mitre exception keeps class 0 up to and including it.
constexpr double kSetbackRightAngle = 1.5707963267948966;

/// Strip corners and outline points protect the nearest vertex of a result
/// mesh closer than this squared distance (strictly) from clean-up.
constexpr double kSetbackProtectSquared = 1.024e-5;
/// The perturbation of the polygon booleans, in grid steps: rint(0.001 · 8192).
constexpr int kSetbackPerturbation = 8;

/// The clean-up of result meshes: faces joined along edges within
/// 0.0008 and 179.75 degrees, corners under 0.26 degrees removed, then
/// edges shorter than 0.0008 and corners within 0.2 degrees (single
/// precision) of straight.
constexpr double kSetbackJoinLength = 0.0008;
constexpr double kSetbackJoinAngle = 3.1372293304598076;
constexpr double kSetbackDegenerateCornerDegrees = 0.26;
constexpr double kSetbackShortEdge = 0.0008;
constexpr double kSetbackCollinearDegrees = static_cast<double>(0.2f);

/// Hole prisms reach from -3 to +3 along the face normal; the cut reaches
/// from -30 to 30 with a plane tolerance of 0.0008.
constexpr double kSetbackPrismBottom = -3.0;
constexpr double kSetbackPrismTop = 3.0;
constexpr double kSetbackCutStart = -30.0;
constexpr double kSetbackCutEnd = 30.0;
constexpr double kSetbackCutTolerance = 0.0008;

/// The gap that setback absorbs between selected edges: a run of unselected
/// edges whose summed length is at most this joins the selection.
constexpr double kSetbackGapLength = static_cast<double>(0.02f);

/// The AutoTag values of the family: "setback" and its four edge tags.
constexpr int kAutoTagSetback = 14;
constexpr int kAutoTagSetbackFront = 15;
constexpr int kAutoTagSetbackSide = 16;
constexpr int kAutoTagSetbackBack = 17;
constexpr int kAutoTagSetbackRemainder = 18;

} // namespace massing

#endif // VRD_CORE_MASSING_SETBACKTOLERANCES_H
