//===- core/entrypoints/GenerateDriver.h - Encoders over initial shapes ---===//
#ifndef VRD_CORE_ENTRYPOINTS_GENERATEDRIVER_H
#define VRD_CORE_ENTRYPOINTS_GENERATEDRIVER_H

#include "vrd/Status.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vrd {
class AttributeMap;
}

namespace vrdx {
class Encoder;
class ExtensionManager;
class GenerateContextImpl;
} // namespace vrdx

namespace vrd {

/// Makes the \p encoderCount encoders of \p encoderIds with their options
/// (\p encoderOptions may be null: no options) through \p manager into
/// \p encoders, then runs init, validate and encode per initial shape, and
/// finish over the shapes of \p context, reporting failed shapes and the
/// progress to the context's callbacks (not null). \p contextName
/// ("vrd::generate") leads the messages and names the error frame.
/// Answers 0, 4 when shapes failed, or 37 when progress cancelled the run,
/// also when the host answered cancel while a derivation ran long: the
/// shape being encoded then reports nothing and no encoder runs further.
/// Exceptions of making, init, finish and the callbacks end the run and pass
/// on; the encoders made so far stay in \p encoders.
Status generateInternal(vrdx::GenerateContextImpl& context, vrdx::ExtensionManager& manager,
                        const wchar_t* const* encoderIds, size_t encoderCount,
                        const AttributeMap* const* encoderOptions,
                        std::vector<std::shared_ptr<vrdx::Encoder>>& encoders, const char* contextName);

} // namespace vrd

#endif // VRD_CORE_ENTRYPOINTS_GENERATEDRIVER_H
