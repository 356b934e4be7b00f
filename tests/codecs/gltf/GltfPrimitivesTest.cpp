//===- tests/codecs/gltf/GltfPrimitivesTest.cpp - Accessor views and uv slots ===//
//
// Views and meshes of hand-made documents, which can hold what the readers
// refuse (unknown types and component types) and what the interim material
// tables cannot yet ask for (uv sets chosen per slot).
//
//===----------------------------------------------------------------------===//
#include "codecs/gltf/GLTFPrimitives.h"

#include "support/Thrown.h"

#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using gltfio::Accessor;

/// A document of one buffer to which views and accessors are appended.
struct DocumentMaker {
  gltfio::Document document;

  DocumentMaker() { document.buffers.emplace_back(); }

  template <typename T>
  int32_t add(const std::vector<T>& values, int32_t componentType, Accessor::Type type, bool normalized = false,
              uint32_t stride = 0) {
    gltfio::Buffer& buffer = document.buffers[0];
    while (buffer.data.size() % 4 != 0)
      buffer.data.push_back(0);
    gltfio::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.data.size();
    view.byteLength = values.size() * sizeof(T);
    view.byteStride = stride;
    const size_t at = buffer.data.size();
    buffer.data.resize(at + view.byteLength);
    std::memcpy(buffer.data.data() + at, values.data(), view.byteLength);
    buffer.byteLength = buffer.data.size();
    document.bufferViews.push_back(view);
    Accessor accessor;
    accessor.bufferView = static_cast<int32_t>(document.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.normalized = normalized;
    const uint32_t components = gltfio::componentCount(type) == 0 ? 1 : gltfio::componentCount(type);
    accessor.count = values.size() / components;
    document.accessors.push_back(accessor);
    return static_cast<int32_t>(document.accessors.size() - 1);
  }
};

std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Test the refusals of a view: component and element types the table does
// not know, no buffer view, sparse data, and reads past the data in 64 bits
// (also when an attribute reads more components than its type holds).
TEST(GltfAccessorView, Refusals) {
  DocumentMaker maker;
  const int32_t ints = maker.add(std::vector<int32_t>{1, 2, 3}, 5124, Accessor::Type::SCALAR);
  const int32_t untyped = maker.add(std::vector<float>{1, 2, 3}, Accessor::FLOAT, Accessor::Type::NONE);
  const int32_t noView = maker.add(std::vector<float>{1, 2, 3}, Accessor::FLOAT, Accessor::Type::VEC3);
  maker.document.accessors[static_cast<size_t>(noView)].bufferView = gltfio::NO_INDEX;
  const int32_t sparse = maker.add(std::vector<float>{1, 2, 3}, Accessor::FLOAT, Accessor::Type::VEC3);
  maker.document.accessors[static_cast<size_t>(sparse)].sparse.count = 1;
  const int32_t huge =
      maker.add(std::vector<uint8_t>(256, 1), Accessor::UNSIGNED_BYTE, Accessor::Type::SCALAR, false, 252);
  maker.document.accessors[static_cast<size_t>(huge)].count = 0xFFFFFFFFu;
  const int32_t scalar = maker.add(std::vector<float>{1, 2, 3}, Accessor::FLOAT, Accessor::Type::SCALAR);
  const int32_t shifted = maker.add(std::vector<float>{1, 2, 3}, Accessor::FLOAT, Accessor::Type::VEC3);
  maker.document.accessors[static_cast<size_t>(shifted)].byteOffset = 4;

  const struct {
    int32_t accessor;
    uint32_t components;
    std::string text;
  } cases[] = {
      {ints, 1, "gltf: Wrong accessor component type"},       {untyped, 1, "gltf: Wrong accessor type"},
      {noView, 3, "gltf: accessor 2 has no buffer view"},     {sparse, 3, "gltf: sparse accessor 3 is not supported"},
      {huge, 1, "gltf: accessor 4 reaches past its data"},    {scalar, 3, "gltf: accessor 5 reaches past its data"},
      {shifted, 3, "gltf: accessor 6 reaches past its data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, failureOf([&] { gltf::makeAccessorView(maker.document, c.accessor, c.components); }));
  }
  EXPECT_EQ("", failureOf([&] { gltf::makeAccessorView(maker.document, scalar, 1); }));
}

// Test component reading: normalized integers of each width and sign (the
// clamp at -1), plain integers, and index conversion (sign extension,
// FLOAT truncated, NaN refused).
TEST(GltfAccessorView, Components) {
  DocumentMaker maker;
  const int32_t ubyte =
      maker.add(std::vector<uint8_t>{255, 0, 51, 0}, Accessor::UNSIGNED_BYTE, Accessor::Type::VEC2, true);
  const int32_t byte = maker.add(std::vector<int8_t>{-128, 127, -127, 0}, Accessor::BYTE, Accessor::Type::VEC2, true);
  const int32_t shorts = maker.add(std::vector<int16_t>{-32768, 32767}, Accessor::SHORT, Accessor::Type::VEC2, true);
  const int32_t plain = maker.add(std::vector<uint16_t>{65535, 7}, Accessor::UNSIGNED_SHORT, Accessor::Type::VEC2);
  const int32_t floats =
      maker.add(std::vector<float>{3.7f, -0.5f, std::nanf(""), 5e9f}, Accessor::FLOAT, Accessor::Type::SCALAR);
  const int32_t signedIndex = maker.add(std::vector<int16_t>{-1, 2}, Accessor::SHORT, Accessor::Type::SCALAR);

  const auto view = [&](int32_t a) { return gltf::makeAccessorView(maker.document, a, 2); };
  EXPECT_EQ(1.0, gltf::readComponent(view(ubyte), 0, 0));
  EXPECT_EQ(double(51.0f / 255.0f), gltf::readComponent(view(ubyte), 1, 0));
  EXPECT_EQ(-1.0, gltf::readComponent(view(byte), 0, 0));
  EXPECT_EQ(1.0, gltf::readComponent(view(byte), 0, 1));
  EXPECT_EQ(-1.0, gltf::readComponent(view(byte), 1, 0));
  EXPECT_EQ(-1.0, gltf::readComponent(view(shorts), 0, 0));
  EXPECT_EQ(1.0, gltf::readComponent(view(shorts), 0, 1));
  EXPECT_EQ(65535.0, gltf::readComponent(view(plain), 0, 0));

  const auto indices = [&](int32_t a) { return gltf::makeAccessorView(maker.document, a, 1); };
  EXPECT_EQ(65535u, gltf::readIndex(indices(plain), 0));
  EXPECT_EQ(3u, gltf::readIndex(indices(floats), 0));
  EXPECT_EQ(0u, gltf::readIndex(indices(floats), 1));
  EXPECT_EQ(0xFFFFFFFFu, gltf::readIndex(indices(signedIndex), 0));
  for (uint32_t refused : {2u, 3u})
    EXPECT_EQ("gltf: index value is not a vertex index", failureOf([&] { gltf::readIndex(indices(floats), refused); }));
}

/// A triangle with TEXCOORD_0 (0.1, ...) and, when asked, TEXCOORD_1 (0.9, ...);
/// its views stay valid while nothing more is added to \p maker.
gltf::GLTFPrimitiveInstance uvTriangle(DocumentMaker& maker, bool secondSet) {
  gltfio::Primitive primitive;
  primitive.attributes["POSITION"] =
      maker.add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, Accessor::FLOAT, Accessor::Type::VEC3);
  primitive.attributes["TEXCOORD_0"] =
      maker.add(std::vector<float>{0.1f, 0, 0.1f, 0, 0.1f, 0}, Accessor::FLOAT, Accessor::Type::VEC2);
  if (secondSet)
    primitive.attributes["TEXCOORD_1"] =
        maker.add(std::vector<float>{0.9f, 0, 0.9f, 0, 0.9f, 0}, Accessor::FLOAT, Accessor::Type::VEC2);
  return gltf::makePrimitiveInstance("uv", primitive, maker.document);
}

struct BuiltMesh {
  std::shared_ptr<vrdx::Mesh> mesh;
  std::wstring warnings;
  std::string error;
};

BuiltMesh build(const gltf::GLTFPrimitiveInstance& instance, const gltf::GLTFUVSetTable& table) {
  BuiltMesh built;
  vrdx::MeshBuilder builder;
  try {
    gltf::buildPrimitiveMesh(builder, instance, vrdx::MaterialBuilder().createSharedAndReset(), table, built.warnings);
    built.mesh = builder.createSharedAndReset();
  } catch (const std::exception& error) {
    built.error = error.what();
  }
  return built;
}

gltf::GLTFUVSetTable table(std::initializer_list<std::pair<size_t, int32_t>> entries) {
  gltf::GLTFUVSetTable out = gltf::NO_UV_SETS;
  for (const auto& [slot, set] : entries)
    out[slot] = set;
  return out;
}

// Test the uv slots: the colormap from TEXCOORD_1 replaces TEXCOORD_0; a
// normal map on set 0 makes no set of its own, on set 1 set 5; a slot
// asking for a missing set warns once per slot while set 0 still comes
// from TEXCOORD_0; set 2 ends the build.
TEST(GltfPrimitiveMesh, UVSlots) {
  // One document each: views point into the document's arrays, which a
  // later accessor would move.
  DocumentMaker bothMaker;
  DocumentMaker firstMaker;
  const gltf::GLTFPrimitiveInstance both = uvTriangle(bothMaker, true);
  const gltf::GLTFPrimitiveInstance first = uvTriangle(firstMaker, false);

  const BuiltMesh colormap1 = build(both, table({{0, 1}}));
  ASSERT_EQ("", colormap1.error);
  EXPECT_EQ(1u, colormap1.mesh->getUVSetsCount());
  EXPECT_FLOAT_EQ(0.9f, float(colormap1.mesh->getUVCoords(0)[0]));
  EXPECT_EQ(6u, colormap1.mesh->getUVCoords(0).size());

  const BuiltMesh normal0 = build(both, table({{5, 0}}));
  ASSERT_EQ("", normal0.error);
  EXPECT_EQ(1u, normal0.mesh->getUVSetsCount());
  EXPECT_FLOAT_EQ(0.1f, float(normal0.mesh->getUVCoords(0)[0]));

  const BuiltMesh normal1 = build(both, table({{5, 1}}));
  ASSERT_EQ("", normal1.error);
  ASSERT_EQ(6u, normal1.mesh->getUVSetsCount());
  EXPECT_FLOAT_EQ(0.9f, float(normal1.mesh->getUVCoords(5)[0]));
  EXPECT_FLOAT_EQ(0.1f, float(normal1.mesh->getUVCoords(0)[0]));
  EXPECT_EQ(3u, normal1.mesh->getFaceUVCount(0, 5));

  const BuiltMesh missing = build(first, table({{0, 1}, {5, 1}}));
  ASSERT_EQ("", missing.error);
  EXPECT_EQ(L"glTF decoder: material trying to use undefined UV set.\n"
            L"glTF decoder: material trying to use undefined UV set.\n",
            missing.warnings);
  EXPECT_FLOAT_EQ(0.1f, float(missing.mesh->getUVCoords(0)[0]));
  EXPECT_EQ(3u, missing.mesh->getFaceUVCount(0, 0));

  EXPECT_EQ("Invalid UV set access", build(both, table({{0, 2}})).error);
}

} // namespace
