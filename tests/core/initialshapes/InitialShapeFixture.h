//===- tests/core/initialshapes/InitialShapeFixture.h - A running builder -===//
//
// A running runtime with the data backend's fakes, a recorded log, a fresh
// builder per test, and helpers that read shapes back through the extension
// view.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_INITIALSHAPES_INITIALSHAPEFIXTURE_H
#define VRD_TESTS_CORE_INITIALSHAPES_INITIALSHAPEFIXTURE_H

#include "core/databackend/BackendFakes.h"
#include "core/logging/RecordingLogHandler.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Mesh.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

// Gives each test a builder, an attribute map and a log of its own on top of one runtime that the
// whole suite shares. A test normally calls setSquare() and setAttributes(), which only hand data
// to mBuilder, then create(), and reads the result back with ext() or onlyMesh(). What the code
// logged on the way is looked up with logged() or loggedContaining(). Objects from the library are
// held in Owned, which ends them through the library's ObjectDestroyer instead of delete.
template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;
using ShapePtr = Owned<const vrd::InitialShape>;
using MapPtr = Owned<const vrd::AttributeMap>;

inline const vrdx::InitialShape& ext(const ShapePtr& shape) {
  // The cast is to a reference, so a shape without the extension interface throws std::bad_cast
  // here. The shape itself must not be null.
  return dynamic_cast<const vrdx::InitialShape&>(*shape);
}

/// The shape's only mesh; fails the test when there is not exactly one.
inline const vrdx::Mesh& onlyMesh(const ShapePtr& shape) {
  const auto& meshes = ext(shape).getGeometry()->getMeshes();
  EXPECT_EQ(meshes.size(), 1u);
  // EXPECT_EQ does not stop the test, so an empty list still gets here, and at(0) then throws
  // instead of reading past the end.
  return *meshes.at(0);
}

class InitialShapeBuilderTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sRuntime = new RunningRuntime(); }
  static void TearDownTestSuite() {
    delete sRuntime;
    sRuntime = nullptr;
  }

  InitialShapeBuilderTest() : mScopedLog(mLog, vrd::LOG_TRACE) {
    // The runtime outlives a single test, so the fakes are reset before the builder is made.
    FakeWorld::get().reset();
    mBuilder.reset(vrd::InitialShapeBuilder::create(&mCreateStatus));
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    (void)attributes->setFloat(L"height", 10.0);
    mAttributes.reset(attributes->createAttributeMap());
  }

  vrd::Status setSquare(uint32_t faces = 1) {
    static const double kCoords[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 2, 0, 0, 3, 0, 0, 3, 0, 1, 2, 0, 1};
    static const uint32_t kIndices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    static const uint32_t kCounts[] = {4, 4};
    // The arrays hold two separate unit squares, so faces may be at most 2. One face passes 12
    // coordinates, 4 indices and 1 count; two faces pass 24, 8 and 2.
    return mBuilder->setGeometry(kCoords, 3 * 4 * faces, kIndices, 4 * faces, kCounts, faces);
  }
  vrd::Status setAttributes() {
    return mBuilder->setAttributes(L"rules/a.srb", L"Default$Lot", 7, L"lot", mAttributes.get());
  }
  ShapePtr create(vrd::Status& status, bool reset = false) {
    // Starts as an error, so a create call that never writes the status cannot pass for STATUS_OK.
    status = vrd::STATUS_UNSPECIFIED_ERROR;
    return ShapePtr(reset ? mBuilder->createInitialShapeAndReset(&status) : mBuilder->createInitialShape(&status));
  }
  bool logged(const std::wstring& text) const {
    const auto texts = mLog.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  bool loggedContaining(const std::wstring& part) const {
    for (const std::wstring& text : mLog.texts())
      if (text.find(part) != std::wstring::npos)
        return true;
    return false;
  }

  static inline RunningRuntime* sRuntime = nullptr;
  // Declared before mScopedLog, which is built from it. Members are destroyed in reverse order, so
  // the scope ends while the log still exists.
  RecordingLogHandler mLog;
  ScopedLogHandler mScopedLog;
  vrd::Status mCreateStatus = vrd::STATUS_UNSPECIFIED_ERROR;
  Owned<vrd::InitialShapeBuilder> mBuilder;
  MapPtr mAttributes;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_INITIALSHAPES_INITIALSHAPEFIXTURE_H
