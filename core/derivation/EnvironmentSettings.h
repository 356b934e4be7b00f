//===- core/derivation/EnvironmentSettings.h - Limits of a derivation -----===//
#ifndef VRD_CORE_DERIVATION_ENVIRONMENTSETTINGS_H
#define VRD_CORE_DERIVATION_ENVIRONMENTSETTINGS_H

#include <cstdint>

/// The limits and switches one initial shape is derived under: the defaults,
/// overridden by the initial shape's "/srlenv/" attributes (see
/// EnvironmentMaps). Built once per derivation context and read-only
/// afterwards, so any number of workers read it without a lock. Values are
/// kept as given: readers apply their own rules (GC::arraySizeLimit, only 1
/// switches isGeometryCleanup on, floatCheck other than 1 and 2 is off).
struct EnvironmentSettings {
  // Nothing reads these four; hosts may pass them without a message.
  bool generateTrimPlanes = true;
  bool srlTrace = false;
  bool occlInterDebug = false;
  bool occlDisableIntra = false;
  bool occlDisableInter = false;
  bool printShapeTreeDimsDebug = false;

  double trimPlanesComputeSize = 100.0;
  /// The single-precision 0.001, not the double.
  double touchesMaxDist = static_cast<double>(0.001f);

  int32_t maxDerivationDepth = 1024;
  int32_t maxDerivationWidth = 100000;
  int32_t maxFuncCallDepth = 1024;
  int32_t floatCheck = 2;
  int32_t maxArraySize = 100000;
  int32_t isGeometryCleanup = 1;
};

#endif // VRD_CORE_DERIVATION_ENVIRONMENTSETTINGS_H
