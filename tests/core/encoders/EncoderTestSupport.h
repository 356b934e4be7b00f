//===- tests/core/encoders/EncoderTestSupport.h - Making core encoders ----===//
#ifndef VRD_TESTS_CORE_ENCODERS_ENCODERTESTSUPPORT_H
#define VRD_TESTS_CORE_ENCODERS_ENCODERTESTSUPPORT_H

#include "core/encoders/CoreEncoderFactory.h"
#include "core/encoders/EncoderFakes.h"
#include "core/entrypoints/RuntimeTestSupport.h"

#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/GenerateContext.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// An initial shape with a name.
class NamedInitialShape final : public TestInitialShape {
public:
  explicit NamedInitialShape(std::wstring name = L"") : mName(std::move(name)) {}
  const wchar_t* getName() const override { return mName.c_str(); }

private:
  std::wstring mName;
};

/// \p count initial shapes, a generate context over them (filling
/// \p occluderSet when not null) and the encoder that \p makeFactory's factory
/// makes with \p options and \p callbacks.
class EncoderRig {
public:
  EncoderRig(vrdx::EncoderFactory* (*makeFactory)(), const vrd::AttributeMap* options, vrd::Callbacks& callbacks,
             size_t count = 1, vrd::OcclusionSet* occluderSet = nullptr)
      : mFactory(makeFactory()) {
    for (size_t i = 0; i < count; ++i)
      mShapes.push_back(std::make_unique<NamedInitialShape>(L"lot" + std::to_wstring(i)));
    for (const auto& shape : mShapes)
      mShapePointers.push_back(shape.get());
    mContext = std::make_unique<vrdx::GenerateContext>(mShapePointers.data(), count, &callbacks, nullptr, occluderSet);
    mEncoder.reset(mFactory->create(options, &callbacks));
  }

  vrdx::Encoder& encoder() { return *mEncoder; }
  vrdx::GenerateContext& context() { return *mContext; }

  /// init, encode of initial shape 0, finish.
  void runFirstShape() {
    mEncoder->init(*mContext);
    mEncoder->encode(*mContext, 0);
    mEncoder->finish(*mContext);
  }

private:
  std::unique_ptr<vrdx::EncoderFactory> mFactory;
  std::vector<std::unique_ptr<NamedInitialShape>> mShapes;
  std::vector<const vrd::InitialShape*> mShapePointers;
  std::unique_ptr<vrdx::GenerateContext> mContext;
  std::unique_ptr<vrdx::Encoder> mEncoder;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_ENCODERS_ENCODERTESTSUPPORT_H
