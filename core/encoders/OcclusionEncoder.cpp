//===- core/encoders/OcclusionEncoder.cpp - Shape trees to occluders ------===//
#include "core/encoders/OcclusionEncoder.h"

#include "core/encoders/CoreEncoderFactory.h"

#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Singleton.h"

namespace vrdx {

namespace {

// Collects the occluders of an initial shape's tree into the context's occluder set and keeps the
// handle under the shape's index. init sizes the handle list to the shape count, encode fills one
// entry per call, and finish has nothing to do. Without an occluder set encode returns at once,
// and a failed collection leaves the shape's handle unchanged.
class OcclusionEncoderFactory final : public CoreEncoderFactoryBase<OcclusionEncoder>,
                                      public Singleton<OcclusionEncoderFactory> {
public:
  OcclusionEncoderFactory()
      : CoreEncoderFactoryBase({vrd::CT_UNDEFINED,
                                L"com.ostrell.vrd.core.OcclusionEncoder",
                                L"Occlusion Encoder",
                                L"Encodes a shape tree into the OcclusionSet for inter-occlusion. ",
                                nullptr,
                                {}}) {}
};

} // namespace

EncoderFactory* createOcclusionEncoderFactory() {
  return new OcclusionEncoderFactory();
}

void OcclusionEncoder::init(GenerateContext& context) {
  mHandles.resize(context.getInitialShapeCount(), 0);
}

void OcclusionEncoder::encode(GenerateContext& context, size_t initialShapeIndex) {
  vrd::OcclusionSet* set = context.getOccluderSet();
  if (set == nullptr)
    return;
  try {
    const InitialShape* shape = context.getInitialShape(initialShapeIndex);
    // A missing shape or name ends up as an empty name, because a std::wstring must not be built
    // from a null pointer.
    const wchar_t* name = shape != nullptr ? shape->getName() : nullptr;
    const uint64_t handle = services().collectOccluders(context, initialShapeIndex, *set, name != nullptr ? name : L"");
    // Covers an index beyond the count seen by init: with 3 handles and index 5 the list grows to
    // 6, and entries 3 and 4 are 0.
    if (initialShapeIndex >= mHandles.size())
      mHandles.resize(initialShapeIndex + 1, 0);
    mHandles[initialShapeIndex] = handle;
  } catch (...) {
    handleError();
  }
}

void OcclusionEncoder::finish(GenerateContext& /*context*/) {}

} // namespace vrdx
