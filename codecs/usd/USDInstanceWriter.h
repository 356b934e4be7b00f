//===- codecs/usd/USDInstanceWriter.h - Instance prims referring to prototypes ===//
//
// One instanceable Xform per finalized instance: its transformation moved
// back by the run's translation, one reference to its prototype and its
// reports.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDINSTANCEWRITER_H
#define VRD_CODECS_USD_USDINSTANCEWRITER_H

#include "codecs/usd/usdio/Stage.h"

#include "vrdx/EncodePreparator.h"

#include <array>
#include <string>
#include <vector>

namespace usd {

class USDEncoderState;

/// The 16 values of \p transformation in their stored order, four per row,
/// multiplied on the right by the translation by \p back; std::invalid_argument
/// unless there are exactly 16.
std::vector<double> instanceMatrix(const std::vector<double>& transformation, const std::array<double, 3>& back);

/// The instance prim \p name below \p parent (the initial shape's prim),
/// a name the run made unique.
void writeInstance(USDEncoderState& state, const usdio::Prim& parent, const std::string& name,
                   const usdio::Stage& prototypeStage, const usdio::Path& prototypePath,
                   const vrdx::EncodePreparator::FinalizedInstance& instance);

} // namespace usd

#endif // VRD_CODECS_USD_USDINSTANCEWRITER_H
