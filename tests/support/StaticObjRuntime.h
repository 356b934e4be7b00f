//===- support/StaticObjRuntime.h - The static core with the OBJ encoder --===//
//
// Test executables that link the static core have no plug-in folder to
// load: they start the runtime without one and register the codecs
// plug-in's OBJ and MTL factories, linked in, as the plug-in would.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_STATICOBJRUNTIME_H
#define VRD_TESTS_SUPPORT_STATICOBJRUNTIME_H

#include "codecs/registration/FactoryRows.h"

#include "vrd/Init.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/VRDUtils.h"

void bindOBJCodecs(codecs::FactoryRows& rows);

namespace objtest {

/// vrd::init without plug-ins, then the OBJ factories; \p status is the
/// init's.
inline vrdx::VRDUtils::ObjectPtr<const vrd::Object> initStaticCoreWithObj(vrd::Status& status) {
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  vrdx::VRDUtils::ObjectPtr<const vrd::Object> runtime(vrd::init(nullptr, 0, vrd::LOG_WARNING, &status));
  if (status != vrd::STATUS_OK)
    return runtime;
  codecs::FactoryRows rows;
  bindOBJCodecs(rows);
  for (const codecs::FactoryRows::Binding& binding : rows.sorted())
    if (binding.factory != nullptr)
      vrd::getExtensionManager()->addFactory(binding.factory());
  return runtime;
}

} // namespace objtest

#endif // VRD_TESTS_SUPPORT_STATICOBJRUNTIME_H
