//===- codecs/usd/USDInstanceWriter.cpp - Instance prims referring to prototypes ===//
#include "codecs/usd/USDInstanceWriter.h"

#include "codecs/usd/USDEncoderState.h"
#include "codecs/usd/USDPrimDefinition.h"
#include "codecs/usd/USDValueWriters.h"
#include "codecs/usd/usdio/GeomAuthoring.h"

#include "vrdx/Reports.h"

#include <stdexcept>

namespace usd {

// Writes each instance as an Xform prim that references its prototype, placed by a matrix that
// instanceMatrix derives from the instance's transformation and the state's translation back.
// Vectors are rows, so the translation sits in the last row: with a last row of (5, 0, 0, 1) and a
// back of (10, 0, 2), it becomes (15, 0, 2, 1). Rows whose fourth value is 0 keep their values.
std::vector<double> instanceMatrix(const std::vector<double>& transformation, const std::array<double, 3>& back) {
  if (transformation.size() != 16)
    throw std::invalid_argument(setValueFailure("xform"));
  std::vector<double> m = transformation;
  // Right-multiplying by a translation in the last row adds the row's w times the translation.
  for (size_t row = 0; row < 4; ++row)
    for (size_t column = 0; column < 3; ++column)
      m[4 * row + column] += transformation[4 * row + 3] * back[column];
  return m;
}

void writeInstance(USDEncoderState& state, const usdio::Prim& parent, const std::string& name,
                   const usdio::Stage& prototypeStage, const usdio::Path& prototypePath,
                   const vrdx::EncodePreparator::FinalizedInstance& instance) {
  const usdio::Prim prim = defineChild(parent, name, "Xform", true);
  const std::vector<double> matrix = instanceMatrix(instance.getTransformation(), state.translationBack());
  authored("xform", [&] { usdio::makeMatrixXform(prim, matrix); });
  prim.addReference(
      usdio::Reference{state.prototypeReferencePath(prototypeStage), prototypePath, usdio::LayerOffset{}});
  // Lets USD share one composed prototype among instances with the same reference; the matrix
  // stays per instance because it is on this prim, not below it.
  prim.spec().instanceable = true;
  const std::shared_ptr<vrdx::Reports>& reports = instance.getReports();
  // Null reports, or ones with all three maps empty, write nothing.
  if (reports && (!reports->mBools.empty() || !reports->mFloats.empty() || !reports->mStrings.empty()))
    writeReports(prim, *reports);
}

} // namespace usd
