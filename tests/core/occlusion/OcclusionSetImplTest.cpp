//===- tests/core/occlusion/OcclusionSetImplTest.cpp - The host's sets ----===//
#include "core/occlusion/OcclusionSetImpl.h"

#include "OccluderMeshes.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/ObjectXML.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;
using vrdtest::xmlOf;

constexpr char kEmptyXML[] =
    "<OcclusionSet>\n\t<attribute key=\"entriesCount\" value=\"0\" type=\"int\"/>\n</OcclusionSet>";

struct SetDestroyer {
  void operator()(vrd::OcclusionSet* set) const { set->destroy(); }
};
using SetPtr = std::unique_ptr<vrd::OcclusionSet, SetDestroyer>;

SetPtr createSet() {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  SetPtr set(vrd::OcclusionSet::create(&status));
  EXPECT_EQ(status, vrd::STATUS_OK);
  return set;
}

uint64_t addCubeTree(vrd::OcclusionSet& set, const util::Mesh& cube, const std::string& name) {
  InterOccluder& occluder = OcclusionSetImpl::fromSet(&set)->getOccluder();
  return occluder.addShapeTree({{&cube}}, {M()}, {M()}, {1.0}, {nullptr}, V(), name);
}

// Test that create answers a set of the core's own with status 0, whose XML
// lists no entries, in full and cut, and as a document.
TEST(OcclusionSetImpl, NewSetWritesItsXML) {
  const SetPtr set = createSet();
  ASSERT_TRUE(set);
  ASSERT_NE(OcclusionSetImpl::fromSet(set.get()), nullptr);
  // Without a status out-parameter.
  vrd::OcclusionSet::create()->destroy();

  char buffer[128];
  std::memset(buffer, 'x', sizeof buffer);
  size_t size = sizeof buffer;
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(set->toXML(buffer, &size, &status), buffer);
  EXPECT_STREQ(buffer, kEmptyXML);
  EXPECT_EQ(size, 85u);
  EXPECT_EQ(status, vrd::STATUS_OK);

  // Cut: the first 9 characters and a NUL, the full size, and still 0.
  std::memset(buffer, 'x', sizeof buffer);
  size = 10;
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  set->toXML(buffer, &size, &status);
  EXPECT_STREQ(buffer, "<Occlusio");
  EXPECT_EQ(buffer[10], 'x');
  EXPECT_EQ(size, 85u);
  EXPECT_EQ(status, vrd::STATUS_OK);

  // Size 0: nothing copied, the size reported.
  std::memset(buffer, 'x', sizeof buffer);
  size = 0;
  set->toXML(buffer, &size, &status);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(size, 85u);

  size = sizeof buffer;
  set->toXMLDocument(buffer, &size, &status);
  EXPECT_EQ(std::string(buffer), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + kEmptyXML);
  EXPECT_EQ(status, vrd::STATUS_OK);
}

// Test that names come back escaped and every registered tree is listed.
TEST(OcclusionSetImpl, EntriesCarryEscapedNamesAndHandles) {
  const SetPtr set = createSet();
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const uint64_t a = addCubeTree(*set, cube, "Lot \xC3\xBC & <1>");
  const uint64_t b = addCubeTree(*set, cube, "B");
  const std::string xml = xmlOf(*set);
  EXPECT_NE(xml.find("value=\"2\" type=\"int\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("Lot \xC3\xBC &amp; &lt;1&gt;"), std::string::npos) << xml;
  EXPECT_NE(xml.find(std::to_string(a)), std::string::npos) << xml;
  EXPECT_NE(xml.find(std::to_string(b)), std::string::npos) << xml;
}

// Test that dispose drops known trees, changes nothing for an empty list,
// leaves unknown handles to the occluder's log line and refuses a null
// array with a count.
TEST(OcclusionSetImpl, DisposeDropsTreesByHandle) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scope(log);
  const SetPtr set = createSet();
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const uint64_t a = addCubeTree(*set, cube, "A");
  const uint64_t b = addCubeTree(*set, cube, "B");
  const std::string both = xmlOf(*set);

  EXPECT_EQ(set->dispose(nullptr, 0), vrd::STATUS_OK);
  const uint64_t none[1] = {0};
  EXPECT_EQ(set->dispose(none, 0), vrd::STATUS_OK);
  EXPECT_EQ(xmlOf(*set), both);
  EXPECT_TRUE(log.records().empty());

  EXPECT_EQ(set->dispose(nullptr, 3), vrd::STATUS_ARGUMENTS_MISMATCH);
  EXPECT_EQ(log.texts(), std::vector<std::wstring>{L"OcclusionSetImpl::dispose: no handle array for 3 handles"});
  EXPECT_EQ(xmlOf(*set), both);

  log.clear();
  const uint64_t handles[] = {a, 0, a + b + 1000};
  EXPECT_EQ(set->dispose(handles, 3), vrd::STATUS_OK);
  const std::string after = xmlOf(*set);
  EXPECT_NE(after.find("value=\"1\" type=\"int\""), std::string::npos) << after;
  EXPECT_EQ(after.find("\"A\""), std::string::npos) << after;
  EXPECT_NE(after.find("\"B\""), std::string::npos) << after;
  EXPECT_EQ(log.texts(), std::vector<std::wstring>{L"InterOccluder::dispose() : illegal handle " +
                                                   std::to_wstring(a + b + 1000) + L"!"});
  // Destroying the set frees the tree still registered (ASan).
}

// Test that a set a host derived itself is not taken for the core's own.
TEST(OcclusionSetImpl, ForeignSetsAreRecognised) {
  class HostSet : public vrd::OcclusionSet {
  public:
    char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }
    vrd::Status dispose(const uint64_t*, size_t) override { return vrd::STATUS_OK; }
  };
  HostSet host;
  EXPECT_EQ(OcclusionSetImpl::fromSet(&host), nullptr);
  EXPECT_EQ(OcclusionSetImpl::fromSet(static_cast<const vrd::OcclusionSet*>(&host)), nullptr);
  EXPECT_EQ(OcclusionSetImpl::fromSet(static_cast<vrd::OcclusionSet*>(nullptr)), nullptr);
}

} // namespace
