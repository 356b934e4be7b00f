//===- tests/codecs/i3s/I3sNodeDocumentsTest.cpp - Node documents, pages, layer
//
// The node index documents, references, page entries and reports of small
// trees with fixed oriented boxes; the node-page layouts of synthetic trees;
// and the layer document of a small layer with fixed UUIDs, member by
// member, with the order in which its files reach the writer.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/JsonWriter.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/NodePages.h"
#include "codecs/i3s/StoreTrees.h"
#include "codecs/i3s/TreeNode.h"

#include "NodeMeshFixtures.h"
#include "RecordingI3sWriter.h"
#include "SameUnderLocales.h"
#include "TreeFixtures.h"

#include "../common/InitializedRuntimeTest.h"

#include "util/Matrix.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

using i3stest::piece;
using i3stest::PieceContent;

// Formats expected numbers with the serializer's own formatter, so the texts built from it cannot
// reveal a formatting error; literals such as 5.0e07 and 1.0 check that. The returned length
// bounds the string, so the buffer needs no terminator.
std::string num(double value) {
  char text[i3s::NUMBER_TEXT_CAPACITY];
  return std::string(text, i3s::formatNumberText(value, text));
}

/// Ids drawn in order: 00000000-0000-4000-8000-00000000000<n>.
i3s::UuidSource fixedUuids() {
  // The counter sits behind a shared_ptr because the lambda's call operator is const and a copy of
  // the lambda must continue the same sequence rather than start again at 1.
  auto next = std::make_shared<uint8_t>(0);
  return [next] {
    boost::uuids::uuid id{};
    // Bytes 6 and 8 carry the version (4) and variant bits of a random UUID; they print as the
    // "4000" and "8000" groups.
    id.data[6] = 0x40;
    id.data[8] = 0x80;
    // Incremented before use, so the first id ends in 01. A single byte counts, which leaves 255
    // distinct ids before it wraps to 0.
    id.data[15] = ++*next;
    return id;
  };
}

/// The box of centre (cx, 1, 0) and half size h along the axes.
util::OBB<double> box(double cx, double h) {
  // The matrix maps the unit cube onto the box: the edge length 2h on the diagonal, the minimum
  // corner in elements 12 to 14. For box(4, 1) the edges are 2 and the corner is (3, 0, -1), so x
  // runs from 3 to 5 around the centre 4.
  util::Matrix<double> m;
  m[0] = m[5] = m[10] = 2 * h;
  m[12] = cx - h;
  m[13] = 1 - h;
  m[14] = -h;
  return util::OBB<double>(m);
}

// The first id fixedUuids() yields. The layer takes it as its version, before the store id that
// ends in 2, and the node documents and references repeat it.
const char* const VERSION_1 = "00000000-0000-4000-8000-000000000001";

class I3sNodeDocuments : public vrdtest::InitializedRuntimeTest {
protected:
  // Members are initialized in declaration order, so mFrame, declared ahead of mLayer, is already
  // constructed when it is passed here.
  I3sNodeDocuments() : mLayer("a", 0, 2, mFrame, fixedUuids()) {}
  i3s::Store& store() { return mLayer.getStore(); }

  /// Root 0 (box centre x 2, half 2) with leaves 1 (centre 2, 3 faces, feature 1) and 2 (centre 4,
  /// features 2 and 3), in the shifted frame (scene x = local x + 1000).
  void buildTree() {
    mRoot = std::make_unique<i3s::TreeNode>(store());
    // Each row starts with the feature id and its face count. The first leaf has 3 faces in one
    // feature, the second 2 faces in two features, which gives the featureCount values 1 and 2 and
    // the second leaf's vertexCount of 6.
    const std::vector<std::vector<i3stest::FeatureRow>> rows = {{{1, 3, 0}}, {{2, 1, 0}, {3, 1, 2}}};
    for (size_t i = 0; i < 2; ++i) {
      auto leaf = std::make_unique<i3s::TreeNode>(store());
      leaf->setContent(piece(store(), rows[i]));
      // The boxes are set by hand, with centres x 2 and 4 and half size 1, so that the expected
      // volumes do not depend on the triangles of the pieces.
      leaf->obb = box(2.0 + 2.0 * double(i), 1.0);
      leaf->obbValid = true;
      // No page layout runs for this tree, so the ids that name the paths and references are
      // assigned here. The root is left at its default, which the tests expect to be 0.
      leaf->id = i + 1;
      // The root takes ownership; from here on the leaves are reached through mRoot->children.
      mRoot->addChild(std::move(leaf));
    }
    mRoot->obb = box(2, 2);
    mRoot->obbValid = true;
  }

  /// "mbs" and "obb" of a box centred at (cx, 1, 0) with half size h.
  static std::string volumes(double cx, double h) {
    // The sphere's radius is the half diagonal of the cube, sqrt(3h²): about 1.732 for h = 1 and
    // 3.464 for h = 2. Only x carries the frame's shift of 1000.
    return "\"mbs\":[" + num(1000 + cx) + ",1.0,0.0," + num(std::sqrt(3 * h * h)) + "],\"obb\":" + obb(cx, h);
  }
  // The boxes lie along the axes and the frame merely shifts, hence the identity quaternion and
  // unchanged half sizes.
  static std::string obb(double cx, double h) {
    return "{\"center\":[" + num(1000 + cx) + ",1.0,0.0],\"halfSize\":[" + num(h) + "," + num(h) + "," + num(h) +
           "],\"quaternion\":[0.0,0.0,0.0,1.0]}";
  }
  // The same text stands for a node wherever another one mentions it: as parent, as child and as
  // neighbor. The href is relative to the directory of the node that refers to it.
  static std::string reference(uint64_t id, double cx, double h, uint64_t features) {
    const std::string text = std::to_string(id);
    return "{\"id\":\"" + text + "\"," + volumes(cx, h) + ",\"href\":\"../" + text + "\",\"version\":\"" + VERSION_1 +
           "\",\"featureCount\":" + std::to_string(features) + "}";
  }

  vrdtest::ShiftedFrame mFrame;
  i3s::Layer mLayer;
  // Declared last and therefore destroyed first, while the store its nodes were built on still
  // exists.
  std::unique_ptr<i3s::TreeNode> mRoot;
};

// Keeps the order in which the writer recorded the files, so comparing the result checks the
// sequence as well as the set of paths.
std::vector<std::wstring> pathsOf(const vrdtest::RecordingI3sWriter& writer) {
  std::vector<std::wstring> paths;
  for (const auto& file : writer.files)
    paths.push_back(file.path);
  return paths;
}

// Returns the first file with the path. A missing file throws with its name, so the test fails at
// that point with a readable message. The reference points into the writer, which has to outlive
// it.
const vrdtest::RecordingI3sWriter::File& fileAt(const vrdtest::RecordingI3sWriter& writer, const std::wstring& path) {
  for (const auto& file : writer.files)
    if (file.path == path)
      return file;
  throw std::out_of_range("no file " + util::toUTF8FromUTF16(path));
}

// Test the documents of a root and two leaves member by member, the root's second form, the page
// entries, and the order of the files: each node's resources, then its document, the root's last.
TEST_F(I3sNodeDocuments, DocumentsAndPageEntries) {
  buildTree();
  vrdtest::RecordingI3sWriter writer;
  mRoot->write(writer);
  EXPECT_EQ((std::vector<std::wstring>{L"nodes/1/shared/sharedResource.json", L"nodes/1/geometries/0.bin",
                                       L"nodes/1/features/0.json", L"nodes/1/3dNodeIndexDocument.json",
                                       L"nodes/2/shared/sharedResource.json", L"nodes/2/geometries/0.bin",
                                       L"nodes/2/features/0.json", L"nodes/2/3dNodeIndexDocument.json",
                                       L"nodes/0/3dNodeIndexDocument.json"}),
            pathsOf(writer));

  // The root has no content of its own; its featureCount of 3 is the sum over its leaves, 1 + 2.
  const std::string root0 = reference(0, 2, 2, 3), leaf1 = reference(1, 2, 1, 1), leaf2 = reference(2, 4, 1, 2);
  const std::string leafTail = ",\"sharedResource\":{\"href\":\"./shared/\"},\"attributeData\":[],"
                               "\"featureData\":[{\"href\":\"./features/0\"}],\"geometryData\":[{\"href\":"
                               "\"./geometries/0\"}],\"textureData\":[],\"lodSelection\":[{\"metricType\":"
                               "\"maxScreenThreshold\",\"maxError\":5.0e07}]}";
  // Levels count from 1 at the root, so a leaf is at 2. The neighbors are the other children of
  // the same parent, without the node itself.
  EXPECT_EQ("{\"id\":\"1\",\"level\":2,\"version\":\"" + std::string(VERSION_1) + "\"," + volumes(2, 1) +
                ",\"parentNode\":" + root0 + ",\"children\":null,\"neighbors\":[" + leaf2 + "]" + leafTail,
            fileAt(writer, L"nodes/1/3dNodeIndexDocument.json").bytes);
  EXPECT_EQ("{\"id\":\"2\",\"level\":2,\"version\":\"" + std::string(VERSION_1) + "\"," + volumes(4, 1) +
                ",\"parentNode\":" + root0 + ",\"children\":null,\"neighbors\":[" + leaf1 + "]" + leafTail,
            fileAt(writer, L"nodes/2/3dNodeIndexDocument.json").bytes);
  // Starts after the id so that one text serves both forms of the root's document, "0" and "root".
  const std::string rootBody = ",\"level\":1,\"version\":\"" + std::string(VERSION_1) + "\"," + volumes(2, 2) +
                               ",\"parentNode\":null,\"children\":[" + leaf1 + "," + leaf2 +
                               "],\"neighbors\":[],\"sharedResource\":null,\"attributeData\":[],\"featureData\":null,"
                               "\"geometryData\":[{\"href\":\"./geometries/0\"}],\"textureData\":[]}";
  EXPECT_EQ("{\"id\":\"0\"" + rootBody, fileAt(writer, L"nodes/0/3dNodeIndexDocument.json").bytes);

  i3s::JsonWriter asRoot;
  i3s::StatisticsRecords none;
  vrdtest::RecordingI3sWriter second;
  // The last argument replaces the id by "root" and changes nothing else. The call fills only the
  // JSON writer: no resource reaches the second writer, and no record is added without logging.
  mRoot->serialize(asRoot, second, none, true);
  EXPECT_EQ("{\"id\":\"root\"" + rootBody, asRoot.getText());
  EXPECT_TRUE(second.files.empty());
  EXPECT_TRUE(none.empty());

  i3s::JsonWriter entries;
  // An entry is a bare object, so the caller supplies the surrounding array.
  entries.startArray();
  mRoot->writePageEntry(entries);
  mRoot->children[1]->writePageEntry(entries);
  entries.endArray();
  // An inner node lists its children and has a null mesh; a leaf leaves "children" out and adds
  // the mesh and "lodThreshold". The threshold is the area of a circle whose diameter is the
  // document's maxError: 5e7² · π/4, about 1.96e15. The vertexCount of 6 is 2 faces of 3 vertices.
  EXPECT_EQ("[{\"index\":0,\"obb\":" + obb(2, 2) + ",\"children\":[1,2],\"mesh\":null},{\"index\":2,\"obb\":" +
                obb(4, 1) +
                ",\"mesh\":{\"material\":{\"definition\":0,\"resource\":2},\"geometry\":{\"definition\":0,"
                "\"resource\":2,\"vertexCount\":6,\"featureCount\":2},\"attribute\":{\"resource\":2}},"
                "\"lodThreshold\":" +
                num(5e7 * 5e7 * 0.7853981633974483) + "}]",
            entries.getText());
}

// Test the reports with "writeLog": the leaf's geometry, texture id 0 and centre and radius; the
// root's children list ending in ", "; the centre text the same under other locales.
TEST_F(I3sNodeDocuments, Reports) {
  buildTree();
  // Ids that differ from the positions 1 and 2 show that the paths, "Node Id" and the children
  // list all read the current id.
  mRoot->children[0]->id = 3;
  mRoot->children[1]->id = 4;
  // The flag turns reporting on; only then do the node documents arrive with records.
  vrdtest::RecordingI3sWriter writer(true);
  mRoot->write(writer);
  const auto& leaf = fileAt(writer, L"nodes/3/3dNodeIndexDocument.json");
  ASSERT_EQ(1u, leaf.records.size());
  const vrd::AttributeMap& leafMap = *leaf.records[0].attributes;
  EXPECT_EQ(vrd::CT_UNDEFINED, leaf.records[0].contentType);
  EXPECT_TRUE(leaf.records[0].initialShapeIndices.empty());
  EXPECT_TRUE(leafMap.getBool(L"Has Geometry"));
  EXPECT_EQ(0, leafMap.getInt(L"Texture Id"));
  // Each coordinate has six decimals and is followed by ", ", the last one included. The x value
  // is the local 2 plus the frame's 1000.
  EXPECT_EQ(std::wstring(L"1002.000000, 1.000000, 0.000000, "), leafMap.getString(L"Bounding Sphere Center"));
  EXPECT_DOUBLE_EQ(std::sqrt(3.0), leafMap.getFloat(L"Bounding Sphere Radius"));
  EXPECT_EQ(3, leafMap.getInt(L"Node Id"));
  EXPECT_FALSE(leafMap.hasKey(L"Children"));
  const auto& root = fileAt(writer, L"nodes/0/3dNodeIndexDocument.json");
  ASSERT_EQ(1u, root.records.size());
  const vrd::AttributeMap& rootMap = *root.records[0].attributes;
  EXPECT_EQ(std::wstring(L"3, 4, "), rootMap.getString(L"Children"));
  EXPECT_FALSE(rootMap.hasKey(L"Has Geometry"));
  EXPECT_FALSE(rootMap.hasKey(L"Texture Id"));
  EXPECT_EQ(0, rootMap.getInt(L"Node Id"));
  // Each run writes into a fresh writer, since fileAt would otherwise return the file of an
  // earlier run. A decimal comma from the locale would make the returned text differ.
  i3stest::expectSameUnderLocales([this] {
    vrdtest::RecordingI3sWriter again(true);
    mRoot->children[0]->write(again);
    return util::toUTF8FromUTF16(
        fileAt(again, L"nodes/3/3dNodeIndexDocument.json").records[0].attributes->getString(L"Bounding Sphere Center"));
  });
}

// Test that the attribute buffers follow the features of the geometry buffer (by id) also when the
// node's storage lists them in another order, as merged storages do.
TEST_F(I3sNodeDocuments, AttributeBuffersInGeometryOrder) {
  // One registered field gives two buffers: f_0 with the feature ids and f_1 with the values of
  // "h".
  store().attributeManager->registerFields({{L"h", vrd::Attributable::PT_FLOAT}});
  i3s::TreeNode root(store());
  auto leaf = std::make_unique<i3s::TreeNode>(store());
  // The ids are deliberately out of order: 7, 2, 5 in storage against 2, 5, 7 in the buffers.
  leaf->setContent(piece(store(), {{7, 1, 0}, {2, 1, 3}, {5, 1, 6}}));
  leaf->id = 1;
  // Taken before the move; moving the unique_ptr leaves the node at its address, so the reference
  // stays valid under the root's ownership.
  i3s::TreeNode& node = *leaf;
  root.addChild(std::move(leaf));
  vrdtest::RecordingI3sWriter writer;
  node.write(writer);
  const std::string& ids = fileAt(writer, L"nodes/1/attributes/f_0/0.bin").bytes;
  // The buffer is the feature count 3 followed by the ids as 32-bit integers, 16 bytes in all,
  // compared byte by byte.
  const uint32_t expected[] = {3, 2, 5, 7};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected), sizeof expected), ids);
  // An 8-byte header, then one 8-byte value for each of the 3 features: 32 bytes.
  EXPECT_EQ(8u + 8u * 3u, fileAt(writer, L"nodes/1/attributes/f_1/0.bin").bytes.size());
}

/// A tree of bare nodes: the root's children, each with the given number of leaf children.
std::unique_ptr<i3s::TreeNode> bareTree(i3s::Store& store, const std::vector<size_t>& grandchildren) {
  // A count of 0 makes the child itself a leaf. {40, 40, 40} gives 1 + 3 + 120 = 124 nodes.
  auto root = std::make_unique<i3s::TreeNode>(store);
  for (const size_t count : grandchildren) {
    auto child = std::make_unique<i3s::TreeNode>(store);
    for (size_t i = 0; i < count; ++i)
      child->addChild(std::make_unique<i3s::TreeNode>(store));
    root->addChild(std::move(child));
  }
  return root;
}

// Test the page layouts: per page the ids of its nodes, first and last and their count.
TEST_F(I3sNodeDocuments, PageLayouts) {
  struct Page {
    uint64_t first, last;
    size_t count;
  };
  struct Case {
    const char* name;
    std::vector<size_t> grandchildren;
    std::vector<Page> pages;
  };
  // Forty childless children, then one with 100 children of its own: 1 + 41 + 100 = 142 nodes.
  std::vector<size_t> leavesThenBig(40, 0);
  leavesThenBig.push_back(100);
  // Page p numbers its nodes from 64p, so a page that is not full leaves a gap in the ids. With 3
  // x 40, the root, its children and the first 40 grandchildren make 44 nodes with ids 0 to 43;
  // another 40 would exceed 64, so they start the next page at id 64, and the last 40 start at
  // 128.
  const std::vector<Case> cases = {
      {"root alone", {}, {{0, 0, 1}}},
      {"70 leaves", std::vector<size_t>(70, 0), {{0, 63, 64}, {64, 70, 7}}},
      {"3 x 40", {40, 40, 40}, {{0, 43, 44}, {64, 103, 40}, {128, 167, 40}}},
      {"1 x 100, empty page removed", {100}, {{0, 63, 64}, {64, 101, 38}}},
      {"40 leaves and 1 x 100, empty page kept", leavesThenBig, {{0, 41, 42}, {64, 127, 64}, {128, 163, 36}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto root = bareTree(store(), c.grandchildren);
    i3s::NodePageLayout layout(*root);
    // The order matters: an id follows from the page and the place a node was given, so the nodes
    // are distributed before they are numbered.
    layout.layoutNodePages();
    layout.numberNodes();
    // Fatal on a mismatch, because the loop indexes the actual pages by the expected count.
    ASSERT_EQ(c.pages.size(), layout.getPages().size());
    for (size_t p = 0; p < c.pages.size(); ++p) {
      const i3s::NodePage& page = layout.getPages()[p];
      EXPECT_EQ(p, page.index);
      ASSERT_EQ(c.pages[p].count, page.nodes.size()) << p;
      EXPECT_EQ(c.pages[p].first, page.nodes.front()->id) << p;
      EXPECT_EQ(c.pages[p].last, page.nodes.back()->id) << p;
    }
    // The root has to come first in page 0, as the layer document announces "rootIndex":0.
    EXPECT_EQ(0u, root->id);
  }

  // The root alone: one page file with one entry.
  const auto root = bareTree(store(), {});
  i3s::NodePageLayout layout(*root);
  layout.layoutNodePages();
  layout.numberNodes();
  vrdtest::RecordingI3sWriter writer;
  // A bare node has an empty box at the local origin, which the frame moves to x 1000. Without
  // children the entry has no "children" member, and without content its mesh is null.
  i3s::writeNodePage(layout.getPages()[0], mLayer, writer);
  ASSERT_EQ(1u, writer.files.size());
  EXPECT_EQ(L"nodepages/0.json", writer.files[0].path);
  EXPECT_EQ("{\"nodes\":[{\"index\":0,\"obb\":{\"center\":[1000.0,0.0,0.0],\"halfSize\":[0.0,0.0,0.0],"
            "\"quaternion\":[0.0,0.0,0.0,1.0]},\"mesh\":null}]}",
            writer.files[0].bytes);
}

// Adjacent raw strings join without any whitespace, as the document is written, and the order of
// the members counts in the comparison.
const char* const GEOMETRY_SCHEMA =
    R"({"geometryType":"triangles","topology":"PerAttributeArray","header":[{"property":"vertexCount","type":"UInt32"},)"
    R"({"property":"featureCount","type":"UInt32"}],"ordering":["position","normal","uv0","color","region"],)"
    R"("vertexAttributes":{"position":{"valueType":"Float32","valuesPerElement":3},)"
    R"("normal":{"valueType":"Float32","valuesPerElement":3},"uv0":{"valueType":"Float32","valuesPerElement":2},)"
    R"("color":{"valueType":"UInt8","valuesPerElement":4},"region":{"valueType":"UInt16","valuesPerElement":4}},)"
    R"("featureAttributeOrder":["id","faceRange"],"featureAttributes":{"id":{"valueType":"UInt64",)"
    R"("valuesPerElement":1},"faceRange":{"valueType":"UInt32","valuesPerElement":2}}})";

// Everything after the material definitions. The geometry buffer's offset of 8 skips its header of
// two UInt32 counts, and nodesPerPage is the 64 on which the page layouts above rest.
const char* const LAYER_TAIL =
    R"("textureSetDefinitions":[{"formats":[{"name":"0","format":"jpg"},{"name":"0_0_1","format":"dds"}],"atlas":true},)"
    R"({"formats":[{"name":"0","format":"png"},{"name":"0_0_1","format":"dds"}],"atlas":true},)"
    R"({"formats":[{"name":"0_0_3","format":"png"},{"name":"0_0_4","format":"dds"}],"atlas":true},)"
    R"({"formats":[{"name":"0_0_6","format":"png"},{"name":"0_0_7","format":"dds"}],"atlas":true},)"
    R"({"formats":[{"name":"0_0_9","format":"png"},{"name":"0_0_10","format":"dds"}],"atlas":true}],)"
    R"("geometryDefinitions":[{"geometryBuffers":[{"offset":8,)"
    R"("position":{"type":"Float32","component":3,"binding":"per-vertex"},)"
    R"("normal":{"type":"Float32","component":3,"binding":"per-vertex"},)"
    R"("uv0":{"type":"Float32","component":2,"binding":"per-vertex"},)"
    R"("color":{"type":"UInt8","component":4,"binding":"per-vertex"},)"
    R"("uvRegion":{"type":"UInt16","component":4,"binding":"per-vertex"},)"
    R"("featureId":{"type":"UInt64","component":1,"binding":"per-feature"},)"
    R"("faceRange":{"type":"UInt32","component":2,"binding":"per-feature"}}]}],)"
    R"("nodePages":{"nodesPerPage":64,"rootIndex":0,"lodSelectionMetricType":"maxScreenThresholdSQ"},)"
    R"("statisticsInfo":[]})";

// Test the layer document of a small layer without fields (one content, one node below an empty
// root) member by member, "metadata.json" written plain, and the order of the layer's files.
TEST_F(I3sNodeDocuments, LayerDocument) {
  // The outer vector holds one content with two features of 3 faces and 1 face; it becomes node 1
  // below the empty root 0.
  store().storeTree->add(std::make_shared<PieceContent>(
      store(), std::vector<std::vector<i3stest::FeatureRow>>{{{1, 3, 0, 0}, {2, 1, 1, -4}}}, 0));
  vrdtest::RecordingI3sWriter writer;
  mLayer.write(writer);
  // The root's document is written twice, under its id and as "root". The layer document follows
  // the nodes, since its material definitions are registered while they are written.
  EXPECT_EQ((std::vector<std::wstring>{L"nodes/1/shared/sharedResource.json", L"nodes/1/geometries/0.bin",
                                       L"nodes/1/features/0.json", L"nodes/1/3dNodeIndexDocument.json",
                                       L"nodes/0/3dNodeIndexDocument.json", L"nodes/root/3dNodeIndexDocument.json",
                                       L"nodepages/0.json", L"3dSceneLayer.json", L"metadata.json"}),
            pathsOf(writer));
  const auto& metadata = fileAt(writer, L"metadata.json");
  EXPECT_TRUE(metadata.binary);
  EXPECT_FALSE(metadata.compress);
  // Counts nodes 0 and 1; the second form of the root adds none.
  EXPECT_EQ("{\"nodeCount\":2}", metadata.bytes);

  // Local box (0, 0, -4)-(3, 2, 0): scene (1000, 0, -4) and (1003, 2, 0); y exchanged.
  const std::string crs = "http://www.opengis.net/def/crs/EPSG/0/32631";
  const std::string head =
      R"({"id":0,"href":"./layers/0","layerType":"3DObject","spatialReference":{"wkid":32631,"latestWkid":32631},)"
      R"("fullExtent":{"xmin":1000.0,"ymin":2.0,"zmin":-4.0,"xmax":1003.0,"ymax":0.0,"zmax":0.0},)"
      R"("version":"00000000-0000-4000-8000-000000000001","name":"a","capabilities":["View"],"fields":[],)"
      R"("attributeStorageInfo":[],"store":{"id":"00000000-0000-4000-8000-000000000002","profile":"meshpyramids",)"
      R"("resourcePattern":["3dNodeIndexDocument","SharedResource","Geometry","Texture"],"rootNode":"./nodes/root",)"
      R"("version":"1.8","extent":[1000.0,2.0,1003.0,0.0],"indexCRS":")" +
      crs + R"(","vertexCRS":")" + crs +
      R"(","normalReferenceFrame":"east-north-up","nidEncoding":"application/vnd.ostrell.i3s.json+gzip; version=1.8",)"
      R"("featureEncoding":"application/vnd.ostrell.i3s.json+gzip; version=1.8",)"
      R"("geometryEncoding":"application/octet-stream+gzip; version=1.8",)"
      R"("textureEncoding":["image/jpeg","image/png","image/vnd-ms.dds"],"lodType":"MeshPyramid",)"
      R"("lodModel":"node-switching","defaultGeometrySchema":)" +
      std::string(GEOMETRY_SCHEMA) + "},";
  const std::string& document = fileAt(writer, L"3dSceneLayer.json").bytes;
  // Fatal, because the text between head and tail is cut out by their lengths and means nothing if
  // the head differs.
  ASSERT_EQ(head, document.substr(0, head.size()));
  // Head, materials and tail together cover the whole document, so an additional member anywhere
  // between them appears in this remainder and fails the comparison.
  const std::string materials = document.substr(head.size(), document.size() - head.size() - strlen(LAYER_TAIL));
  // One opaque untextured definition, registered while the node was written.
  EXPECT_EQ(R"("materialDefinitions":[{"alphaMode":"opaque","doubleSided":false,"cullFace":"none",)"
            R"("emissiveFactor":[0.0,0.0,0.0],"pbrMetallicRoughness":{"baseColorFactor":[1.0,1.0,1.0,1.0],)"
            R"("metallicFactor":0.0,"roughnessFactor":1.0}}],)",
            materials);
  EXPECT_EQ(LAYER_TAIL, document.substr(document.size() - strlen(LAYER_TAIL)));
  // The node documents carry the layer's version.
  EXPECT_NE(std::string::npos, fileAt(writer, L"nodes/1/3dNodeIndexDocument.json").bytes.find(VERSION_1));
}

/// The identity frame with a WKID of the test's choice.
class WkidFrame : public vrdtest::IdentityFrame {
public:
  // Hands the text over unparsed; turning it into a number, with the failures tested below, is
  // left to the layer's readWkid().
  explicit WkidFrame(std::wstring wkid) : mWkid(std::move(wkid)) {}
  std::wstring getWkid() const override { return mWkid; }
  std::string getNormalReferenceFrame() const override { return "vertex-reference-frame"; }

private:
  std::wstring mWkid;
};

// Test the WKID text: a local scene's "2056" gives 2056 and its CRS text; trailing characters give
// 0; no digit and too many digits throw the stoull texts; two layers draw different versions.
TEST_F(I3sNodeDocuments, WkidAndVersions) {
  {
    WkidFrame frame(L"2056");
    // No UUID source is passed, so the version comes from the layer's default source and cannot be
    // compared with a fixed text.
    i3s::Layer layer("b", 3, 2, frame);
    layer.getStore().storeTree->add(
        std::make_shared<PieceContent>(layer.getStore(), std::vector<std::vector<i3stest::FeatureRow>>{{{1, 1, 0}}}, 0));
    vrdtest::RecordingI3sWriter writer;
    layer.write(writer);
    const std::string& document = fileAt(writer, L"3dSceneLayer.json").bytes;
    EXPECT_NE(std::string::npos, document.find(R"("spatialReference":{"wkid":2056,"latestWkid":2056})"));
    EXPECT_NE(std::string::npos, document.find(R"("indexCRS":"http://www.opengis.net/def/crs/EPSG/0/2056")"));
    EXPECT_NE(std::string::npos, document.find(R"("normalReferenceFrame":"vertex-reference-frame")"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The document says id 0 and "./layers/0" although 3 was passed to the constructor.
    EXPECT_EQ(0u, document.rfind(R"({"id":0,"href":"./layers/0",)", 0));
    i3s::Layer other("c", 4, 2, frame);
    EXPECT_NE(layer.getVersion(), other.getVersion());
  }
  // The three ways a text can fail: digits followed by something else, no leading digit, and 23
  // digits where the largest 64-bit value has 20.
  WkidFrame trailing(L"12x"), letters(L"x12"), huge(L"99999999999999999999999");
  // std::stoull alone would stop at the x and return 12; the layer accepts only a text that is a
  // number to its end.
  EXPECT_EQ(0u, i3s::Layer("d", 0, 2, trailing).readWkid());
  try {
    (void)i3s::Layer("e", 0, 2, letters).readWkid();
    ADD_FAILURE() << "no throw";
  } catch (const std::invalid_argument& e) {
    // The wording is checked along with the type, as standard libraries differ in the message
    // their own stoull throws.
    EXPECT_STREQ("invalid stoull argument", e.what());
  }
  try {
    (void)i3s::Layer("f", 0, 2, huge).readWkid();
    ADD_FAILURE() << "no throw";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("stoull argument out of range", e.what());
  }
}

} // namespace
