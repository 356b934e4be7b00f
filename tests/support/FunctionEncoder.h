//===- support/FunctionEncoder.h - vrd::generate with a test's encode step ===//
//
// Runs vrd::generate over the unit square with one rule fixture and an
// encoder whose encode step is a test's function, so tests reach generated
// trees through the generate context as encoders do.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_FUNCTIONENCODER_H
#define VRD_TESTS_SUPPORT_FUNCTIONENCODER_H

#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vrdtest {

using EncodeStep = std::function<void(vrdx::GenerateContext&, size_t)>;

/// Runs the test's function as its encode step.
class FunctionEncoder : public vrdx::Encoder {
public:
  // The step is taken by pointer, not by value: the encoder calls whatever function the pointee
  // holds at the time of the call.
  FunctionEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks,
                  EncodeStep* encode)
      : Encoder(id, options, callbacks), mEncode(encode) {}
  // Same type as the factory announces in makeInfo; change both together.
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  // Nothing is caught here, so an exception from the test's function leaves encode as it was
  // thrown. FunctionEncoderRun passes a single shape.
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override {
    (*mEncode)(context, initialShapeIndex);
  }

private:
  // Not owned. In a FunctionEncoderRun it points at the run's mEncode, so an encoder must not be
  // used after its run is gone.
  EncodeStep* mEncode;
};

// Gives each encoder it creates the same step pointer, so one registration serves successive
// generate calls with different functions.
class FunctionEncoderFactory : public vrdx::EncoderFactory {
public:
  FunctionEncoderFactory(const wchar_t* id, EncodeStep* encode) : EncoderFactory(makeInfo(id)), mEncode(encode) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new FunctionEncoder(getID(), options, callbacks, mEncode);
  }

private:
  // Static because it runs while the base class is being initialized, before mEncode is set.
  static const vrd::EncoderInfo* makeInfo(const wchar_t* id) {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(id);
    builder.setName(L"Test encode step");
    builder.setDescription(L"Runs a test's function inside generate.");
    builder.setType(vrd::CT_GEOMETRY);
    return builder.createAndReset();
  }
  EncodeStep* mEncode;
};

/// The runtime with a FunctionEncoder under \p encoderId, a resolve map
/// naming "bin/<fixture>.srb" and the unit square as initial shape.
class FunctionEncoderRun {
public:
  template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;

  // The fixture name is widened char by char, which suits ASCII names only: "box" gives the key
  // "bin/box.srb" and reads "/data/srb/box.srb" below the test source directory.
  FunctionEncoderRun(const wchar_t* encoderId, const std::string& fixture)
      : mEncoderId(encoderId), mKey(L"bin/" + std::wstring(fixture.begin(), fixture.end()) + L".srb"),
        mBytes(readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/" + fixture + ".srb")) {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_FATAL));
    // The factory keeps the address of mEncode, which is still empty here; generate fills it. The
    // run must therefore stay where it was constructed.
    vrdx::ExtensionManager::instance().addFactory(new FunctionEncoderFactory(encoderId, &mEncode));
    Owned<vrd::ResolveMapBuilder> resolveMapBuilder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mBytes.data()), mBytes.size(), L".srb");
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A failure is
    // recorded and construction goes on.
    EXPECT_EQ(resolveMapBuilder->addEntry(mKey.c_str(), uri->wstring().c_str(), false), vrd::STATUS_OK);
    mResolveMap.reset(resolveMapBuilder->createResolveMap());
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    mAttributes.reset(attributes->createAttributeMap());
  }

  // False when vrd::init answered null. The constructor carries on in that case, so test this
  // before calling generate.
  bool started() const { return mRuntime != nullptr; }

  /// Generates the unit square from \p startRule with \p encode as the
  /// encoder's step and the given generate options; answers the generate
  /// status.
  vrd::Status generate(const wchar_t* startRule, EncodeStep encode,
                       const vrd::AttributeMap* generateOptions = nullptr) {
    // Must precede vrd::generate, whose encoders reach the function through the factory's pointer.
    // It replaces the previous call's step.
    mEncode = std::move(encode);
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    // Four corners in the plane y = 0, three doubles each, hence the count 12 below: (0,0,0),
    // (1,0,0), (1,0,1), (0,0,1).
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    EXPECT_EQ(builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1), vrd::STATUS_OK);
    EXPECT_EQ(builder->setAttributes(mKey.c_str(), startRule, 1234, L"lot", mAttributes.get(), mResolveMap.get()),
              vrd::STATUS_OK);
    Owned<const vrd::InitialShape> shape(builder->createInitialShape());
    const vrd::InitialShape* shapes[] = {shape.get()};
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
    const wchar_t* ids[] = {mEncoderId};
    // The same empty map serves as shape attributes and as encoder options.
    const vrd::AttributeMap* options[] = {mAttributes.get()};
    return vrd::generate(shapes, 1, nullptr, ids, 1, options, callbacks.get(), nullptr, nullptr, nullptr,
                         generateOptions);
  }

private:
  // Only the pointer is kept, so the text must outlive the run, as a string literal does.
  const wchar_t* mEncoderId;
  std::wstring mKey;
  std::string mBytes;
  EncodeStep mEncode;
  // Declared after mBytes and mEncode: members are destroyed in reverse order, so the runtime is
  // released while the fixture's bytes and the step still exist.
  Owned<const vrd::Object> mRuntime;
  Owned<const vrd::ResolveMap> mResolveMap;
  Owned<const vrd::AttributeMap> mAttributes;
};

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_FUNCTIONENCODER_H
