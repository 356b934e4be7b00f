//===- core/massing/Envelope.h - Zoning volumes over a shape's faces ------===//
//
// envelope turns every face of the current shape into the closed volume
// the envelope kernel sweeps over it. Its parameters come per side of the
// parcel (front, right, back, left slots, told apart by the street edges
// of the initial shape or by the edge's object-space outward direction) or
// per edge through two arrays.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_ENVELOPE_H
#define VRD_CORE_MASSING_ENVELOPE_H

#include "util/envelope/Envelope.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Processor;

namespace massing {

/// Values of the rule language's Direction enumeration.
enum EnvelopeDirection : int32_t { ENVELOPE_NORMAL = 0, ENVELOPE_WORLD_UP = 1 };

/// A negative \p value becomes 0 with a warning naming \p name (or array
/// element \p index when it is not -1); NaN passes.
void clampEnvelopeHeight(Processor& processor, const wchar_t* name, double& value, int32_t index);
/// An angle above 90 becomes 90 with a warning; NaN and any lower angle pass.
void clampEnvelopeAngle(Processor& processor, const wchar_t* name, double& value, int32_t index);

/// The level list of \p heights and \p angles: levels start where a slot's
/// base height is reached (heights within 8e-4 share one), each giving that
/// slot its angle from there on; 90 below.
void buildEnvelopeLevels(const std::vector<double>& heights, const std::vector<double>& angles,
                         std::vector<util::EnvelopeHeightGroup>& levels);

/// The side-slot forms: slots front, right, back, left.
void envelopeSides(Processor& processor, double maxHeight, std::vector<double> heights, std::vector<double> angles,
                   int32_t direction);
/// The per-edge array form.
void envelopeArrays(Processor& processor, double maxHeight, std::vector<double> heights, std::vector<double> angles,
                    int32_t direction);

/// Replaces the current shape's geometry by the zoning volumes of its
/// faces; \p codes is the street code per slot, or null for per-edge
/// arrays. False, the shape unchanged, when a face's volume fails.
bool buildZoningVolume(Processor& processor, double maxHeight, const std::vector<double>& heights,
                       const std::vector<double>& angles, int32_t direction, const int32_t* codes);

/// Binds envelope in its nine forms.
void installEnvelopeRows();

} // namespace massing

#endif // VRD_CORE_MASSING_ENVELOPE_H
