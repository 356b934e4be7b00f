//===- tests/codecs/shapebuffer/ImportRoundTripTest.cpp - Written buffers read back ===//
//
// Buffers written by the shape-buffer encoder's record writer, and buffers
// from the reference writer's field documents, are decoded and compared
// with the source meshes and with GDAL's reading of the same bytes. The end
// to end case expands a buffer file in a resolve map and resolves its
// geometry, whose texture comes through the provider, the "shp" adaptor
// and the JPEG decoder of the real plug-ins.
//
//===----------------------------------------------------------------------===//
#include "CodecsPluginTest.h"
#include "MultiPatchFields.h"
#include "ShapeBufferFixtures.h"

#include "codecs/shapebuffer/MultiPatchWriter.h"
#include "codecs/shapebuffer/ShapeBufferDecoder.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"

#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/EncoderInfo.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/VRDUtils.h"

#include <ogr_api.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>

namespace {

using namespace sbtest;
using Point = std::array<double, 3>;

// Checks that buffers survive decoding, at three levels: against the source meshes, against
// another reader's view of the same bytes, and through a resolve map up to the decoded texture.
// Small hand-made meshes go through the record writer and this decode step, and helpers bring
// source and result into comparable form: corner lists for single faces, area plus vertex set for
// whole surfaces. The end-to-end fixtures share one check, fed once by a field document and once
// by the record writer with a real texture encoder.
std::shared_ptr<vrdx::Geometry> decodeBytes(const std::vector<uint8_t>& bytes, std::wstring& warnings) {
  shapebuffer::ShapeBufferDecoder decoder;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  decoder.decode(results, stream, nullptr, L"memory://rt/b.shapebuffer", nullptr, warnings);
  return std::dynamic_pointer_cast<vrdx::Geometry>(results.at(0));
}

// Materials need the started core's built-in shader.
class ShapeBufferImportRoundTrip : public CodecsPluginTest {};

// --- meshes of the round trip ------------------------------------------------

MeshSpec quads() {
  // Two quads joined at the edge between vertices 2 and 3, one facing up y and one facing z. The
  // second face pairs vertices 4 and 5 with uvs 1 and 0, so a reader that confuses uv indices with
  // position indices gives wrong uvs.
  return {{0, 0, 0, 2, 0, 0, 2, 0, -1, 0, 0, -1, 2, 1, -1, 0, 1, -1},
          {{{0, 1, 2, 3}, {}, {0, 0, 0, 0}, {0, 1, 2, 3}}, {{3, 2, 4, 5}, {}, {1, 1, 1, 1}, {3, 2, 1, 0}}},
          {0, 1, 0, 0, 0, 1},
          {0, 0, 1, 0, 1, 0.5, 0, 0.5},
          L"quads"};
}

MeshSpec squareWithHoles() {
  // Face 0 is a 4 by 4 square, and faces 1 and 2 are its holes, a unit square and a small
  // triangle. Both holes wind against the outer ring, which is why the triangle reads 8, 10, 9.
  // The triangular hole has three corners but must not be taken for a plain triangle.
  return {{0, 0, 0, 4, 0, 0, 4, 0, -4, 0, 0, -4, 1, 0, -1, 1, 0, -2, 2, 0, -2, 2, 0, -1, 3, 0, -3, 3.5, 0, -3, 3.5, 0,
           -3.5},
          {{{0, 1, 2, 3}, {1, 2}}, {{4, 5, 6, 7}}, {{8, 10, 9}}},
          {},
          {},
          L"holes"};
}

// Three triangles, each sharing an edge with the one before. The uv value 0.3 has no exact float
// form, so the test rounds the expected uvs to float before comparing.
MeshSpec triangles() {
  return {{0, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0, 0.5, 3, 0},
          {{{0, 1, 2}, {}, {0, 0, 0}, {0, 1, 2}}, {{0, 2, 3}, {}, {0, 0, 0}, {0, 2, 3}}, {{3, 2, 4}, {}, {0, 0, 0}, {3, 2, 4}}},
          {0, 0, 1},
          {0.125, 0.25, 0.5, 0.25, 0.5, 0.75, 0.125, 0.75, 0.3, 1},
          L"triangles"};
}

// Positions (or other triples) of a face's corners, with one repeated
// neighbour (a ring's closing point) removed.
std::vector<Point> withoutRepeat(std::vector<Point> corners) {
  // The index wraps, so a closing point equal to the first is found at the end: A B C D A loses
  // its first A and becomes B C D A, a rotation of the ring. Lists of three corners or fewer are
  // left as they are.
  for (size_t i = 0; i < corners.size() && corners.size() > 3; ++i)
    if (corners[i] == corners[(i + 1) % corners.size()]) {
      corners.erase(corners.begin() + static_cast<long>((i + 1) % corners.size()));
      // One removal is the limit. A second repeated corner stays in the list and makes the later
      // size comparison fail.
      break;
    }
  return corners;
}

// Tries each rotation of a against b with exact equality: A B C D matches C D A B at shift 2. A
// reversed ring of distinct corners does not match, so winding is checked too. Two empty lists
// compare as unequal, since no shift is tried; callers skip faces that have no normals or uvs.
bool cyclicEqual(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t shift = 0; shift < a.size(); ++shift) {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; ++i)
      same = a[(i + shift) % a.size()] == b[i];
    if (same)
      return true;
  }
  return false;
}

// Looks up each index in a flat array: with dimension 2, index 3 reads values 6 and 7. The missing
// third component stays 0, which lets uvs use the same type and comparison as positions.
std::vector<Point> corners(const std::vector<double>& values, const uint32_t* indices, uint32_t count,
                           int dimension = 3) {
  std::vector<Point> out;
  for (uint32_t i = 0; i < count; ++i) {
    Point p = {0, 0, 0};
    for (int k = 0; k < dimension; ++k)
      p[k] = values[dimension * indices[i] + k];
    out.push_back(p);
  }
  return out;
}

// The faces a record lists for \p mesh, in record order: the plain
// triangles, then each other face followed by its holes.
std::vector<uint32_t> recordFaceOrder(const MeshSpec& mesh) {
  // The holes must be known before any face is sorted, since a triangle may be the hole of another
  // face. A quad 0 followed by a separate triangle 1 gives the order 1, 0, while the square with
  // two holes gives 0, 1, 2.
  std::set<uint32_t> holes;
  for (const FaceSpec& f : mesh.faces)
    holes.insert(f.holes.begin(), f.holes.end());
  const auto plain = [&](uint32_t i) {
    // A triangle that has holes of its own is not plain either; it goes with the other faces so
    // that its holes can follow it.
    return mesh.faces[i].v.size() == 3 && !holes.count(i) && mesh.faces[i].holes.empty();
  };
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < mesh.faces.size(); ++i)
    if (plain(i))
      order.push_back(i);
  for (uint32_t i = 0; i < mesh.faces.size(); ++i)
    if (!plain(i) && !holes.count(i)) {
      // Holes are appended directly behind their face. Holes listed by a hole would be left out,
      // so the meshes here nest one level deep.
      order.push_back(i);
      order.insert(order.end(), mesh.faces[i].holes.begin(), mesh.faces[i].holes.end());
    }
  return order;
}

// Test meshes through the encoder's record writer and back: positions
// exact, normals and uvs as floats, faces as cyclic sequences once a ring's
// closing point is dropped, holes where they were, and the material values
// within the block fields' resolution.
TEST_F(ShapeBufferImportRoundTrip, EncoderBuffersDecodeToTheSourceMeshes) {
  // Two geometries, the first with two meshes, to show that materials follow the right mesh across
  // both boundaries.
  const std::vector<MeshSpec> first = {quads(), squareWithHoles()};
  const std::vector<MeshSpec> second = {triangles()};
  MaterialSpec red{0.9, 0.1, 0.3, 0.46, 40, false};
  MaterialSpec grey{0.5, 0.5, 0.5, 1, 128, true};
  FixedTextures textures;
  shapebuffer::Bytes bytes;
  // The outer material list runs parallel to the geometries. Red belongs to both meshes of the
  // first and comes back as materials 0 and 1; grey comes back as material 2.
  shapebuffer::writeMultiPatch({makeGeometry(first), makeGeometry(second)}, {{makeMaterial(red)}, {makeMaterial(grey)}},
                               1.0, textures, bytes, nullptr);
  std::wstring warnings;
  const auto geometry = decodeBytes(bytes, warnings);
  // All three source meshes come back merged into one, so the face counter below runs on from mesh
  // to mesh and is not reset.
  ASSERT_EQ(1u, geometry->getMeshes().size());
  const vrdx::Mesh& mesh = *geometry->getMeshes()[0];

  uint32_t face = 0;
  // One material per mesh, its geometry's.
  const std::vector<std::pair<const MeshSpec*, uint32_t>> meshes = {{&first[0], 0}, {&first[1], 1}, {&second[0], 2}};
  for (const auto& [spec, material] : meshes) {
    SCOPED_TRACE(util::toUTF8FromUTF16(spec->name));
    const std::vector<uint32_t> order = recordFaceOrder(*spec);
    // Index of this mesh's first face in the merged result, needed to turn source hole numbers
    // into decoded ones.
    const uint32_t base = face;
    for (uint32_t source : order) {
      ASSERT_LT(face, mesh.getFaceCount());
      const FaceSpec& f = spec->faces[source];
      // Can be one more than the source face's corner count when a ring keeps its closing point.
      // Normals and uvs are read with the same count, as they run parallel to the corners.
      const uint32_t n = mesh.getFaceVertexCount(face);
      EXPECT_TRUE(cyclicEqual(corners(spec->coords, f.v.data(), uint32_t(f.v.size())),
                              withoutRepeat(corners(mesh.getVertexCoords(), mesh.getFaceVertexIndices(face), n))))
          << "face " << source;
      // The square with holes has neither normals nor uvs, so these comparisons are skipped for
      // it.
      if (!f.n.empty()) {
        std::vector<double> floats;
        for (double c : spec->normals)
          floats.push_back(static_cast<float>(c));
        EXPECT_TRUE(cyclicEqual(corners(floats, f.n.data(), uint32_t(f.n.size())),
                                withoutRepeat(corners(mesh.getVertexNormalsCoords(),
                                                      mesh.getFaceVertexNormalIndices(face), n))))
            << "normals of face " << source;
      }
      if (!f.uv.empty()) {
        std::vector<double> floats;
        for (double c : spec->uvs)
          floats.push_back(static_cast<float>(c));
        // Stops the test if the counts differ, because the next step reads n uv indices of this
        // face.
        ASSERT_EQ(n, mesh.getFaceUVCount(face, 0));
        EXPECT_TRUE(cyclicEqual(corners(floats, f.uv.data(), uint32_t(f.uv.size()), 2),
                                withoutRepeat(corners(mesh.getUVCoords(0), mesh.getFaceUVIndices(face, 0), n, 2))))
            << "uvs of face " << source;
      }
      EXPECT_EQ(material, mesh.getFaceMaterialIndex(face));
      std::vector<uint32_t> holes;
      // A hole's decoded number is the mesh's base plus its place in the record order. The square
      // with holes follows two quads, so its base is 2, and its holes 1 and 2 are expected as
      // faces 3 and 4.
      for (uint32_t h : f.holes)
        holes.push_back(base + static_cast<uint32_t>(std::find(order.begin(), order.end(), h) - order.begin()));
      const uint32_t* decodedHoles = mesh.getFaceHolesIndices(face);
      EXPECT_EQ(holes, std::vector<uint32_t>(decodedHoles, decodedHoles + mesh.getFaceHolesCount(face)));
      ++face;
    }
  }
  // Catches surplus decoded faces, which the loop above would not visit.
  EXPECT_EQ(face, mesh.getFaceCount());

  ASSERT_EQ(3u, mesh.getMaterials().size());
  for (size_t m = 0; m < 3; ++m) {
    const MaterialSpec& spec = m < 2 ? red : grey;
    const vrdx::Material& material = *mesh.getMaterials()[m];
    const std::vector<double> colour = material.getFloatArray(L"diffuseColor");
    ASSERT_EQ(3u, colour.size());
    // The tolerance is one step of an 8-bit channel. A red of 0.9 is 229.5 steps, so it passes
    // whether it was stored as 229 or 230.
    EXPECT_NEAR(spec.r, colour[0], 1 / 255.0);
    EXPECT_NEAR(spec.g, colour[1], 1 / 255.0);
    EXPECT_NEAR(spec.b, colour[2], 1 / 255.0);
    EXPECT_NEAR(spec.opacity, material.getFloat(L"opacity"), 0.01);
    // The tolerance is a hundredth of 128, so a shininess of 40 may come back anywhere between
    // 38.72 and 41.28.
    EXPECT_NEAR(spec.shininess, material.getFloat(L"shininess"), 1.28);
    EXPECT_EQ(spec.doubleSided, material.getBool(L"doubleSided") != 0);
  }
}

// --- GDAL ---------------------------------------------------------------------

double ringArea(const std::vector<Point>& ring) {
  // Sums the cross products of neighbouring corners and halves the length of the sum, which works
  // for a flat ring in any plane. A unit square sums to (0, 0, 2) and gives 1. A repeated closing
  // point adds a zero product, so open and closed rings give the same area. The sign is lost, so
  // callers must subtract holes themselves.
  double s[3] = {0, 0, 0};
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % ring.size()];
    s[0] += a[1] * b[2] - a[2] * b[1];
    s[1] += a[2] * b[0] - a[0] * b[2];
    s[2] += a[0] * b[1] - a[1] * b[0];
  }
  return 0.5 * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

// What two readings of one buffer must agree on, even if they split the surface into faces
// differently. Vertices shared by several faces count once.
struct Surface {
  double area = 0;
  std::set<Point> vertices;
};

// Record coordinates (x, y, height) as mesh positions (x, height, -y).
void collectGdal(OGRGeometryH geometry, Surface& surface) {
  // Flattening drops the height and measure flags from the type, so that the 3D variants match the
  // plain constants below.
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
  if (type == wkbPolygon || type == wkbTriangle) {
    for (int r = 0; r < OGR_G_GetGeometryCount(geometry); ++r) {
      const OGRGeometryH ring = OGR_G_GetGeometryRef(geometry, r);
      std::vector<Point> points;
      for (int i = 0; i < OGR_G_GetPointCount(ring); ++i) {
        // Negating a y of 0 gives -0.0, which compares equal to 0.0, so the vertex sets still
        // match.
        const Point p = {OGR_G_GetX(ring, i), OGR_G_GetZ(ring, i), -OGR_G_GetY(ring, i)};
        points.push_back(p);
        surface.vertices.insert(p);
      }
      // Ring 0 is the outer boundary and later rings are holes, whose area is taken off.
      surface.area += (r == 0 ? 1 : -1) * ringArea(points);
    }
    return;
  }
  // Collections are walked down to their polygons and triangles. A geometry without parts, such as
  // a point, adds nothing.
  for (int g = 0; g < OGR_G_GetGeometryCount(geometry); ++g)
    collectGdal(OGR_G_GetGeometryRef(geometry, g), surface);
}

// Takes a copy of the bytes because the GDAL call wants a pointer to non-const data.
Surface gdalSurface(std::vector<uint8_t> bytes) {
  Surface surface;
  OGRGeometry* geometry = nullptr;
  EXPECT_EQ(0, OGRCreateFromShapeBin(bytes.data(), &geometry, static_cast<int>(bytes.size())));
  // After a failed read the surface stays empty, and the caller's comparison of areas fails as
  // well.
  if (geometry == nullptr)
    return surface;
  // The C functions used from here on take a handle, which is the same pointer under another type.
  const auto handle = reinterpret_cast<OGRGeometryH>(geometry);
  collectGdal(handle, surface);
  // The created geometry belongs to the caller, so it is freed here once its values are copied
  // out.
  OGR_G_DestroyGeometry(handle);
  return surface;
}

// Holes are ordinary faces in the mesh, so they are collected first and then counted negatively.
// The square with holes gives 16 - 1 - 0.125 = 14.875. Their corners still go into the vertex set,
// as the inner rings do on the GDAL side.
Surface ourSurface(const vrdx::Mesh& mesh) {
  Surface surface;
  std::set<uint32_t> holes;
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f)
    for (uint32_t h = 0; h < mesh.getFaceHolesCount(f); ++h)
      holes.insert(mesh.getFaceHolesIndices(f)[h]);
  const auto& coords = mesh.getVertexCoords();
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    const auto ring = corners(coords, mesh.getFaceVertexIndices(f), mesh.getFaceVertexCount(f));
    surface.vertices.insert(ring.begin(), ring.end());
    surface.area += (holes.count(f) ? -1 : 1) * ringArea(ring);
  }
  return surface;
}

// Test our reading against GDAL's on the same bytes, encoder-written and
// hand-built (strips, fans, triangles, rings with holes, type 4): the total
// 3D area and the set of vertices agree.
TEST_F(ShapeBufferImportRoundTrip, GdalReadsTheSameSurface) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  FixedTextures textures;
  shapebuffer::Bytes written;
  shapebuffer::writeMultiPatch({makeGeometry({quads(), squareWithHoles(), triangles()})}, {{makeMaterial({})}}, 1.0,
                               textures, written, nullptr);
  // Each string is one record, and the third spans two literals. Its parts start at points 0, 5
  // and 10: a closed 2 by 2 square, a hole of 0.5 by 0.5 in it, and a separate sloping triangle.
  std::vector<std::vector<uint8_t>> buffers = fieldRecords({
      R"("points":[[0,0,0],[1,0,0],[0,1,1],[1,1,1],[0,2,0]],"parts":[0],"desc":[0])",
      R"("points":[[0,0,0],[1,0,0],[1,1,0.5],[0,1,1],[-1,0.5,0]],"parts":[0],"desc":[1])",
      R"("points":[[0,0,0],[2,0,0],[2,2,0],[0,2,0],[0,0,0],[0.5,0.5,0],[0.5,1,0],[1,1,0],[1,0.5,0],[0.5,0.5,0],)"
      R"([3,0,1],[4,0,1],[4,1,2],[3,0,1]],"parts":[0,5,10],"desc":[2,3,4])",
      R"("points":[[0,0,0],[1,0,0],[0,1,0],[5,5,5],[6,5,5],[5,6,6]],"parts":[0],"desc":[6])",
  });
  // The encoder's buffer goes to the front, so trace index 0 means that one and 1 to 4 mean the
  // hand-built records in order.
  buffers.insert(buffers.begin(), written);
  for (size_t i = 0; i < buffers.size(); ++i) {
    SCOPED_TRACE(i);
    std::wstring warnings;
    const auto geometry = decodeBytes(buffers[i], warnings);
    ASSERT_EQ(1u, geometry->getMeshes().size());
    const Surface ours = ourSurface(*geometry->getMeshes()[0]);
    const Surface gdal = gdalSurface(buffers[i]);
    // Without this, two empty surfaces would agree with each other and pass.
    EXPECT_GT(ours.area, 0.0);
    // The tolerance scales with the area, since the two sides may add up different pieces in a
    // different order. The vertices below must match exactly.
    EXPECT_NEAR(gdal.area, ours.area, 1e-9 * ours.area);
    EXPECT_EQ(gdal.vertices, ours.vertices);
  }
}

// --- end to end ---------------------------------------------------------------

// An RGBA gradient as a JPGA blob made by PIL and zlib: the JPEG, the
// deflated alpha plane (row j for scanline j) and the JPEG's byte count.
struct Jpga {
  std::vector<uint8_t> jpegAndAlpha;
  // Also the offset at which the alpha plane begins, since the two parts are stored back to back.
  uint32_t jpegSize = 0;
};

// Width and height differ, so swapping them in a decoder is noticed.
constexpr uint32_t GRADIENT_W = 48, GRADIENT_H = 24;

std::vector<uint8_t> gradient() {
  std::vector<uint8_t> pixels;
  // Rows are laid out from y = 0 on. The colours stay in range, at most 235, 230 and 200, while
  // alpha wraps on purpose: the last pixel's 141 + 161 = 302 becomes 46. Values change along both
  // axes, so a flipped or shifted image does not match.
  for (uint32_t y = 0; y < GRADIENT_H; ++y)
    for (uint32_t x = 0; x < GRADIENT_W; ++x)
      pixels.insert(pixels.end(), {uint8_t(x * 5), uint8_t(y * 10), uint8_t(200 - x * 2), uint8_t((x * 3 + y * 7) & 255)});
  return pixels;
}

Jpga makeJpga(const std::vector<uint8_t>& pixels) {
  const char* script = R"(
import io, sys, zlib
from PIL import Image
w, h, hexpixels = sys.stdin.read().split()
w, h, pixels = int(w), int(h), bytes.fromhex(hexpixels)
rgb = bytes(b for i, b in enumerate(pixels) if i % 4 != 3)
out = io.BytesIO()
Image.frombytes('RGB', (w, h), rgb).save(out, 'JPEG', quality=95)
jpeg = out.getvalue()
print(len(jpeg), (jpeg + zlib.compress(pixels[3::4])).hex())
)";
  // The pixels travel as hex text on standard input, after the width and height, and the script
  // splits the three at white space.
  std::istringstream out(vrdtest::runPython(script, std::to_string(GRADIENT_W) + " " + std::to_string(GRADIENT_H) +
                                                        " " + hexOf(pixels)));
  Jpga jpga;
  std::string hex;
  // The script prints the JPEG's size and the hex data separated by a space, which is how the
  // stream splits them.
  out >> jpga.jpegSize >> hex;
  jpga.jpegAndAlpha = fromHex(hex);
  return jpga;
}

class ShapeBufferEndToEnd : public CodecsPluginTest {
protected:
  // Writes \p bytes as house.shapebuffer, expands it in a resolve map under
  // "assets/house.shapebuffer" and checks the texture of the resolved
  // geometry against \p pixels.
  void expectResolvedGradient(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& pixels) {
    // Declared first so that it outlives the map and the geometry: the map entry is a URI to the
    // file in this folder.
    vrdtest::TempFolder folder("vrd-shapebuffer-e2e-");
    vrdtest::writeFile(folder.path() / "house.shapebuffer", bytes);
    const std::wstring file =
        vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((folder.path() / "house.shapebuffer").string()))
            ->wstring();

    const vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/house.shapebuffer", file.c_str(), false));
    const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    // This key was not added above; it exists because building the map expanded the buffer file
    // into its textures.
    const wchar_t* value = map->getString(L"assets/house.shapebuffer/img0", &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    // A match at position 0 means the value begins with the scheme, so the image is read out of
    // the buffer file through the adaptor.
    EXPECT_EQ(0u, std::wstring(value).find(L"shp:"));

    std::wstring warnings;
    // The resolver works on the extension interface of the map. If the cast failed, it would be
    // handed a null map.
    const auto geometry = vrdx::DataBackend::resolveGeometry(
        nullptr, L"assets/house.shapebuffer", dynamic_cast<const vrdx::ResolveMap*>(map.get()), &warnings);
    ASSERT_NE(nullptr, geometry);
    ASSERT_EQ(1u, geometry->getMeshes().size());
    const auto& material = *geometry->getMeshes()[0]->getMaterials().at(0);
    EXPECT_EQ(L"assets/house.shapebuffer/img0", material.getStringArray(L"diffuseMap").at(0))
        << util::toUTF8FromUTF16(warnings);
    const auto texture = material.getTextureArray(L"diffuseMap").at(0);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(vrdx::Texture::RGBA8, texture->getFormat());
    ASSERT_EQ(GRADIENT_W, texture->getWidth());
    ASSERT_EQ(GRADIENT_H, texture->getHeight());
    // Both buffers hold 48 * 24 * 4 = 4608 bytes. The loop below indexes the two together, so a
    // difference has to stop the test here.
    ASSERT_EQ(pixels.size(), texture->getBufferSize());
    const uint8_t* decoded = texture->getBuffer();
    double squares = 0;
    size_t alphaMismatches = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      // Every fourth byte is alpha, which was deflated without loss and must match exactly. The
      // colours went through JPEG and are judged by their mean error.
      if (i % 4 == 3)
        alphaMismatches += decoded[i] != pixels[i];
      else
        squares += (double(decoded[i]) - pixels[i]) * (double(decoded[i]) - pixels[i]);
    }
    EXPECT_EQ(0u, alphaMismatches);
    // Three of four bytes are colours, so the sum is divided by 3456.
    const double mse = squares / double(pixels.size() * 3 / 4);
    // 35 dB allows a mean squared error of about 20.6, or some 4.5 levels per channel. An error of
    // zero would divide by zero, so it counts as 99 dB.
    EXPECT_GE(mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0, 35.0);
  }
};

// Test a buffer file with one JPGA texture made by PIL and zlib: the
// resolve-map builder expands it into "assets/house.shapebuffer/img0", and
// resolving the geometry gives a mesh whose diffuse texture is the gradient
// as RGBA8 of its size, alpha exact, colours within 35 dB PSNR, rows in the
// source's order.
TEST_F(ShapeBufferEndToEnd, EmbeddedJpgaTextureResolves) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::vector<uint8_t> pixels = gradient();
  const Jpga jpga = makeJpga(pixels);
  // One triangle of three points with two uv values each. The alpha offset is the JPEG's size,
  // because the plane follows the JPEG directly in the data.
  expectResolvedGradient(
      fieldRecord(R"("points":[[0,0,0],[1,0,0],[1,1,0]],"parts":[0],"desc":[6],"uvs":[0,0,1,0,1,1],"blocks":[[)"
                  R"({"color":[255,255,255]},{"texture":{"bpp":4,"width":)" +
                  std::to_string(GRADIENT_W) + R"(,"height":)" + std::to_string(GRADIENT_H) +
                  R"(,"tc":3,"alphaOffset":)" + std::to_string(jpga.jpegSize) + R"(,"data":")" +
                  hexOf(jpga.jpegAndAlpha) + "\"}}]]"),
      pixels);
}

class ShapeBufferEndToEndRealJpga : public ShapeBufferEndToEnd {
protected:
  // The buffer is decoded again below, and the raw pixels that FakeJpgaEncoder writes as its block
  // are not a JPEG.
  bool useRealJpga() const override { return true; }
};

// Test the same with the buffer written by the shape-buffer record writer,
// its texture embedded by the plug-in's own JPGA encoder (run once the
// plug-in registers one).
TEST_F(ShapeBufferEndToEndRealJpga, EncoderWrittenBufferResolves) {
  {
    // The lookup has its own scope because its result serves as a yes or no answer. Skipping
    // returns from the test body, so nothing below runs without the encoder.
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> jpga(vrd::createEncoderInfo(JPGA_ID));
    if (!jpga)
      GTEST_SKIP() << "the codecs plug-in registers no JPGA encoder yet";
  }
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_NE(info.get(), nullptr);
  const vrd::AttributeMap* validated = nullptr;
  ASSERT_EQ(info->createValidatedOptionsAndStates(nullptr, &validated), vrd::STATUS_OK);
  // Takes over the raw pointer at once, so that later assertions which leave the test do not leak
  // it. It is declared before the cache, which is given a plain pointer to the options, and so
  // outlives it.
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
  shapebuffer::JPEGEncoderCache cache(options.get());

  const std::vector<uint8_t> pixels = gradient();
  auto* buffer = new uint8_t[pixels.size()];
  std::copy(pixels.begin(), pixels.end(), buffer);
  vrdx::TextureBuilder textureBuilder;
  const auto texture = textureBuilder.createTexture(vrdx::URI::create(L"memory://e2e/gradient.png"), GRADIENT_W,
                                                    GRADIENT_H, vrdx::Texture::RGBA8, buffer);
  vrdx::MaterialBuilder materialBuilder;
  materialBuilder.setTextureArray(L"diffuseMap", {texture}, {L"memory://e2e/gradient.png"});
  // The triangle lies in the ground plane and carries uvs but no normals; the uvs tie the texture
  // to its corners.
  const MeshSpec triangle{{0, 0, 0, 1, 0, 0, 0, 0, -1}, {{{0, 1, 2}, {}, {}, {0, 1, 2}}}, {}, {0, 0, 1, 0, 0, 1}};
  // The cache takes the place of the fixed textures used above, so the bytes embedded here come
  // from a real encoder run.
  shapebuffer::Bytes bytes;
  shapebuffer::writeMultiPatch({makeGeometry({triangle})}, {{materialBuilder.createSharedAndReset()}}, 1.0, cache,
                               bytes, nullptr);
  expectResolvedGradient(bytes, pixels);
}

} // namespace
