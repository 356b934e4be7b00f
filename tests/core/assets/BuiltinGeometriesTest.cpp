//===- tests/core/assets/BuiltinGeometriesTest.cpp - Built-in geometries --===//
#include "core/assets/BuiltinAssetsTestSupport.h"
#include "support/Thrown.h"

#include "core/assets/BuiltinAssets.h"
#include "core/assets/BuiltinGeometryName.h"
#include "core/assets/BuiltinMeshes.h"
#include "core/materials/PlenwickShader.h"
#include "core/textures/TextureImpl.h"
#include "util/Mesh.h"
#include "util/StringConversion.h"
#include "util/mesh/PrimitiveMeshes.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdx::BuiltinAssets;
using vrdx::BuiltinGeometryKind;
using vrdx::BuiltinGeometryName;
using vrdx::URI;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;

// The path is appended as it stands, so "cube:notex" becomes "builtin:cube:notex" with its second
// colon kept.
std::shared_ptr<URI> builtin(const std::wstring& path) {
  return URI::create(L"builtin:" + path);
}

// The first two values are normal answers and the last two are exception types, which lets one
// table column describe every ending.
enum class Verdict { Builtin, NotBuiltin, InvalidArgument, OutOfRange };

// How \p call ends: its answer, or the kind and text of what it throws.
template <typename F> std::pair<Verdict, std::string> verdictOfCall(F call) {
  // The two exception types are siblings under std::logic_error, so the order of the handlers does
  // not matter. Anything else thrown passes through and fails the test. Normal answers carry an
  // empty text, which is what the tables list for them.
  try {
    return {call() ? Verdict::Builtin : Verdict::NotBuiltin, ""};
  } catch (const std::invalid_argument& e) {
    return {Verdict::InvalidArgument, e.what()};
  } catch (const std::out_of_range& e) {
    return {Verdict::OutOfRange, e.what()};
  }
}

// What isBuiltinGeometry makes of the path.
std::pair<Verdict, std::string> verdictOf(const std::wstring& path) {
  // The URI is built inside the lambda, so an exception from creating it would be sorted into a
  // verdict as well.
  return verdictOfCall([&] { return BuiltinAssets::isBuiltinGeometry(builtin(path)); });
}

// Test the names, in their order of testing, with their counts and limits.
TEST(BuiltinGeometries, NameTable) {
  // The limits are tested on both sides: 4096 x 256 is exactly 1048576 cells and passes, while
  // 4096 x 257 is 1052672 and fails. 2000 x 2000 fails on its 4000000 cells although each count is
  // below 4096. In "sphere_-1_8" std::stoull accepts the minus sign and wraps to
  // 18446744073709551615, so the count limit refuses it, not the conversion. Twenty nines exceed
  // 64 bits, so there the conversion itself throws and its own text is expected.
  const struct {
    const wchar_t* path;
    Verdict verdict;
    BuiltinGeometryKind kind;
    // Names with one count leave second at 0, and names without counts leave both at 0. Names that
    // are not built in must report zeros too, even "sphere_2_8", whose numbers can be read.
    uint64_t first, second;
    const char* error;
  } rows[] = {
      {L"cube", Verdict::Builtin, BuiltinGeometryKind::Cube, 0, 0, ""},
      {L"cube:notex", Verdict::Builtin, BuiltinGeometryKind::CubeNoTex, 0, 0, ""},
      {L"sphere_16_8", Verdict::Builtin, BuiltinGeometryKind::Sphere, 16, 8, ""},
      {L"sphere_3_2", Verdict::Builtin, BuiltinGeometryKind::Sphere, 3, 2, ""},
      {L"sphere_16", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"sphere_", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"sphere_2_8", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"sphere_3_1", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"sphere_1_6_8", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"sphere__8", Verdict::InvalidArgument, BuiltinGeometryKind::None, 0, 0, "invalid stoull argument"},
      {L"sphere_8_", Verdict::InvalidArgument, BuiltinGeometryKind::None, 0, 0, "invalid stoull argument"},
      {L"cylinder_3", Verdict::Builtin, BuiltinGeometryKind::Cylinder, 3, 0, ""},
      {L"cylinder_2", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"cylinder_3abc", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"cylinder_x", Verdict::InvalidArgument, BuiltinGeometryKind::None, 0, 0, "invalid stoull argument"},
      {L"cylinder_", Verdict::InvalidArgument, BuiltinGeometryKind::None, 0, 0, "invalid stoull argument"},
      {L"cone_8", Verdict::Builtin, BuiltinGeometryKind::Cone, 8, 0, ""},
      {L"quad_xy", Verdict::Builtin, BuiltinGeometryKind::QuadXY, 0, 0, ""},
      {L"quad_yz", Verdict::Builtin, BuiltinGeometryKind::QuadYZ, 0, 0, ""},
      {L"quad_zx", Verdict::Builtin, BuiltinGeometryKind::QuadZX, 0, 0, ""},
      {L"quad_xz", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"disk_xy_4", Verdict::Builtin, BuiltinGeometryKind::DiskXY, 4, 0, ""},
      {L"disk_yz_4", Verdict::Builtin, BuiltinGeometryKind::DiskYZ, 4, 0, ""},
      {L"disk_zx_4", Verdict::Builtin, BuiltinGeometryKind::DiskZX, 4, 0, ""},
      {L"disk_zx_2", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"unknownasset", Verdict::Builtin, BuiltinGeometryKind::UnknownAsset, 0, 0, ""},
      {L"donut", Verdict::Builtin, BuiltinGeometryKind::Donut, 0, 0, ""},
      {L"point", Verdict::Builtin, BuiltinGeometryKind::Point, 0, 0, ""},
      {L"nothing", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      {L"Cube", Verdict::NotBuiltin, BuiltinGeometryKind::None, 0, 0, ""},
      // The limits: 4096 per count, 1048576 sphere cells.
      {L"cylinder_4096", Verdict::Builtin, BuiltinGeometryKind::Cylinder, 4096, 0, ""},
      {L"sphere_4096_256", Verdict::Builtin, BuiltinGeometryKind::Sphere, 4096, 256, ""},
      {L"sphere_5000_8", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "builtin geometry 'sphere_5000_8': count out of range"},
      {L"sphere_4096_257", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "builtin geometry 'sphere_4096_257': count out of range"},
      {L"sphere_2000_2000", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "builtin geometry 'sphere_2000_2000': count out of range"},
      {L"sphere_-1_8", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "builtin geometry 'sphere_-1_8': count out of range"},
      {L"cylinder_100000000", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "builtin geometry 'cylinder_100000000': count out of range"},
      {L"disk_xy_4097", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "builtin geometry 'disk_xy_4097': count out of range"},
      {L"cone_99999999999999999999", Verdict::OutOfRange, BuiltinGeometryKind::None, 0, 0,
       "stoull argument out of range"},
  };
  for (const auto& row : rows) {
    const auto [verdict, error] = verdictOf(row.path);
    EXPECT_EQ(verdict, row.verdict) << row.path;
    EXPECT_EQ(error, row.error) << row.path;
    // A throwing name has no parsed result to compare. A name that is merely not built in goes on,
    // because parsing it must return the kind None instead of failing.
    if (row.verdict != Verdict::Builtin && row.verdict != Verdict::NotBuiltin)
      continue;
    const BuiltinGeometryName name = vrdx::parseBuiltinGeometryName(row.path);
    EXPECT_EQ(name.kind, row.kind) << row.path;
    EXPECT_EQ(name.first, row.first) << row.path;
    EXPECT_EQ(name.second, row.second) << row.path;
  }
  // The path alone is not enough: "cube" is a valid name, but the scheme is wrong.
  EXPECT_FALSE(BuiltinAssets::isBuiltinGeometry(URI::create(L"file:/cube")));
}

// This goes straight from the parser to the mesh maker and past BuiltinAssets, so the caller owns
// a mesh that no memo shares. Tests that do not look at the name can leave it at "m".
std::unique_ptr<util::Mesh> meshOf(const std::wstring& path, const std::string& meshName = "m") {
  return vrdx::makeBuiltinMesh(vrdx::parseBuiltinGeometryName(path), meshName);
}

// The unit normal of a face's corners by Newell's sum, as the corners wind.
V windingNormal(const util::Mesh& mesh, const util::MeshFace& face) {
  // Each edge adds its share to the three components, and the sum is twice the face's area along
  // its normal. For the cube face 0, 1, 2, 3 only the edge from (1, 0, 0) to (1, 0, 1) counts: n.y
  // = (0 - 1) x (1 + 1) = -2, which scales to (0, -1, 0). Reversing the corners flips the sign,
  // which is how the tests detect wrong winding.
  V n(0, 0, 0);
  const size_t k = face.mVertexIndices.size();
  for (size_t i = 0; i < k; ++i) {
    const V& a = mesh.mVertexCoords[face.mVertexIndices[i]];
    // The modulo closes the polygon by pairing the last corner with the first.
    const V& b = mesh.mVertexCoords[face.mVertexIndices[(i + 1) % k]];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  // A face without area gives length 0 and a result that is not a number, so it equals no expected
  // normal.
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return V(n.x / length, n.y / length, n.z / length);
}

// An empty result means that the face has no index layer 0. Otherwise there is one coordinate per
// entry, in the order of the face's corners, since index layer 0 points into uv set 0.
std::vector<UV> faceUVs(const util::Mesh& mesh, const util::MeshFace& face) {
  std::vector<UV> uvs;
  if (!face.mIndexLayers.hasLayer(0))
    return uvs;
  for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
    uvs.push_back(mesh.mUVSets[0][face.mIndexLayers.at(0, i)]);
  return uvs;
}

// Test both cubes: the unit cube's corners and faces with their normals,
// uv set 0 of the textured one and none on the other.
TEST(BuiltinGeometries, Cubes) {
  // Corners 0 to 3 lie at y = 0, and corner i + 4 lies directly above corner i at y = 1.
  const std::vector<V> corners{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  // The rows follow the order of the mesh's faces, and the corner lists are compared as sequences.
  // A list that starts at another corner fails even if it winds the same way, because the texture
  // coordinates are assigned by position.
  const struct {
    util::IndexList corners;
    V normal;
  } faces[] = {{{0, 1, 2, 3}, {0, -1, 0}}, {{7, 6, 5, 4}, {0, 1, 0}},  {{3, 2, 6, 7}, {0, 0, 1}},
               {{2, 1, 5, 6}, {1, 0, 0}},  {{1, 0, 4, 5}, {0, 0, -1}}, {{0, 3, 7, 4}, {-1, 0, 0}}};
  for (const wchar_t* path : {L"cube", L"cube:notex"}) {
    // The comparison goes through std::wstring because comparing the two pointers would not
    // compare the text.
    const bool textured = std::wstring(path) == L"cube";
    const auto mesh = meshOf(path, "builtin:x");
    EXPECT_EQ(mesh->mName, "builtin:x");
    EXPECT_EQ(mesh->mVertexCoords, corners) << path;
    ASSERT_EQ(mesh->mFaces.size(), 6u) << path;
    for (size_t f = 0; f < 6; ++f) {
      EXPECT_EQ(mesh->mFaces[f].mVertexIndices, faces[f].corners) << path << " " << f;
      EXPECT_EQ(mesh->mFaces[f].mNormal, faces[f].normal) << path << " " << f;
      // Counter-clockwise seen from outside: the winding agrees with the normal.
      EXPECT_EQ(windingNormal(*mesh, mesh->mFaces[f]), faces[f].normal) << path << " " << f;
      if (textured)
        EXPECT_EQ(faceUVs(*mesh, mesh->mFaces[f]), (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})) << f;
      else
        EXPECT_TRUE(faceUVs(*mesh, mesh->mFaces[f]).empty()) << f;
    }
    // The untextured cube must lack the coordinates themselves, not just the faces' indices into
    // them.
    EXPECT_EQ(mesh->mUVSets[0].empty(), !textured) << path;
  }
}

// Test the quads and disks of the three planes: the coordinate across the
// plane is 0 exactly, and each quad winds counter-clockwise seen from the
// plane's positive normal axis, as the stored face normal says.
TEST(BuiltinGeometries, QuadsAndDisksInTheirPlanes) {
  const struct {
    const wchar_t* path;
    int across; // 0 x, 1 y, 2 z
    size_t sides;
  } rows[] = {{L"quad_xy", 2, 4},   {L"quad_yz", 0, 4},   {L"quad_zx", 1, 4},  {L"disk_xy_4", 2, 4},
              {L"disk_yz_4", 0, 4}, {L"disk_zx_4", 1, 4}, {L"disk_xy_7", 2, 7}};
  for (const auto& row : rows) {
    const auto mesh = meshOf(row.path);
    // The conditional below yields a reference to one component, so the assignment sets just that
    // one; across = 1 gives the axis (0, 1, 0).
    V axis(0, 0, 0);
    (row.across == 0 ? axis.x : row.across == 1 ? axis.y : axis.z) = 1.0;
    // The comparison has no tolerance, so a coordinate left over from trigonometry, such as 6e-17
    // for the cosine of a right angle, would fail.
    for (const V& p : mesh->mVertexCoords)
      EXPECT_EQ(row.across == 0 ? p.x : row.across == 1 ? p.y : p.z, 0.0) << row.path;
    ASSERT_EQ(mesh->mFaces.size(), 1u) << row.path;
    const util::MeshFace& face = mesh->mFaces[0];
    // A disk is a single polygon with all its sides, not a fan of triangles.
    EXPECT_EQ(face.mVertexIndices.size(), row.sides) << row.path;
    EXPECT_EQ(face.mNormal, axis) << row.path;
    const V winding = windingNormal(*mesh, face);
    // All corners have 0 across the plane, so the other two components of the sum vanish and the
    // product is close to 1 or -1. Its sign alone tells the winding.
    EXPECT_GT(winding.x * axis.x + winding.y * axis.y + winding.z * axis.z, 0.0) << row.path;
  }
  // The quads keep their corners' order and texture coordinates.
  const auto xy = meshOf(L"quad_xy");
  EXPECT_EQ(xy->mVertexCoords, (std::vector<V>{{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}));
  EXPECT_EQ(faceUVs(*xy, xy->mFaces[0]), (std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  const auto yz = meshOf(L"quad_yz");
  // This quad starts at its corner with positive y and z, while quad_xy starts at its lowest
  // corner. Starting elsewhere would keep the shape but fail here.
  EXPECT_EQ(yz->mVertexCoords, (std::vector<V>{{0, 0.5, 0.5}, {0, -0.5, 0.5}, {0, -0.5, -0.5}, {0, 0.5, -0.5}}));
}

// Test the counted solids: the sphere's vertex count is (bands - 1) x
// segments + 2.
TEST(BuiltinGeometries, CountedSolids) {
  // Eight bands have seven rings of 16 vertices between them, and the two poles make it 114.
  EXPECT_EQ(meshOf(L"sphere_16_8")->mVertexCoords.size(), (8u - 1u) * 16u + 2u);
  // The smallest sphere has one ring of three vertices and two poles.
  EXPECT_EQ(meshOf(L"sphere_3_2")->mVertexCoords.size(), 5u);
  for (const wchar_t* path : {L"cylinder_3", L"cone_8", L"sphere_4_3"}) {
    const auto mesh = meshOf(path, "builtin:solid");
    EXPECT_EQ(mesh->mName, "builtin:solid");
    EXPECT_FALSE(mesh->mFaces.empty()) << path;
  }
}

// Test the point and the donut.
TEST(BuiltinGeometries, PointAndDonut) {
  const auto point = meshOf(L"point", "builtin:point");
  // The mesh is returned through a pointer to the base class, so the cast checks that the derived
  // type was really created.
  EXPECT_NE(dynamic_cast<const util::PointMesh*>(point.get()), nullptr);
  EXPECT_EQ(point->mVertexCoords, (std::vector<V>{{0, 0, 0}}));
  ASSERT_EQ(point->mPoints.size(), 1u);
  EXPECT_EQ(point->mPoints[0].mVertexIndices, util::IndexList{0});
  // A lone point has no direction, so its normal stays zero.
  EXPECT_EQ(point->mPoints[0].mNormal, V(0, 0, 0));
  EXPECT_TRUE(point->mFaces.empty());
  EXPECT_TRUE(point->mLines.empty());

  const auto donut = meshOf(L"donut", "ignored");
  // The donut keeps its own name whatever the caller passes, unlike the other meshes tested here.
  EXPECT_EQ(donut->mName, "builtin:donut");
  EXPECT_EQ(donut->mVertexCoords.size(), 16u);
  EXPECT_EQ(donut->mFaces.size(), 12u);
}

// Test the fixed names' mesh names: the text of their "builtin:" URIs.
TEST(BuiltinGeometries, FixedMeshNames) {
  EXPECT_EQ(vrdx::fixedGeometryMeshName(BuiltinGeometryKind::Cube), "builtin:cube");
  EXPECT_EQ(vrdx::fixedGeometryMeshName(BuiltinGeometryKind::CubeNoTex), "builtin:cube:notex");
  EXPECT_EQ(vrdx::fixedGeometryMeshName(BuiltinGeometryKind::QuadYZ), "builtin:quad_yz");
  EXPECT_EQ(vrdx::fixedGeometryMeshName(BuiltinGeometryKind::UnknownAsset), "builtin:unknownasset");
  // A sphere's name depends on its counts, so there is no fixed text and the answer is empty.
  EXPECT_EQ(vrdx::fixedGeometryMeshName(BuiltinGeometryKind::Sphere), "");
}

// Test the placeholder's material: item 0 of "diffuseMap" is the storage
// of the very texture answered for "builtin:unknownasset.png", with that URI
// text; the cube under it is the textured one.
TEST(BuiltinGeometries, PlaceholderMaterial) {
  // The shader is defined before the placeholder mesh is made and before its key is looked up.
  // Each test that needs it does this itself and so does not rely on another test having run
  // first.
  vrd::definePlenwickShader();
  const auto mesh = meshOf(L"unknownasset", "builtin:unknownasset");
  EXPECT_EQ(mesh->mName, "builtin:unknownasset");
  EXPECT_EQ(mesh->mFaces.size(), 6u);
  EXPECT_EQ(mesh->mUVSets[0].size(), 4u);
  // One key serves both lookups below: the texture and its URI text are stored under the same
  // shader attribute.
  const uint64_t key = util::Shader::getDefaultShader().getKeyIndex(L"diffuseMap");
  uint64_t count = 0;
  const std::shared_ptr<const util::Texture>* textures = mesh->mMaterial.findTextures(key, &count);
  ASSERT_NE(textures, nullptr);
  // The count is checked before item 0 is read.
  ASSERT_GE(count, 1u);
  const auto expected = BuiltinAssets::getBuiltinTexture(URI::create(L"builtin:unknownasset.png"));
  // This compares pointers, not pixels: the material has to share the storage of the texture that
  // BuiltinAssets hands out, and an equal copy would fail.
  EXPECT_EQ(textures[0], dynamic_cast<const vrdx::TextureImpl&>(*expected).getStorage());
  const std::wstring* uris = mesh->mMaterial.findStrings(key, &count);
  ASSERT_NE(uris, nullptr);
  EXPECT_EQ(uris[0], L"builtin:unknownasset.png");
}

// Unlike meshOf, this takes the whole URI text and asks BuiltinAssets, so repeated requests can
// return a shared object.
std::shared_ptr<vrdx::Geometry> geometry(const std::wstring& text) {
  return BuiltinAssets::getBuiltinGeometry(URI::create(text));
}

// Test the geometry answers along the name table: a built-in name has its
// own geometry, whose one mesh and proxy carry the name's URI text; any other
// name answers the cube; a throwing name throws the same from both
// functions.
TEST(BuiltinGeometries, GeometryAnswers) {
  vrd::definePlenwickShader();
  // The cube is fetched first as the reference, because it is also the answer for names that are
  // not built in.
  const auto cube = geometry(L"builtin:cube");
  const struct {
    const wchar_t* path;
    bool own; // false: the cube
  } rows[] = {
      {L"cube:notex", true},     {L"sphere_16_8", true},   {L"sphere_3_2", true}, {L"sphere_16", false},
      {L"sphere_2_8", false},    {L"sphere_1_6_8", false}, {L"cylinder_3", true}, {L"cylinder_2", false},
      {L"cylinder_3abc", false}, {L"cone_8", true},        {L"quad_xy", true},    {L"quad_yz", true},
      {L"quad_zx", true},        {L"disk_xy_4", true},     {L"disk_yz_4", true},  {L"disk_zx_4", true},
      {L"unknownasset", true},   {L"donut", true},         {L"point", true},      {L"nothing", false},
  };
  for (const auto& row : rows) {
    const auto g = geometry(std::wstring(L"builtin:") + row.path);
    ASSERT_NE(g, nullptr) << row.path;
    // Falling back means returning the very same cube object; another cube with equal contents
    // would not pass.
    if (!row.own) {
      EXPECT_EQ(g, cube) << row.path;
      continue;
    }
    EXPECT_NE(g, cube) << row.path;
    // Mesh and proxy names are narrow strings, so the wide path is converted before comparing.
    const std::string text = "builtin:" + util::toUTF8FromUTF16(row.path);
    const GeometryAssetProxyRef proxy = vrdtest::coreProxyOf(g);
    EXPECT_EQ(proxy->mName, text);
    ASSERT_EQ(proxy->mMeshes.size(), 1u) << row.path;
    EXPECT_EQ(proxy->mMeshes[0]->mName, text);
    // The public geometry must show the same single mesh as the core proxy behind it.
    EXPECT_EQ(g->getMeshes().size(), 1u) << row.path;
  }
  EXPECT_EQ(vrdtest::coreProxyOf(cube)->mName, "builtin:cube");
  EXPECT_EQ(geometry(L"file:/cube"), cube);
  // Even a path that would be a valid sphere gives the cube under another scheme.
  EXPECT_EQ(geometry(L"file:/sphere_8_4"), cube);

  for (const wchar_t* path : {L"cylinder_x", L"cylinder_", L"sphere__8", L"sphere_5000_8", L"cylinder_100000000",
                              L"sphere_-1_8", L"sphere_2000_2000"}) {
    // The expected ending comes from isBuiltinGeometry, so the type of the exception and its text
    // must both agree between the two functions.
    const auto expected = verdictOf(path);
    // A text is present only when something was thrown. Without this check, two calls that both
    // returned normally could match and the row would prove nothing.
    ASSERT_FALSE(expected.second.empty()) << path;
    // The null comparison turns the geometry into the yes or no that verdictOfCall expects.
    EXPECT_EQ(verdictOfCall([&] { return geometry(std::wstring(L"builtin:") + path) != nullptr; }), expected) << path;
  }
}

// Test the memos of counted geometries: keyed by the counts, named and
// addressed by the request that made the entry.
TEST(BuiltinGeometries, CountedGeometriesMemoisedByCounts) {
  // No other test in this file asks for 11 sides, so this request is the one that makes the entry.
  // An earlier plain "cone_11" in the same process would have given the entry its own URI, and the
  // next checks would fail.
  const auto first = geometry(L"builtin:cone_11?made=first");
  EXPECT_EQ(first->getURI()->wstring(), L"builtin:cone_11?made=first");
  EXPECT_EQ(vrdtest::coreProxyOf(first)->mMeshes[0]->mName, "builtin:cone_11?made=first");
  // The query is not part of the memo's key, so the plain name finds the same object, which still
  // carries the first request's URI.
  EXPECT_EQ(geometry(L"builtin:cone_11"), first);
  EXPECT_EQ(geometry(L"builtin:cone_8"), geometry(L"builtin:cone_8"));
  EXPECT_NE(geometry(L"builtin:cone_8"), geometry(L"builtin:cone_9"));
  // Equal counts do not make different kinds share an entry.
  EXPECT_NE(geometry(L"builtin:cylinder_8"), geometry(L"builtin:cone_8"));
  // The three disk planes keep separate memos.
  EXPECT_NE(geometry(L"builtin:disk_xy_5"), geometry(L"builtin:disk_yz_5"));
  EXPECT_NE(geometry(L"builtin:disk_yz_5"), geometry(L"builtin:disk_zx_5"));
  EXPECT_EQ(geometry(L"builtin:sphere_5_3"), geometry(L"builtin:sphere_5_3"));
  // Both counts belong to the key in their order: 5 segments with 3 bands is not 3 segments with 5
  // bands.
  EXPECT_NE(geometry(L"builtin:sphere_5_3"), geometry(L"builtin:sphere_3_5"));
}

// Test the placeholder geometry: the textured cube named
// "builtin:unknownasset" whose diffuse map item 0 is the very texture of
// "builtin:unknownasset.png".
TEST(BuiltinGeometries, PlaceholderGeometry) {
  vrd::definePlenwickShader();
  const auto g = BuiltinAssets::getBuiltinGeometry(BuiltinAssets::getUnknownAssetURI());
  // The dedicated URI and the spelled-out name must lead to one object.
  EXPECT_EQ(geometry(L"builtin:unknownasset"), g);
  const GeometryAssetProxyRef proxy = vrdtest::coreProxyOf(g);
  ASSERT_EQ(proxy->mMeshes.size(), 1u);
  const util::Mesh& mesh = *proxy->mMeshes[0];
  EXPECT_EQ(mesh.mName, "builtin:unknownasset");
  const uint64_t key = util::Shader::getDefaultShader().getKeyIndex(L"diffuseMap");
  const std::shared_ptr<const util::Texture>* textures = mesh.mMaterial.findTextures(key);
  // This stops the test before item 0 is read from a null pointer.
  ASSERT_NE(textures, nullptr);
  const auto texture = BuiltinAssets::getBuiltinTexture(URI::create(L"builtin:unknownasset.png"));
  // The mesh inside the shared geometry is checked here, while PlaceholderMaterial checks a
  // freshly made one, so both ways of reaching the placeholder must end at one texture storage.
  EXPECT_EQ(textures[0], dynamic_cast<const vrdx::TextureImpl&>(*texture).getStorage());
  EXPECT_EQ(mesh.mMaterial.findStrings(key)[0], L"builtin:unknownasset.png");
}

} // namespace
