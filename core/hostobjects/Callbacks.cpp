//===- core/hostobjects/Callbacks.cpp - vrd::Callbacks defaults -----------===//
#include "vrd/Callbacks.h"

#include <cmath>

namespace vrd {

// Equatorial circumference of the WGS 84 ellipsoid in metres.
static constexpr double kEquatorialCircumference = 40075016.68557849;

Callbacks::~Callbacks() = default;

double Callbacks::srlGetCoord(size_t /*isIndex*/, CoordSelector selector, double x, double y, double z, Status* stat) {
  if (stat != nullptr)
    *stat = STATUS_OK;
  // std::fmod keeps the sign of the dividend.
  switch (selector) {
  case COORD_PROJECTED_X: return x;
  case COORD_PROJECTED_Y: return -z;
  case COORD_LATITUDE: return std::fmod(-z * 360.0 / kEquatorialCircumference, 90.0);
  case COORD_LONGITUDE: return std::fmod(x * 360.0 / kEquatorialCircumference, 180.0);
  case COORD_ELEVATION: return y;
  case COORD_RESERVED_5:
  case COORD_RESERVED_6:
  case COORD_RESERVED_7: return 0.0;
  }
  if (stat != nullptr)
    *stat = STATUS_UNSPECIFIED_ERROR;
  return 0.0;
}

Callbacks::Continuation Callbacks::progress(float /*percentageCompleted*/) {
  return CONTINUE;
}

} // namespace vrd
