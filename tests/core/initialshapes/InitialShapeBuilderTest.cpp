//===- tests/core/initialshapes/InitialShapeBuilderTest.cpp ---------------===//
#include "core/initialshapes/InitialShapeFixture.h"

#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/URIUtils.h"

#include <cstring>
#include <functional>
#include <set>

namespace vrdtest {
namespace {

// Ends one list in a holes array. A list names the outer face first and then its holes, so {0, 1,
// END} makes face 1 a hole of face 0.
constexpr uint32_t END = 0xFFFFFFFFu;

/// Decodes any ".attrs" URI into a triangle geometry whose attributes
/// are those a footprint asset carries.
class AttributedGeometryDecoder : public vrdx::Decoder {
public:
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  // The stream is ignored, so a test can serve an empty file and still get the full geometry; only
  // the key is used, as the geometry's URI.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream&, vrd::Cache*, const std::wstring& key,
              const vrdx::ResolveMap*, std::wstring&) override {
    // Three vertices as x, y, z triples, all in the plane y = 0.
    static const double kTriangle[] = {0, 0, 0, 1, 0, 0, 1, 0, 1};
    static const uint32_t kIndices[] = {0, 1, 2};
    vrdx::MeshBuilder mesh;
    mesh.addVertexCoords(kTriangle, 9);
    mesh.addFace(kIndices, 3, nullptr, 0, 0, nullptr, 0, {}, {});
    vrdx::GeometryBuilder builder;
    builder.setURI(vrdx::URI::create(key));
    builder.addMesh(mesh.createSharedAndReset());
    // Of the four values set here, only this one and the name come back from resolveAttributes,
    // this one as "height" without its prefix. The georef and scale values are there to prove that
    // they are left out.
    builder.setFloat(L"/fields/height", 12.5);
    builder.setFloat(L"/georef/x", 1.0);
    builder.setFloat(L"/scale/y", 2.0);
    builder.setString(L"name", L"plot");
    results.push_back(builder.createShared());
  }
};

/// Adds the decoder of ".attrs" to the running manager once.
void registerAttributedDecoder() {
  // The initialiser of a function-local static runs once per process, so each test that needs the
  // decoder can call this without adding a second factory to the shared manager.
  static const bool registered = [] {
    auto* factory = new FakeFactory(L"test.attributed.decoder", vrdx::Extension::ET_DECODER, vrd::CT_GEOMETRY, 100.0f);
    factory->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".attrs"; };
    factory->makeExtension = [] { return new AttributedGeometryDecoder(); };
    vrdx::ExtensionManager::instance().addFactory(factory);
    return true;
  }();
  (void)registered;
}

// Creates two shapes from one builder without a reset, to show that the plain create hands out
// copies and leaves the builder's own state as it was.
TEST_F(InitialShapeBuilderTest, SquareGivesOneMeshOneFaceOneDefaultMaterial) {
  ASSERT_EQ(mCreateStatus, vrd::STATUS_OK);
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  vrd::Status status;
  ShapePtr first = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  ShapePtr second = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  ASSERT_NE(first.get(), second.get());
  for (const ShapePtr* shape : {&first, &second}) {
    const vrdx::Mesh& mesh = onlyMesh(*shape);
    EXPECT_EQ(mesh.getFaceCount(), 1u);
    // Four corners with three coordinates each.
    EXPECT_EQ(mesh.getVertexCoords().size(), 12u);
    EXPECT_EQ(mesh.getMaterials().size(), 1u); // also after the second create
    EXPECT_EQ(mesh.getFaceMaterialIndex(0), 0u);
    EXPECT_EQ(mesh.getName(), L"lot");
    EXPECT_EQ(ext(*shape).getGeometryWarnings(), L"");
    EXPECT_STREQ((*shape)->getRuleFile(), L"rules/a.srb");
    EXPECT_STREQ((*shape)->getStartRule(), L"Default$Lot");
    EXPECT_STREQ((*shape)->getName(), L"lot");
    EXPECT_EQ((*shape)->getRandomSeed(), 7);
    // The caller's map is passed through as the same pointer.
    EXPECT_EQ((*shape)->getAttributeMap(), mAttributes.get());
  }
  EXPECT_NE(ext(first).getGeometry(), ext(second).getGeometry());
  // The plain create keeps the geometry, so its stage is still taken and a second one is refused
  // until clearGeometry opens the stage again.
  EXPECT_EQ(setSquare(), vrd::STATUS_GEOMETRY_ALREADY_SET);
  mBuilder->clearGeometry();
  EXPECT_EQ(setSquare(), vrd::STATUS_OK);
}

// Bad hole data never fails setGeometry or create: the shape is still made, and the problem shows
// only in the geometry warnings and in the number of holes.
TEST_F(InitialShapeBuilderTest, HolesOfTwoFaces) {
  const std::wstring structure = L"initial shape creation: invalid holes structure, ignoring some holes.\n";
  const std::wstring pointer = L"initial shape creation: invalid holes pointer, ignoring holes.\n";
  struct Case {
    std::vector<uint32_t> holes;
    // Passes a null array together with a nonzero count, which gives the pointer warning; an empty
    // array with count 0 gives none.
    bool nullArray;
    size_t count;
    uint32_t holesOfFace0;
    std::wstring warning;
  };
  // The second case names face 0 as its own hole and lists face 1 twice, which leaves one hole and
  // a warning. The third lacks the closing END, so face 0 gets no hole at all.
  const Case cases[] = {
      {{0, 1, END}, false, 3, 1, L""},  {{0, 0, 1, END, 0, 1, END}, false, 7, 1, structure},
      {{0, 1}, false, 2, 0, structure}, {{}, true, 2, 0, pointer},
      {{}, false, 0, 0, L""},
  };
  // Two quads in the plane y = 0: a 4 by 4 outer face from indices 0 to 3, and inside it a 1 by 1
  // face from indices 4 to 7.
  static const double kCoords[] = {0, 0, 0, 4, 0, 0, 4, 0, 4, 0, 0, 4, 1, 0, 1, 2, 0, 1, 2, 0, 2, 1, 0, 2};
  static const uint32_t kIndices[] = {0, 1, 2, 3, 4, 5, 6, 7};
  static const uint32_t kCounts[] = {4, 4};
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // Without this, setGeometry would answer STATUS_GEOMETRY_ALREADY_SET from the second case on.
    mBuilder->clearGeometry();
    // Exact-size copies: the sanitizer sees any read beyond them.
    std::unique_ptr<uint32_t[]> holes(c.nullArray ? nullptr : new uint32_t[std::max<size_t>(c.count, 1)]);
    if (!c.nullArray)
      std::copy(c.holes.begin(), c.holes.end(), holes.get());
    ASSERT_EQ(mBuilder->setGeometry(kCoords, 24, kIndices, 8, kCounts, 2, holes.get(), c.count), vrd::STATUS_OK);
    vrd::Status status;
    ShapePtr shape = create(status);
    ASSERT_EQ(status, vrd::STATUS_OK);
    const vrdx::Mesh& mesh = onlyMesh(shape);
    EXPECT_EQ(mesh.getFaceHolesCount(0), c.holesOfFace0);
    // The index list is read only when a hole is expected, as there is no first entry otherwise.
    if (c.holesOfFace0 == 1) {
      EXPECT_EQ(mesh.getFaceHolesIndices(0)[0], 1u);
    }
    EXPECT_EQ(ext(shape).getGeometryWarnings(), c.warning);
  }
}

// Geometry and uvs must agree on the number of faces, whichever of them is set first; the test
// tries both orders.
TEST_F(InitialShapeBuilderTest, UVStagesShareTheFaceCount) {
  static const double kUVs[] = {0, 0, 1, 0, 1, 1, 0, 1};
  static const uint32_t kUVIndices[] = {0, 1, 2, 3, 0, 1, 2, 3};
  static const uint32_t kCounts[] = {4, 4};
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  // The square has one face but these uvs describe two, so the call is refused and names both
  // counts in the log.
  EXPECT_EQ(mBuilder->setUVs(kUVs, 8, kUVIndices, 8, kCounts, 2, 0), vrd::STATUS_ILLEGAL_VALUE);
  EXPECT_TRUE(logged(L"faceCounts value 2 does not match existing value of 1"));
  // The stage stayed open.
  ASSERT_EQ(mBuilder->setUVs(kUVs, 8, kUVIndices, 4, kCounts, 1, 0), vrd::STATUS_OK);
  vrd::Status status;
  ShapePtr shape = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  ASSERT_GE(onlyMesh(shape).getUVSetsCount(), 1u);
  EXPECT_EQ(onlyMesh(shape).getUVCoords(0).size(), 8u);
  EXPECT_EQ(onlyMesh(shape).getFaceUVCount(0, 0), 4u);

  // A uv set beyond 9 drops the geometry.
  EXPECT_EQ(mBuilder->setUVs(kUVs, 8, kUVIndices, 4, kCounts, 1, 10), vrd::STATUS_UNSPECIFIED_ERROR);
  // The attributes are still set, so the status can only point at the dropped geometry.
  shape = create(status);
  EXPECT_EQ(status, vrd::STATUS_GEOMETRY_NOT_SET);

  // The first stage fixes the face count for the geometry.
  ASSERT_EQ(mBuilder->setUVs(kUVs, 8, kUVIndices, 4, kCounts, 1, 0), vrd::STATUS_OK);
  // The uvs above fixed the count at 1, so two faces are refused. The refusal leaves the geometry
  // stage open, and the matching call after it succeeds.
  EXPECT_EQ(setSquare(2), vrd::STATUS_ILLEGAL_VALUE);
  EXPECT_EQ(setSquare(1), vrd::STATUS_OK);
}

TEST_F(InitialShapeBuilderTest, Textures) {
  // Two by two pixels with three bytes each make the 12 bytes that the query string of the URI
  // describes.
  static const uint8_t kPixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::wstring raw =
      vrdx::URIUtils::createMemoryURI(kPixels, sizeof(kPixels), L".raw")->wstring() + L"?width=2&height=2&format=3";
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  // Starts from a cleared geometry each time, because both setSquare and resolveTextures refuse a
  // stage that is taken. The indices hold one entry per face, or are null to leave the choice to
  // the builder.
  auto texturesOf = [&](std::vector<const wchar_t*> keys, const uint32_t* indices, size_t faces, vrd::Status& status) {
    mBuilder->clearGeometry();
    EXPECT_EQ(setSquare(static_cast<uint32_t>(faces)), vrd::STATUS_OK);
    EXPECT_EQ(mBuilder->resolveTextures(keys.data(), keys.size(), indices, faces), vrd::STATUS_OK);
    return create(status);
  };
  const std::wstring diffuse = L"diffuseMap";
  vrd::Status status;

  // An empty key is not an error: the material keeps an empty diffuseMap entry and no warning is
  // written.
  ShapePtr empty = texturesOf({L""}, nullptr, 1, status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  ASSERT_EQ(onlyMesh(empty).getMaterials().size(), 1u);
  EXPECT_EQ(onlyMesh(empty).getMaterials()[0]->getStringArray(diffuse).at(0), L"");
  EXPECT_EQ(ext(empty).getGeometryWarnings(), L"");

  // A key that cannot be resolved does not fail the call either. The built-in placeholder takes
  // its place, both as texture and as key, and a warning names the two.
  ShapePtr missing = texturesOf({L"nope"}, nullptr, 1, status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  // This refers into the mesh owned by the shape, so the shape must stay alive while it is used.
  const auto& placeholder = *onlyMesh(missing).getMaterials().at(0);
  ASSERT_NE(placeholder.getTexture(diffuse), nullptr);
  EXPECT_EQ(placeholder.getStringArray(diffuse).at(0), L"builtin:unknowntexture.png");
  EXPECT_EQ(ext(missing).getGeometryWarnings(),
            L"initial shape creation: resolving texture 'nope' failed, using 'builtin:unknowntexture.png'");

  ShapePtr rawShape = texturesOf({raw.c_str()}, nullptr, 1, status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  const auto& rawMaterial = *onlyMesh(rawShape).getMaterials().at(0);
  ASSERT_NE(rawMaterial.getTexture(diffuse), nullptr);
  EXPECT_EQ(rawMaterial.getTexture(diffuse)->getWidth(), 2u);
  EXPECT_EQ(rawMaterial.getTexture(diffuse)->getFormat(), vrdx::Texture::RGB8);
  EXPECT_EQ(0, std::memcmp(rawMaterial.getTexture(diffuse)->getBuffer(), kPixels, sizeof(kPixels)));
  EXPECT_EQ(rawMaterial.getStringArray(diffuse).at(0), raw);

  // Entry i picks the key for face i: face 0 takes key 1, the raw texture, and face 1 takes key 0,
  // the empty one. The material indices checked below follow the same order.
  const uint32_t swapped[] = {1, 0};
  ShapePtr two = texturesOf({L"", raw.c_str()}, swapped, 2, status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(onlyMesh(two).getMaterials().size(), 2u);
  EXPECT_EQ(onlyMesh(two).getFaceMaterialIndex(0), 1u);
  EXPECT_EQ(onlyMesh(two).getFaceMaterialIndex(1), 0u);

  // Refused without textures, yet the stage is marked.
  mBuilder->clearGeometry();
  EXPECT_EQ(mBuilder->resolveTextures(nullptr, 0, nullptr, 1), vrd::STATUS_ILLEGAL_VALUE);
  const wchar_t* none[] = {L""};
  EXPECT_EQ(mBuilder->resolveTextures(none, 1, nullptr, 1), vrd::STATUS_GEOMETRY_ALREADY_SET);
}

// Walks through the ways a create can fail for want of input, and checks after each failure what
// the builder still holds.
TEST_F(InitialShapeBuilderTest, CreateNeedsAttributesAndGeometry) {
  vrd::Status status;
  // No attributes: the plain create keeps the geometry, AndReset drops it.
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  EXPECT_EQ(create(status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_ATTRIBUTES_NOT_SET);
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  // Succeeds without a new setSquare, which proves that the failed create kept the geometry.
  EXPECT_NE(create(status), nullptr);
  mBuilder->clearGeometry();
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  Owned<vrd::InitialShapeBuilder> other(vrd::InitialShapeBuilder::create());
  // Null arrays are accepted when their counts are 0; with a nonzero count they are refused.
  ASSERT_EQ(other->setGeometry(nullptr, 0, nullptr, 0, nullptr, 0), vrd::STATUS_OK);
  EXPECT_EQ(other->createInitialShapeAndReset(&status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_ATTRIBUTES_NOT_SET);
  ASSERT_EQ(other->setAttributes(L"r", L"s", 0, L"n", mAttributes.get()), vrd::STATUS_OK);
  // The attributes are present now, so this status shows that the failed reset above dropped the
  // geometry.
  EXPECT_EQ(other->createInitialShape(&status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_GEOMETRY_NOT_SET);

  // No geometry: AndReset also drops the shape under construction.
  mBuilder->clearGeometry();
  EXPECT_EQ(create(status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_GEOMETRY_NOT_SET);
  EXPECT_EQ(create(status, true), nullptr);
  EXPECT_EQ(status, vrd::STATUS_GEOMETRY_NOT_SET);
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  // The geometry is back, so the missing attributes show that the failed reset dropped them as
  // well.
  EXPECT_EQ(create(status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_ATTRIBUTES_NOT_SET);
}

TEST_F(InitialShapeBuilderTest, BrokenMeshIsRefusedAtCreate) {
  static const double kCoords[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  // Twelve coordinates make four vertices, so valid indices run from 0 to 3 and the 7 points at
  // none.
  static const uint32_t kIndices[] = {0, 1, 2, 7};
  static const uint32_t kCounts[] = {4};
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  // Accepted here because the number of indices matches the face count; the index values are
  // checked only when the shape is created.
  ASSERT_EQ(mBuilder->setGeometry(kCoords, 12, kIndices, 4, kCounts, 1), vrd::STATUS_OK);
  vrd::Status status;
  EXPECT_EQ(create(status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_ILLEGAL_GEOMETRY);
  EXPECT_TRUE(loggedContaining(L"InitialShapeBuilderImpl::createInitialShapeInternal failed, exception caught"));
  // The plain create cleared the geometry but kept the attributes.
  EXPECT_EQ(create(status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_GEOMETRY_NOT_SET);
  // A new geometry alone is enough to create again, since the attributes survived the failure.
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  EXPECT_NE(create(status), nullptr);
}

// Resolves geometry and attributes through URIs, with and without a resolve map, and checks what a
// partly failed resolve leaves in the builder.
TEST_F(InitialShapeBuilderTest, ResolvedGeometryAndAttributes) {
  FakeWorld::get().serve(L"k.cnt", "");
  Owned<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
  ASSERT_EQ(mapBuilder->addEntry(L"k", L"fake:k.cnt", true), vrd::STATUS_OK);
  Owned<const vrd::ResolveMap> map(mapBuilder->createResolveMap());

  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  // The error does not empty the stage: a geometry without meshes stays set, and both kinds of
  // create below accept it.
  EXPECT_EQ(mBuilder->resolveGeometry(L"k", map.get()), vrd::STATUS_ILLEGAL_GEOMETRY);
  EXPECT_TRUE(logged(L"Geometry 'k': no meshes found."));
  vrd::Status status;
  ShapePtr kept = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  EXPECT_TRUE(ext(kept).getGeometry()->getMeshes().empty());
  // The call runs before reset releases the old shape. It also empties the builder, which is why
  // the attributes are set again below.
  kept.reset(mBuilder->createInitialShapeAndReset(&status));
  ASSERT_EQ(status, vrd::STATUS_OK);
  EXPECT_TRUE(ext(kept).getGeometry()->getMeshes().empty());
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);

  ASSERT_EQ(mBuilder->resolveGeometry(L"builtin:cube"), vrd::STATUS_OK);
  ShapePtr cube = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(onlyMesh(cube).getFaceCount(), 6u);
  // Eight vertices with three coordinates each: the six faces share their corners.
  EXPECT_EQ(onlyMesh(cube).getVertexCoords().size(), 24u);

  // The decoder must be known to the manager before a ".attrs" URI is resolved.
  registerAttributedDecoder();
  FakeWorld::get().serve(L"lot.attrs", "");
  // Allowed although setAttributes was called before: only the map is replaced, while rule file,
  // start rule, seed and name are kept.
  ASSERT_EQ(mBuilder->resolveAttributes(L"fake:lot.attrs"), vrd::STATUS_OK);
  ShapePtr resolved = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  const vrd::AttributeMap* attributes = resolved->getAttributeMap();
  ASSERT_NE(attributes, nullptr);
  EXPECT_NE(attributes, mAttributes.get()); // the given map is forgotten
  size_t count = 0;
  const wchar_t* const* keys = attributes->getKeys(&count);
  // Compared as a set, so the test does not depend on the order of the keys.
  EXPECT_EQ(std::set<std::wstring>(keys, keys + count), (std::set<std::wstring>{L"height", L"name"}));
  EXPECT_EQ(attributes->getFloat(L"height"), 12.5);
  // The settings stay.
  EXPECT_STREQ(resolved->getRuleFile(), L"rules/a.srb");

  EXPECT_EQ(mBuilder->setAttributes(L"r", L"s", 0, L"n", nullptr), vrd::STATUS_ILLEGAL_VALUE);
  EXPECT_TRUE(logged(L"attributes must be non-null."));
}

TEST_F(InitialShapeBuilderTest, AndResetHandsOverThePlainCreateCopies) {
  FakeWorld::get().serve(L"lot.attrs", "");
  vrd::Status status;
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  ASSERT_EQ(setSquare(), vrd::STATUS_OK);
  // The second argument asks for the reset variant, which leaves the builder without attributes
  // and geometry.
  ShapePtr handed = create(status, true);
  ASSERT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(onlyMesh(handed).getFaceCount(), 1u);
  // Both inputs are missing now, and the missing attributes are the ones reported.
  EXPECT_EQ(create(status), nullptr);
  EXPECT_EQ(status, vrd::STATUS_ATTRIBUTES_NOT_SET);
  EXPECT_EQ(setSquare(), vrd::STATUS_OK); // the stages are open again

  // A copy owns its resolved attributes: they outlive the builder.
  registerAttributedDecoder();
  ASSERT_EQ(setAttributes(), vrd::STATUS_OK);
  ASSERT_EQ(mBuilder->resolveAttributes(L"fake:lot.attrs"), vrd::STATUS_OK);
  ASSERT_EQ(mBuilder->resolveGeometry(L"builtin:cube"), vrd::STATUS_OK);
  ShapePtr copy = create(status);
  ASSERT_EQ(status, vrd::STATUS_OK);
  // Destroys the builder before the shape is read, so data still owned by the builder would be
  // gone. The fixture's pointer is null from here on.
  mBuilder.reset();
  ASSERT_NE(copy->getAttributeMap(), nullptr);
  EXPECT_EQ(copy->getAttributeMap()->getFloat(L"height"), 12.5);
  EXPECT_EQ(onlyMesh(copy).getFaceCount(), 6u);
}

TEST_F(InitialShapeBuilderTest, ArgumentsThatWouldBeReadBeyondTheirEndAreRefused) {
  // Exact-size heap copies, so the sanitizer sees any read beyond them.
  auto doubles = [](std::vector<double> v) {
    // std::copy returns the end of the new array, so the size is subtracted again to give
    // unique_ptr the start, the address that delete[] needs.
    return std::unique_ptr<double[]>(std::copy(v.begin(), v.end(), new double[v.size()]) - v.size());
  };
  auto uints = [](std::vector<uint32_t> v) {
    return std::unique_ptr<uint32_t[]>(std::copy(v.begin(), v.end(), new uint32_t[v.size()]) - v.size());
  };
  auto coords = doubles({0, 0, 0, 1, 0, 0, 1, 0, 1});
  // The face count below is 3, so this array satisfies it, while the array of two is one entry
  // short.
  auto threeIndices = uints({0, 1, 2});
  auto twoIndices = uints({0, 1});
  auto counts = uints({3});
  struct Case {
    // Shown by SCOPED_TRACE, so a failure names its row.
    const char* what;
    std::function<vrd::Status(vrd::InitialShapeBuilder&)> call;
  };
  const Case cases[] = {
      {"indices shorter than the face counts",
       [&](vrd::InitialShapeBuilder& b) {
         return b.setGeometry(coords.get(), 9, twoIndices.get(), 2, counts.get(), 1);
       }},
      {"null coordinates",
       [&](vrd::InitialShapeBuilder& b) { return b.setGeometry(nullptr, 9, threeIndices.get(), 3, counts.get(), 1); }},
      {"null indices",
       [&](vrd::InitialShapeBuilder& b) { return b.setGeometry(coords.get(), 9, nullptr, 3, counts.get(), 1); }},
      {"null face counts",
       [&](vrd::InitialShapeBuilder& b) { return b.setGeometry(coords.get(), 9, threeIndices.get(), 3, nullptr, 1); }},
      {"uv indices shorter than the face counts",
       [&](vrd::InitialShapeBuilder& b) { return b.setUVs(coords.get(), 2, twoIndices.get(), 2, counts.get(), 1, 0); }},
      {"null uv face counts",
       [&](vrd::InitialShapeBuilder& b) { return b.setUVs(coords.get(), 2, twoIndices.get(), 2, nullptr, 1, 0); }},
      {"null rule file",
       [&](vrd::InitialShapeBuilder& b) { return b.setAttributes(nullptr, L"s", 0, L"n", mAttributes.get()); }},
      {"null start rule",
       [&](vrd::InitialShapeBuilder& b) { return b.setAttributes(L"r", nullptr, 0, L"n", mAttributes.get()); }},
      {"null name",
       [&](vrd::InitialShapeBuilder& b) { return b.setAttributes(L"r", L"s", 0, nullptr, mAttributes.get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new builder for each row keeps a stage started by one call from hiding the result of the
    // next.
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    EXPECT_EQ(c.call(*builder), vrd::STATUS_ILLEGAL_VALUE);
    // Nothing was started: a valid geometry is still welcome.
    EXPECT_EQ(builder->setGeometry(coords.get(), 9, threeIndices.get(), 3, counts.get(), 1), vrd::STATUS_OK);
  }
}

TEST_F(InitialShapeBuilderTest, BuilderXMLIsFixed) {
  // The text has 44 characters and needs 45 with its NUL, so it fits here.
  char buffer[64];
  size_t size = sizeof(buffer);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  mBuilder->toXML(buffer, &size, &status);
  EXPECT_STREQ(buffer, "<InitialShapeBuilder>\n</InitialShapeBuilder>");
  EXPECT_EQ(status, vrd::STATUS_OK);
  // Too small on purpose: the size still reports all 45 characters needed, but the status stays
  // STATUS_OK, where copyToStringBuffer would report STATUS_STRING_TRUNCATED.
  size = 4;
  // Set back to an error so that the OK below must come from the second call.
  status = vrd::STATUS_UNSPECIFIED_ERROR;
  mBuilder->toXML(buffer, &size, &status);
  EXPECT_EQ(size, std::strlen("<InitialShapeBuilder>\n</InitialShapeBuilder>") + 1);
  EXPECT_EQ(status, vrd::STATUS_OK);
}

} // namespace
} // namespace vrdtest
