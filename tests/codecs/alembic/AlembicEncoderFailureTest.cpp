//===- codecs/alembic/AlembicEncoderFailureTest.cpp - Refusals inside a shape ===//
//
// The Alembic encoder of this executable, registered by hand with a core
// started without plug-in folders, so that its test hook is reachable
// from a generate call.
//
//===----------------------------------------------------------------------===//
#include "codecs/alembic/AlembicEncoderContext.h"
#include "codecs/alembic/AlembicPlugin.h"
#include "codecs/alembic/abcio/Exception.h"

#include "AbcValues.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "core/logging/RecordingLogHandler.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/Log.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
const wchar_t* const ALEMBIC = L"com.ostrell.vrd.codecs.AlembicEncoder";
template <typename T> using Ptr = vrdx::VRDUtils::ObjectPtr<T>;

// Fixture that runs one footprint through the encoder of this executable. A test sets the write
// hook, calls generate() and then reads both the returned tree and the error records in mLog, so
// what was written and what was reported can be checked from one call.
class AlembicEncoderFailures : public vrdtest::InitializedRuntimeTest {
protected:
  void SetUp() override {
    vrdtest::InitializedRuntimeTest::SetUp();
    registerExtensionFactories(&vrdx::ExtensionManager::instance());
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  // The write hook is set through a static function and would outlive the test, so it is cleared
  // first. The handler is then unregistered while mLog still exists, because the core was given
  // its address.
  void TearDown() override {
    alembic::AlembicEncoderContext::setWriteHook(nullptr);
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog));
    vrdtest::InitializedRuntimeTest::TearDown();
  }

  /// Generates one initial shape over \p vertices and \p counts (indices
  /// 0, 1, 2, ...) without a rule; the archive's top object.
  json generate(const std::vector<double>& vertices, const std::vector<uint32_t>& counts) {
    // Corners are numbered straight through and no vertex is shared between faces. Counts of {4}
    // give indices 0, 1, 2, 3, so vertices must hold three doubles for each corner of every face.
    std::vector<uint32_t> indices;
    uint32_t n = 0;
    for (uint32_t c : counts)
      for (uint32_t k = 0; k < c; ++k)
        indices.push_back(n++);
    Ptr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(),
                                                   counts.data(), counts.size(), nullptr, 0));
    Ptr<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    Ptr<const vrd::AttributeMap> map(attributes->createAttributeMap());
    EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"bin/none.srb", L"Default$Lot", 0, L"lot", map.get(), nullptr));
    Ptr<const vrd::InitialShape> shape(builder->createInitialShape());
    Ptr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(ALEMBIC));
    // The call hands back a raw pointer. The Ptr below takes it over, so the options are released
    // when this function returns.
    const vrd::AttributeMap* validated = nullptr;
    EXPECT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(map.get(), &validated));
    Ptr<const vrd::AttributeMap> options(validated);
    Ptr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    const vrd::InitialShape* shapes[] = {shape.get()};
    const wchar_t* ids[] = {ALEMBIC};
    const vrd::AttributeMap* optionMaps[] = {options.get()};
    // The status is stored and not asserted here, because a refusal inside a shape must still
    // leave an archive for the caller to read.
    mStatus = vrd::generate(shapes, 1, nullptr, ids, 1, optionMaps, callbacks.get(), nullptr,
                            static_cast<const vrd::OcclusionSet*>(nullptr));
    size_t size = 0;
    // The archive is expected as the first block. Its bytes are copied into a string for the
    // walker while callbacks is still alive, and the tree is returned by value.
    const uint8_t* bytes = callbacks->getBlock(0, &size);
    return vrdtest::walkArchive(std::string(reinterpret_cast<const char*>(bytes), size))["top"];
  }

  // Keeps the order of logging and matches the level exactly, which lets the test treat the first
  // error as the encoder's own line.
  std::vector<std::wstring> textsAt(vrd::LogLevel level) const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level == level)
        texts.push_back(record.text);
    return texts;
  }

  vrdtest::RecordingLogHandler mLog;
  vrd::Status mStatus = vrd::STATUS_OK;
};

// Follows root, cell and shape by name. The test's footprint spans 0 to 1 in x and z and so falls
// into c_0_0. The result refers into top, which must outlive it.
const json& lotOf(const json& top) {
  return vrdtest::childObject(vrdtest::childObject(vrdtest::childObject(top, "PlenwickRoot"), "c_0_0"), "lot");
}

// Test an archive refusal inside an initial shape: the error line with the
// library's text, the encode failure reported for the shape with that text,
// and what was written before it kept in a whole archive.
TEST_F(AlembicEncoderFailures, ARefusalFailsTheShapeAndKeepsWhatWasWritten) {
  VRD_REQUIRE_PYTHON();
  // The exception has the archive library's own type, and its text is what both error messages are
  // searched for below.
  alembic::AlembicEncoderContext::setWriteHook([] { throw abcio::Exception("abcio: refused on purpose"); });
  const json top = generate({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0}, {4});
  const auto errors = textsAt(vrd::LOG_ERROR);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], L"got alembic exception: abcio: refused on purpose");
  bool reported = false;
  // The first error is the encoder's line, so only a different text that also contains the
  // library's message counts as the report for the shape.
  for (const std::wstring& e : errors)
    reported = reported || (e != errors[0] && e.find(L"abcio: refused on purpose") != std::wstring::npos);
  EXPECT_TRUE(reported) << "the shape's failure carries the text";

  const json& lot = lotOf(top);
  // These checks fix where the refusal strikes: the shape's attributes, its group and the mesh
  // with one face of four corners are already written, while the material below the mesh is not.
  EXPECT_TRUE(vrdtest::hasProperty(lot["properties"], "pkRuleAttributes"));
  ASSERT_EQ(lot["children"].size(), 1u);
  const json& group = lot["children"][0];
  ASSERT_EQ(group["children"].size(), 1u);
  const json& mesh = group["children"][0];
  EXPECT_EQ(mesh["metaData"]["schema"], "AbcGeom_PolyMesh_v1");
  EXPECT_TRUE(mesh["children"].empty()) << "no material after the refusal";
  EXPECT_EQ(vrdtest::valuesOf<int32_t>(vrdtest::propertyAt(mesh["properties"], {".geom", ".faceCounts"})),
            (std::vector<int32_t>{4}));
}

} // namespace
