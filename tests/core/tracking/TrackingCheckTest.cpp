//===- core/tracking/TrackingCheckTest.cpp --------------------------------===//
//
// The consistency checks of trackers and tracking nodes: every message they
// write, exactly, and their answers.
//
//===----------------------------------------------------------------------===//
#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"

#include "support/MeshFixtures.h"

#include "util/Mesh.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using Vec = util::Vector3<double>;

/// One mesh info: its root mesh and, when given, a component tracker of
/// those root vertices and root faces.
struct Info {
  // The index in this field goes unchanged into mRootMeshIndex, so a case can name a root mesh
  // that does not exist.
  uint32_t mRoot;
  // nullopt leaves the mesh info without a component tracker, while an empty list still makes one
  // with no root vertices. The two are different states to the checks, so do not replace the
  // optional by an empty list.
  std::optional<IndexList> mRootVertices;
  // Read only when mRootVertices is set; without root vertices these faces are dropped.
  IndexList mRootFaces;
};

// Shorthand for an info without component tracking, used where a case mixes it with tracked infos
// or needs a map of its own.
Info plain(uint32_t root) {
  return {root, std::nullopt, {}};
}

// Fills the tracker's fields directly and validates nothing, because most cases need a tracker
// that is broken in one precise way. Without a map the current meshes map one to one: two infos
// give {0, 1}, and no infos give an empty map.
MeshTrackerPtr trackerOf(const std::vector<Info>& infos, std::optional<IndexList> map = std::nullopt) {
  MeshTrackerPtr tracker(new MeshTracker);
  for (const Info& info : infos) {
    // This reference is good for the current pass only: the next emplace_back may move the infos.
    MeshTracker::MeshInfo& added = tracker->mMeshInfos.emplace_back();
    added.mRootMeshIndex = info.mRoot;
    if (info.mRootVertices)
      added.mComponentTracker.emplace(*info.mRootVertices, info.mRootFaces);
  }
  // Tests whether a map was passed, not whether it has entries, so an explicitly empty map would
  // be kept as empty.
  if (map)
    tracker->mCurrent2TrackerMeshIndexMap = *map;
  else
    for (uint32_t i = 0; i < infos.size(); ++i)
      tracker->mCurrent2TrackerMeshIndexMap.push_back(i);
  return tracker;
}

// The position in the list is the tracker's mesh index and the value its root mesh: {3, 1} makes
// mesh 0 come from root mesh 3 and mesh 1 from root mesh 1.
MeshTrackerPtr plainTracker(std::vector<uint32_t> roots = {0}) {
  std::vector<Info> infos;
  for (const uint32_t root : roots)
    infos.push_back({root, std::nullopt, {}});
  return trackerOf(infos);
}

// One mesh info on root mesh 0 with a component tracker. The length of rootVertices sets the
// number of vertex infos, which is the bound the layer and split cases run into; kNoIndex entries
// count towards it.
MeshTrackerPtr vertexTracker(IndexList rootVertices = {0, 1, 2}, IndexList rootFaces = {0}) {
  return trackerOf({{0, rootVertices, rootFaces}});
}

// The children are stored as given, null pointers included, since some cases need a null child. A
// null tracker makes an untracked node.
std::shared_ptr<GTNode> node(MeshTrackerPtr tracker, std::vector<std::shared_ptr<GTNode>> children = {}) {
  auto made = std::make_shared<GTNode>(std::move(tracker));
  made->mChildren = std::move(children);
  return made;
}

// Returned as the base class, like the other builders, so that the leaf can stand in a child list
// and its own check is reached through a GTNode pointer.
std::shared_ptr<GTNode> leaf(MeshTrackerPtr tracker = nullptr) {
  return std::make_shared<GTNLeaf>(std::move(tracker));
}

// Takes any number of children, although the check accepts exactly one, so that the cases can
// build nodes with none and with two.
std::shared_ptr<GTNode> newAsset(MeshTrackerPtr tracker, std::vector<std::shared_ptr<GTNode>> children) {
  auto made = std::make_shared<GTNNewAsset>(std::move(tracker));
  made->mChildren = std::move(children);
  return made;
}

/// A subdivision storing two meshes: a quad (4 vertices, 1 face) and a mesh
/// of 3 points over 5 vertices.
std::shared_ptr<GTNode> subdivision(std::vector<std::shared_ptr<GTNode>> children) {
  // Stored first, so it is root mesh 0. Its valid root vertices are 0 to 3 and its one valid root
  // face is 0, hence the expected lines "4 >= 4" and "1 >= 1".
  auto* quad = new util::Mesh(vrdtest::polygonMesh({Vec(0, 0, 0), Vec(1, 0, 0), Vec(1, 1, 0), Vec(0, 1, 0)}));
  // The highest point uses vertex 4, which is why the mesh needs five vertices. The three points
  // take the place of faces when root face indices are checked, so 2 is the last valid one.
  std::vector<util::MeshFace> points{util::MeshFace({0}), util::MeshFace({2}), util::MeshFace({4})};
  auto* dots = new util::Mesh("dots", std::vector<Vec>(5), std::vector<util::MeshFace>{}, points,
                              util::Material(util::Shader::getDefaultShader()));
  GeometryAssetProxyRef stored(new GeometryAssetProxy("stored", std::vector<util::Mesh*>{quad, dots}));
  // The subdivision itself has no tracker, so the lines the cases expect come from comparing the
  // children with the stored meshes alone.
  auto made = std::make_shared<GTNSubdivision>(nullptr, std::move(stored),
                                               util::Material(util::Shader::getDefaultShader()), false);
  made->mChildren = std::move(children);
  return made;
}

/// A mesh of \p vertexCount vertices and one face, with layer 0 \p layer.
util::Mesh layered(size_t vertexCount, const IndexList& layer) {
  // The coordinates keep their default value, as the layer checks depend on the number of vertices
  // and not on where they are. The face below needs at least three.
  std::vector<Vec> coords(vertexCount);
  util::Mesh mesh("m", coords, util::MeshFace({0, 1, 2}));
  // An empty list means that the layer is not set at all, which is the state the "no layer 0" case
  // is about.
  if (!layer.empty())
    mesh.setVertexLayer(0, layer);
  return mesh;
}

// Text and answer are expected separately because they do not follow from each other: duplicate
// map entries, for example, write a line and still answer true.
struct CheckCase {
  const char* name;
  // Builds its trackers and nodes when called, so a case leaves nothing behind for the next one,
  // apart from the tracker that two cases share on purpose.
  std::function<bool(std::ostream&)> check;
  std::string expectedText;
  bool expectedAnswer;
};

// Starts at the given node; the node's check goes down to the children by itself, so passing the
// root covers the tree.
bool checkNode(const std::shared_ptr<GTNode>& root, std::ostream& out) {
  return root->check(out);
}

// Calls the component check directly, without the tracker check around it, so the text has no
// MeshTracker line. The tracker must have a first mesh info with a component tracker; neither is
// tested here.
bool checkComponent(const MeshTrackerPtr& tracker, const util::Mesh& mesh, std::ostream& out) {
  return tracker->mMeshInfos[0].mComponentTracker->check(mesh, out);
}

/// A component tracker of four vertices with one tracked edge.
MeshTrackerPtr splitTracker(uint32_t a, uint32_t b, uint32_t split) {
  // Four vertex infos make 0 to 3 the valid indices, for the ends of the edge as well as for the
  // split vertex.
  MeshTrackerPtr tracker = vertexTracker({0, 1, 2, 3});
  tracker->mMeshInfos[0].mComponentTracker->mEdgeSplitTracker.addSplit(a, b, split, 0.5);
  return tracker;
}

// The indentation in the expected texts shows which level wrote a line. The closing line has none
// for nodes, two spaces for mesh trackers and four for component trackers, and the detail lines
// above it have two more. A node whose own tracker fails therefore ends with three lines, indented
// by four, two and zero.
std::vector<CheckCase> checkCases() {
  // One tracker object for several nodes, captured by value so that it outlives this function. The
  // cases using it cover nodes that hold the very same tracker rather than an equal copy.
  const MeshTrackerPtr shared = vertexTracker();
  return {
      // MeshTracker::check
      {"map entry past the infos",
       [](std::ostream& out) {
         // Entry 0 is in range, so the line has to name position 1 and its value 3 against the two
         // infos.
         return trackerOf({plain(0), plain(1)}, IndexList{0, 3})->check(out);
       },
       "    mCurrent2TrackerMeshIndexMap[1] contains invalid index: 3 >= 2 (mMeshInfos.size()) \n"
       "  MeshTracker::check() failed!\n",
       false},
      {"duplicate map entries",
       [](std::ostream& out) {
         // Both current meshes point at tracker mesh 0. This is reported but does not fail the
         // check.
         return trackerOf({plain(0)}, IndexList{0, 0})->check(out);
       },
       "    mCurrent2TrackerMeshIndexMap contains duplicate indices\n", true},
      {"no mesh infos", [](std::ostream& out) { return trackerOf({})->check(out); },
       "    mMeshInfos is empty!\n  MeshTracker::check() failed!\n", false},
      {"component trackers for some infos",
       [](std::ostream& out) {
         // Tracking is per mesh info and the second one lacks it. Like duplicates, this writes a
         // line without turning the answer to false.
         return trackerOf({{0, IndexList{0}, {}}, plain(1)})->check(out);
       },
       "    Inconsistent component tracking data (component trackers exist, but not for all tracked meshes)!\n", true},
      {"consistent tracker", [](std::ostream& out) { return vertexTracker()->check(out); }, "", true},
      // ComponentTracker::check
      {"mesh without elements",
       [](std::ostream& out) { return checkComponent(vertexTracker(), util::Mesh("empty"), out); }, "", true},
      {"no layer 0", [](std::ostream& out) { return checkComponent(vertexTracker(), layered(3, {}), out); },
       "      cur2TrackerVtxIndMap is empty!\n    ComponentTracker::check(mesh) failed!\n", false},
      {"undefined layer entry",
       [](std::ostream& out) {
         // The other four entries, 0 to 3, fit the four vertex infos, so the undefined one at
         // position 3 is the sole cause of the failure.
         return checkComponent(vertexTracker({0, 1, 2, 3}), layered(5, {0, 1, 2, kNoIndex, 3}), out);
       },
       "      cur2TrackerVtxIndMap[3] contains undefined index\n    ComponentTracker::check(mesh) failed!\n", false},
      {"layer entry past the vertex infos",
       [](std::ostream& out) {
         // 1234 also tests the number format: on the prepared stream it would come out as 4d2 if
         // hexadecimal stayed on, and as 1'234 if only the grouping did.
         return checkComponent(vertexTracker(), layered(4, {0, 1, 2, 1234}), out);
       },
       "      cur2TrackerVtxIndMap[3] contains invalid index: 1234 >= 3 (mVertexInfos.size()) \n"
       "    ComponentTracker::check(mesh) failed!\n",
       false},
      {"edge end past the vertex infos",
       [](std::ostream& out) {
         // The layer is valid here, so the failure comes from the split data. Edge end 1 and split
         // vertex 2 are in range; 9 is not.
         return checkComponent(splitTracker(9, 1, 2), layered(3, {0, 1, 2}), out);
       },
       "      EdgeSplitTracker: edge 0 has invalid vertex index: 9 >= 4 (mVertexInfos.size()) \n"
       "    ComponentTracker::check(mesh) failed!\n",
       false},
      {"split vertex past the vertex infos",
       [](std::ostream& out) {
         // Both edge ends are valid, which leaves the split vertex. 12 would read as c in
         // hexadecimal.
         return checkComponent(splitTracker(0, 1, 12), layered(3, {0, 1, 2}), out);
       },
       "      EdgeSplitTracker: edge 0 has invalid split vertex index: 12 >= 4 (mVertexInfos.size()) \n"
       "    ComponentTracker::check(mesh) failed!\n",
       false},
      {"valid layer and splits",
       [](std::ostream& out) {
         // The layer need not be in ascending order: a full reversal of the four indices passes.
         return checkComponent(splitTracker(0, 3, 2), layered(4, {3, 2, 1, 0}), out);
       },
       "", true},
      // GTNode
      {"null child", [](std::ostream& out) { return checkNode(node(nullptr, {nullptr}), out); },
       "  GTNode has nullptr child!\nGTNode::check() failed!\n", false},
      {"child without the parent's tracking",
       [](std::ostream& out) { return checkNode(node(plainTracker(), {node(nullptr)}), out); },
       "  GTNode has a mesh tracker but child does NOT!\nGTNode::check() failed!\n", false},
      {"child tracked, parent not",
       [](std::ostream& out) { return checkNode(node(nullptr, {node(plainTracker())}), out); },
       "  GTNode has NO mesh tracker but child does!\nGTNode::check() failed!\n", false},
      {"child sharing the tracker object",
       [shared](std::ostream& out) {
         return checkNode(node(shared, {node(shared), leaf(shared)}), out);
       },
       "", true},
      {"equal copies",
       [](std::ostream& out) {
         // Two separate objects with the same content pass, so parent and child are compared by
         // value and need not share a tracker.
         return checkNode(node(plainTracker({3, 1}), {node(plainTracker({3, 1}))}), out);
       },
       "", true},
      {"mesh info counts",
       [](std::ostream& out) {
         return checkNode(node(plainTracker({0, 1}), {node(plainTracker({0}))}), out);
       },
       "  mMeshInfos.size() (parent) != mMeshInfos.size() (child)!\nGTNode::check() failed!\n", false},
      {"root mesh index",
       [](std::ostream& out) {
         // Entry 0 agrees and entry 1 does not, 1 against 4, so the line must carry the index of
         // the differing info.
         return checkNode(node(plainTracker({0, 1}), {node(plainTracker({0, 4}))}), out);
       },
       "  mMeshInfos[1].mRootMeshIndex (parent) != mMeshInfos[1].mRootMeshIndex (child)!\n"
       "GTNode::check() failed!\n",
       false},
      {"component trackers only in the parent",
       [](std::ostream& out) { return checkNode(node(vertexTracker(), {node(plainTracker())}), out); },
       "  GTNode has component trackers but child does NOT!\nGTNode::check() failed!\n", false},
      {"component trackers only in the child",
       [](std::ostream& out) { return checkNode(node(plainTracker(), {node(vertexTracker())}), out); },
       "  GTNode has NO component trackers but child does!\nGTNode::check() failed!\n", false},
      {"root face lists in another order",
       [](std::ostream& out) {
         // Root faces are compared as lists, so the same two faces in another order count as
         // different. Root vertices are treated otherwise, as the cases below show.
         return checkNode(node(vertexTracker({0}, {1, 2}), {node(vertexTracker({0}, {2, 1}))}), out);
       },
       "  mMeshInfos[0].mComponentTracker stores different root face indices in parent and child!\n"
       "GTNode::check() failed!\n",
       false},
      {"root vertex sets differ",
       [](std::ostream& out) {
         return checkNode(node(vertexTracker({0, 1, 2}), {node(vertexTracker({0, 1}))}), out);
       },
       "  mMeshInfos[0].mComponentTracker stores different root vertex indices in parent and child!\n"
       "GTNode::check() failed!\n",
       false},
      {"root vertex sets equal as sets",
       [](std::ostream& out) {
         // Without the kNoIndex entries and the repeated 1, the child's list holds 0, 1 and 2,
         // just as the parent's does. Vertices without a root and several vertices from one root
         // are therefore no difference.
         return checkNode(node(vertexTracker({0, 1, 2}), {node(vertexTracker({2, kNoIndex, 0, 1, 1, kNoIndex}))}), out);
       },
       "", true},
      {"own tracker fails", [](std::ostream& out) { return checkNode(node(trackerOf({}), {}), out); },
       "    mMeshInfos is empty!\n  MeshTracker::check() failed!\nGTNode::check() failed!\n", false},
      // GTNSubdivision
      {"subdivision: null child", [](std::ostream& out) { return checkNode(subdivision({nullptr}), out); },
       "  GTNSubdivision has nullptr child!\nGTNSubdivision::check() failed!\n", false},
      {"subdivision: untracked child", [](std::ostream& out) { return checkNode(subdivision({node(nullptr)}), out); },
       "  GTNSubdivision child has no mesh tracker!\nGTNSubdivision::check() failed!\n", false},
      {"subdivision: root mesh past the stored meshes",
       [](std::ostream& out) {
         // Root mesh 1 exists and passes; 3 is beyond the two stored meshes.
         return checkNode(subdivision({node(plainTracker({1, 3}))}), out);
       },
       "  GTNSubdivision child has invalid root mesh index: 3 >= 2!\nGTNSubdivision::check() failed!\n", false},
      {"subdivision: root vertex past the root mesh",
       [](std::ostream& out) {
         // The kNoIndex entry is skipped, not reported as out of range. The quad has four
         // vertices, so 4 is the first invalid index.
         return checkNode(subdivision({node(vertexTracker({0, kNoIndex, 4}, {0}))}), out);
       },
       "  GTNSubdivision child has invalid root vertex index: 4 >= 4!\nGTNSubdivision::check() failed!\n", false},
      {"subdivision: root face past the root mesh",
       [](std::ostream& out) {
         return checkNode(subdivision({node(vertexTracker({0}, {0, 1}))}), out);
       },
       "  GTNSubdivision child has invalid root face index: 1 >= 1!\nGTNSubdivision::check() failed!\n", false},
      {"subdivision: root points counted",
       [](std::ostream& out) {
         // Both infos refer to the point mesh. The first uses the last valid indices, vertex 4 and
         // point 2; the second goes one past each. Two lines are expected because a bad vertex
         // does not stop the face check.
         return checkNode(subdivision({node(trackerOf({{1, IndexList{4, 0}, {2}}, {1, IndexList{5}, {3}}}))}), out);
       },
       "  GTNSubdivision child has invalid root vertex index: 5 >= 5!\n"
       "  GTNSubdivision child has invalid root face index: 3 >= 3!\nGTNSubdivision::check() failed!\n",
       false},
      {"subdivision: valid children",
       [](std::ostream& out) {
         // The second child has no component tracker, so its root mesh indices are all there is to
         // check. The children may differ in their tracking, as the subdivision compares them with
         // its stored meshes.
         return checkNode(subdivision({node(vertexTracker({3, 2}, {0})), node(plainTracker({1, 0}))}), out);
       },
       "", true},
      // GTNNewAsset
      {"new asset: two children",
       [](std::ostream& out) {
         // The children are untracked, as a new asset's child should be, so the count is the one
         // thing wrong.
         return checkNode(newAsset(plainTracker(), {node(nullptr), node(nullptr)}), out);
       },
       "  GTNNewAsset has 2 children! Expected 1!\nGTNNewAsset::check() failed!\n", false},
      {"new asset: no child", [](std::ostream& out) { return checkNode(newAsset(plainTracker(), {}), out); },
       "  GTNNewAsset has 0 children! Expected 1!\nGTNNewAsset::check() failed!\n", false},
      {"new asset: null child", [](std::ostream& out) { return checkNode(newAsset(plainTracker(), {nullptr}), out); },
       "  GTNNewAsset has nullptr child!\nGTNNewAsset::check() failed!\n", false},
      {"new asset: tracked child",
       [](std::ostream& out) { return checkNode(newAsset(plainTracker(), {node(plainTracker())}), out); },
       "  GTNNewAsset child has a mesh tracker! Expected to have none!\nGTNNewAsset::check() failed!\n", false},
      {"new asset: own tracker fails",
       [](std::ostream& out) { return checkNode(newAsset(trackerOf({}), {node(nullptr)}), out); },
       "    mMeshInfos is empty!\n  MeshTracker::check() failed!\nGTNNewAsset::check() failed!\n", false},
      {"new asset: valid", [](std::ostream& out) { return checkNode(newAsset(plainTracker(), {leaf()}), out); }, "",
       true},
      // GTNLeaf
      {"leaf with children",
       [](std::ostream& out) {
         auto made = leaf();
         made->mChildren.push_back(leaf());
         return checkNode(made, out);
       },
       "  GTNLeaf has children!\nGTNLeaf::check() failed!\n", false},
      {"leaf: own tracker fails", [](std::ostream& out) { return checkNode(leaf(trackerOf({})), out); },
       "    mMeshInfos is empty!\n  MeshTracker::check() failed!\nGTNLeaf::check() failed!\n", false},
      // The descent
      {"descent into a failing grandchild",
       [](std::ostream& out) {
         // The failure sits two levels below the root and beside a valid leaf. The expected text
         // has the failing leaf's lines alone: the nodes above pass the false answer up without a
         // line of their own.
         auto grandchild = leaf();
         grandchild->mChildren.push_back(leaf());
         return checkNode(node(nullptr, {node(nullptr, {leaf(), grandchild})}), out);
       },
       "  GTNLeaf has children!\nGTNLeaf::check() failed!\n", false},
      {"a tracked tree",
       [shared](std::ostream& out) {
         // The new asset ends the tracking for its subtree, so an untracked node below it is right
         // although the tree above is tracked. The last leaf has an equal copy instead of the
         // shared object.
         return checkNode(node(shared, {node(shared, {newAsset(shared, {node(nullptr, {leaf()})}), leaf(shared)}),
                                        leaf(vertexTracker())}),
                          out);
       },
       "", true},
      {"no descent below a failing node",
       [](std::ostream& out) {
         // The second child has a null child too and would write the same two lines again. They
         // are expected once, so the check of the root stops before going down.
         return checkNode(node(nullptr, {nullptr, node(nullptr, {nullptr})}), out);
       },
       "  GTNode has nullptr child!\nGTNode::check() failed!\n", false},
  };
}

/// Thousands grouped with an apostrophe, as some locales do.
struct GroupingPunct : std::numpunct<char> {
  char do_thousands_sep() const override { return '\''; }
  // The character with the value 3, not the digit: groups of three digits, repeated to the left.
  std::string do_grouping() const override { return "\3"; }
};

// Test that every check writes exactly its documented lines, numbers in
// decimal even on a stream set to hexadecimal with grouped thousands, and
// answers as documented.
TEST(TrackingCheck, MessagesAndAnswers) {
  for (const CheckCase& c : checkCases()) {
    // Adds the case name to the failures below, which would otherwise point at the same two lines
    // for the whole table.
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    // The locale takes over the facet and deletes it with its last copy, so the plain new needs no
    // delete.
    out.imbue(std::locale(out.getloc(), new GroupingPunct));
    // Stays in effect for later integers on this stream, so a check that does not set decimal
    // itself fails the comparison.
    out << std::hex;
    // The check runs here and fills the stream, so this line must come before the text is
    // compared.
    EXPECT_EQ(c.expectedAnswer, c.check(out));
    EXPECT_EQ(c.expectedText, out.str());
  }
}

// Test that meshTypeName names the mesh types and nothing else.
TEST(TrackingCheck, MeshTypeNames) {
  EXPECT_EQ(std::wstring(L"faces"), meshTypeName(1));
  EXPECT_EQ(std::wstring(L"edges"), meshTypeName(2));
  EXPECT_EQ(std::wstring(L"vertices"), meshTypeName(3));
  // Values next to the valid range and a negative one give an empty name rather than an error.
  EXPECT_EQ(std::wstring(), meshTypeName(0));
  EXPECT_EQ(std::wstring(), meshTypeName(4));
  EXPECT_EQ(std::wstring(), meshTypeName(-1));
}

// Test that every node class restores nothing from no child results: no
// shape, the node's own tracker, no new shape made.
TEST(TrackingCheck, RestoreWithoutChildResultsMakesNothing) {
  // One node of each class. Only the new asset has a tracker, so it is the one that shows the
  // node's own tracker being handed out; for the others the comparison below is between null
  // pointers.
  const std::vector<std::shared_ptr<GTNode>> nodes{node(nullptr), leaf(), newAsset(plainTracker(), {}),
                                                   subdivision({})};
  for (const std::shared_ptr<GTNode>& n : nodes) {
    GTNode::Result out;
    std::wstring warning;
    // False means that no new shape was made, so there is nothing for the caller to delete.
    EXPECT_FALSE(n->restore(2, {}, out, warning));
    EXPECT_EQ(out.mShape, nullptr);
    EXPECT_EQ(out.mMeshTracker, n->mMeshTracker);
    EXPECT_TRUE(warning.empty());
  }
}

} // namespace
