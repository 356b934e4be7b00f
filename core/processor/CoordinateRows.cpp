//===- core/processor/CoordinateRows.cpp - Builtin rows of coordinates ----===//
//
// convert, translate, rotate, scope$elevation and getGeoCoord over the
// processor's frame services (Coordinates.cpp).
//
//===----------------------------------------------------------------------===//
#include "core/processor/KernelRows.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/values/Array.h"

#include "vrd/Callbacks.h"
#include "vrdx/StatusException.h"

#include <stdexcept>

namespace {

using Args = BuiltinArguments;

enum TypeSelector : int32_t { ORIENTATION = 0, POSITION = 1 };

void convert(Processor& p, int32_t from, int32_t to, int32_t type, const double in[3], double out[3]) {
  // Only POSITION takes the path on which the world origin's offset enters; every other value is
  // converted as Euler angles, which ignore that offset.
  if (type == POSITION)
    p.convertPosition(from, to, in, out);
  else
    p.convertOrientation(from, to, in, out);
}

double convertComponent(Processor& p, const Args& a) {
  const double in[3] = {a.f(4), a.f(5), a.f(6)};
  // The zeros are the answer for an unknown coordinate system, because the processor then returns
  // without writing to out.
  double out[3] = {0.0, 0.0, 0.0};
  convert(p, a.i(1), a.i(2), a.i(3), in, out);
  const int32_t component = a.i(0);
  // The selector is checked after the conversion, so a component outside 0 to 2 answers 0 although
  // the shape access has already gone to the recorder, if there is one.
  return component >= 0 && component < 3 ? out[component] : 0.0;
}

GC::FloatArrayPtr convertTriple(Processor& p, const Args& a) {
  const GC::FloatArray& values = *a.as<GC::FloatArray>(3);
  const std::vector<double>& elements = values.elements();
  const size_t n = elements.size();
  if (n < 3)
    p.reportWarning(L"Array has size " + std::to_wstring(n) + L"<3. Using 0 for missing values.");
  else if (n > 3)
    p.reportWarning(L"Array has size " + std::to_wstring(n) + L">3. Ignoring values.");
  // Missing elements stay 0 and surplus ones are dropped: {5, 7} converts as (5, 7, 0) and {1, 2,
  // 3, 4} as (1, 2, 3).
  double in[3] = {0.0, 0.0, 0.0};
  for (size_t k = 0; k < 3 && k < n; ++k)
    in[k] = elements[k];
  auto out = std::make_shared<std::vector<double>>(3, 0.0);
  convert(p, a.i(0), a.i(1), a.i(2), in, out->data());
  return GC::makeArray(std::move(out), 1);
}

double scopeElevation(Processor& p) {
  const double origin[3] = {0.0, 0.0, 0.0};
  double world[3] = {0.0, 0.0, 0.0};
  p.scopeToWorld(origin, world);
  // The elevation is the world y of the scope's origin, not of its centre.
  return world[1];
}

double geoCoord(Processor& p, int32_t selector) {
  const double origin[3] = {0.0, 0.0, 0.0};
  double world[3] = {0.0, 0.0, 0.0};
  // Runs before the checks below, so the shape access is recorded even when the selector or the
  // callbacks then cause a throw.
  p.scopeToWorld(origin, world);
  // Must precede the cast to the host's enum, so that only 0 to 3 reach the callback.
  if (selector < 0 || selector > 3)
    throw std::runtime_error("illegal GC::GeoCoordSelector");
  DerivationContext& context = *p.mDerivationContext;
  if (context.mCallbacks == nullptr)
    throw std::runtime_error("getGeoCoord: the derivation has no host callbacks");
  // Starts as OK so that a host that leaves the status alone counts as successful; any other
  // status discards the value and becomes an exception.
  vrd::Status status = vrd::STATUS_OK;
  const double value =
      context.mCallbacks->srlGetCoord(context.mInitialShapeIndex, static_cast<vrd::Callbacks::CoordSelector>(selector),
                                      world[0], world[1], world[2], &status);
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
  return value;
}

const KernelRow kCoordinateRows[] = {
    VRD_ROW("convert", "CoordSelector,CoordSystem,CoordSystem,TypeSelector,float,float,float",
            r.mFloat = convertComponent(p, a)),
    VRD_ROW("convert", "CoordSystem,CoordSystem,TypeSelector,FloatArray", r.mObject = convertTriple(p, a)),
    VRD_ROW("translate", "Mode,CoordSystem,float,float,float",
            p.translateInSystem(a.i(0), a.i(1), a.f(2), a.f(3), a.f(4))),
    VRD_ROW("rotate", "Mode,CoordSystem,float,float,float", p.rotateInSystem(a.i(0), a.i(1), a.f(2), a.f(3), a.f(4))),
    VRD_ROW("scope$elevation", "", r.mFloat = scopeElevation(p)),
    VRD_ROW("getGeoCoord", "GeoCoordSelector", r.mFloat = geoCoord(p, a.i(0))),
};

} // namespace

void installCoordinateRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  installRowTable(rows, kCoordinateRows);
}
