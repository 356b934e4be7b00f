//===- codecs/gltf/GLTFPrimitives.cpp - glTF primitives as meshes ----------===//
#include "codecs/gltf/GLTFPrimitives.h"

#include "util/StringConversion.h"
#include "util/ToIntChecked.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/MeshUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace gltf {

namespace {

// Turns one glTF primitive into vertices, normals, uv sets and triangles on a mesh builder.
// makePrimitiveInstance resolves the accessors through makeAccessorView, which checks their byte
// ranges once; readComponent and readIndex then do bare pointer arithmetic and rely on that check.
// buildPrimitiveMesh reads through these views, moves the geometry into world space and chooses
// which texture-coordinate set fills which uv slot. The views hold pointers into the document, so
// it must outlive the instances, and its accessors and buffer data must not be resized meanwhile.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "glTF data is read in place as little-endian");

/// The uv-set slots a glTF material can fill, in the order they are walked:
/// colormap, metallicmap, roughnessmap, emissivemap, normalmap, occlusionmap.
constexpr uint32_t GLTF_UV_SLOTS[] = {0, 9, 8, 6, 5, 7};

const char* const UNDEFINED_UV_SET_WARNING = "glTF decoder: material trying to use undefined UV set.\n";

[[noreturn]] void failAccessor(int32_t index, const char* what) {
  throw std::runtime_error("gltf: accessor " + std::to_string(index) + " " + what);
}

// Doubles as the check on the component type: makeAccessorView calls it for each view, so an
// unknown type is refused before any element is read.
uint8_t componentSizeOf(int32_t componentType) {
  switch (componentType) {
  case gltfio::Accessor::BYTE:
  case gltfio::Accessor::UNSIGNED_BYTE: return 1;
  case gltfio::Accessor::SHORT:
  case gltfio::Accessor::UNSIGNED_SHORT: return 2;
  case gltfio::Accessor::UNSIGNED_INT:
  case gltfio::Accessor::FLOAT: return 4;
  default: throw std::runtime_error("gltf: Wrong accessor component type");
  }
}

// Copies the bytes because offsets and strides come from the document, so p need not be aligned
// for T; reading through a cast pointer would be undefined behaviour there.
template <typename T> T load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

/// An integer component mapped to [0, 1] or [-1, 1] as glTF's normalized
/// accessors define it.
template <typename T> float normalizedValue(T value) {
  constexpr float MAX = static_cast<float>(std::numeric_limits<T>::max());
  // A signed type has one more negative value than positive ones: for int8_t, -128 / 127 is about
  // -1.008 and is clamped to -1, while -127 gives exactly -1. Unsigned types need no clamp: 255 /
  // 255 is 1 for uint8_t.
  if constexpr (std::is_signed_v<T>)
    return std::max(static_cast<float>(value) / MAX, -1.0f);
  else
    return static_cast<float>(value) / MAX;
}

template <typename T> float integerComponent(const uint8_t* p, bool normalized) {
  const T value = load<T>(p);
  return normalized ? normalizedValue(value) : static_cast<float>(value);
}

// Any set but 0 answers TEXCOORD_1, so a caller must refuse 2 and higher before it asks, as
// buildPrimitiveMesh does.
const std::optional<GLTFAccessorView>& texCoordOf(const GLTFPrimitiveInstance& instance, int32_t set) {
  return set == 0 ? instance.texCoord0 : instance.texCoord1;
}

/// Appends TEXCOORD_<set> to uv set \p slot; false when the primitive has
/// no such attribute.
bool addUVSet(vrdx::MeshBuilder& builder, const GLTFPrimitiveInstance& instance, int32_t set, uint32_t slot) {
  const std::optional<GLTFAccessorView>& view = texCoordOf(instance, set);
  if (!view)
    return false;
  for (uint32_t i = 0; i < view->count; ++i) {
    // v is turned over because glTF puts the texture origin at the upper left corner: a stored
    // 0.25 becomes 0.75. The scene writer makes the same flip on output.
    const double uv[2] = {readComponent(*view, i, 0), 1.0 - readComponent(*view, i, 1)};
    builder.addUVCoords(slot, uv);
  }
  return true;
}

/// Components 0, 1, 2 of every element.
std::vector<double> readVectors3(const GLTFAccessorView& view) {
  std::vector<double> values;
  values.reserve(3 * size_t(view.count));
  for (uint32_t i = 0; i < view.count; ++i)
    for (uint32_t c = 0; c < 3; ++c)
      values.push_back(readComponent(view, i, c));
  return values;
}

// An absent attribute is no error and gives an empty optional; one that is present with a bad
// accessor throws from makeAccessorView.
std::optional<GLTFAccessorView> attributeView(const gltfio::Document& document, const gltfio::Primitive& primitive,
                                              const char* semantic, uint32_t componentsRead) {
  const auto found = primitive.attributes.find(semantic);
  if (found == primitive.attributes.end())
    return std::nullopt;
  return makeAccessorView(document, found->second, componentsRead);
}

/// The element positions of triangle \p k.
std::array<uint32_t, 3> trianglePositions(uint8_t mode, uint32_t k) {
  switch (mode) {
  case gltfio::Primitive::TRIANGLE_STRIP:
    // Odd triangles swap their last two corners, since a strip reverses the winding at each step:
    // k = 0 gives 0, 1, 2 and k = 1 gives 1, 3, 2. Without the swap every second triangle would
    // face the other way.
    return k % 2 == 0 ? std::array<uint32_t, 3>{k, k + 1, k + 2} : std::array<uint32_t, 3>{k, k + 2, k + 1};
  case gltfio::Primitive::TRIANGLE_FAN: return {0, k + 1, k + 2};
  default: return {3 * k, 3 * k + 1, 3 * k + 2};
  }
}

} // namespace

GLTFAccessorView makeAccessorView(const gltfio::Document& document, int32_t index, uint32_t componentsRead) {
  if (index < 0 || static_cast<size_t>(index) >= document.accessors.size())
    failAccessor(index, "does not exist");
  const gltfio::Accessor& accessor = document.accessors[static_cast<size_t>(index)];
  if (accessor.sparse.count > 0)
    throw std::runtime_error("gltf: sparse accessor " + std::to_string(index) + " is not supported");
  if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= document.bufferViews.size())
    failAccessor(index, "has no buffer view");
  const gltfio::BufferView& bufferView = document.bufferViews[static_cast<size_t>(accessor.bufferView)];

  GLTFAccessorView view;
  view.accessor = &accessor;
  view.componentSize = componentSizeOf(accessor.componentType);
  const uint32_t components = gltfio::componentCount(accessor.type);
  // An explicit stride wins, so the accessor's type is needed only for tightly packed data: a VEC3
  // of FLOAT then steps 3 * 4 = 12 bytes. That is why an unknown type is refused in this branch
  // alone.
  if (bufferView.byteStride != 0)
    view.stride = bufferView.byteStride;
  else if (components == 0)
    throw std::runtime_error("gltf: Wrong accessor type");
  else
    view.stride = components * view.componentSize;
  // Element numbers are 32 bits wide in the read functions, so a larger count would be cut short
  // by the cast below.
  if (accessor.count > std::numeric_limits<uint32_t>::max())
    failAccessor(index, "has more elements than can be read");
  view.count = static_cast<uint32_t>(accessor.count);

  // The bytes the reads touch: an attribute reads as many components as it
  // needs whatever the accessor's type says, so the element's extent is the
  // larger of the two.
  const uint64_t elementBytes =
      std::max<uint64_t>(uint64_t(components) * view.componentSize, uint64_t(componentsRead) * view.componentSize);
  uint64_t end = accessor.byteOffset;
  // The last element needs its own bytes, not a whole stride: 10 elements of 12 bytes at stride 32
  // end 9 * 32 + 12 = 300 bytes after the offset. An empty accessor reads nothing, so only its
  // offset has to fit. The sums are checked for overflow because a wrapped end would look small
  // and pass the comparison below.
  if (view.count > 0) {
    uint64_t span = 0;
    if (__builtin_mul_overflow(uint64_t(view.count - 1), uint64_t(view.stride), &span) ||
        __builtin_add_overflow(end, span, &end) || __builtin_add_overflow(end, elementBytes, &end))
      failAccessor(index, "reaches past its data");
  }
  if (bufferView.buffer < 0 || static_cast<size_t>(bufferView.buffer) >= document.buffers.size())
    failAccessor(index, "reaches past its data");
  const gltfio::Buffer& buffer = document.buffers[static_cast<size_t>(bufferView.buffer)];
  uint64_t viewEnd = 0;
  // Two limits nest here: the elements must lie within the buffer view, and the view within the
  // bytes actually loaded. The loaded size counts, not the length the buffer declares.
  if (end > bufferView.byteLength || __builtin_add_overflow(bufferView.byteOffset, bufferView.byteLength, &viewEnd) ||
      viewEnd > buffer.data.size())
    failAccessor(index, "reaches past its data");
  view.data = buffer.data.data() + bufferView.byteOffset + accessor.byteOffset;
  return view;
}

double readComponent(const GLTFAccessorView& view, uint32_t i, uint32_t c) {
  // Both products are formed in 64 bits; element number times stride could wrap in 32 bits once
  // the data passes 4 GiB.
  const uint8_t* p = view.data + uint64_t(i) * view.stride + uint64_t(c) * view.componentSize;
  const bool normalized = view.accessor->normalized;
  switch (view.accessor->componentType) {
  case gltfio::Accessor::BYTE: return integerComponent<int8_t>(p, normalized);
  case gltfio::Accessor::UNSIGNED_BYTE: return integerComponent<uint8_t>(p, normalized);
  case gltfio::Accessor::SHORT: return integerComponent<int16_t>(p, normalized);
  case gltfio::Accessor::UNSIGNED_SHORT: return integerComponent<uint16_t>(p, normalized);
  case gltfio::Accessor::UNSIGNED_INT: return integerComponent<uint32_t>(p, normalized);
  case gltfio::Accessor::FLOAT: return load<float>(p);
  default: throw std::runtime_error("gltf: Wrong accessor type");
  }
}

uint32_t readIndex(const GLTFAccessorView& view, uint32_t position) {
  const uint8_t* p = view.data + uint64_t(position) * view.stride;
  switch (view.accessor->componentType) {
  // Going through int32_t extends the sign first, so -1 becomes 4294967295 and not 255.
  case gltfio::Accessor::BYTE: return static_cast<uint32_t>(int32_t(load<int8_t>(p)));
  case gltfio::Accessor::UNSIGNED_BYTE: return load<uint8_t>(p);
  case gltfio::Accessor::SHORT: return static_cast<uint32_t>(int32_t(load<int16_t>(p)));
  case gltfio::Accessor::UNSIGNED_SHORT: return load<uint16_t>(p);
  case gltfio::Accessor::UNSIGNED_INT: return load<uint32_t>(p);
  case gltfio::Accessor::FLOAT: {
    const std::optional<uint32_t> index = util::toIntChecked<uint32_t>(static_cast<double>(load<float>(p)));
    if (!index)
      throw std::runtime_error("gltf: index value is not a vertex index");
    return *index;
  }
  default: throw std::runtime_error("gltf: Wrong accessor type");
  }
}

uint64_t GLTFPrimitiveInstance::triangleCount() const {
  // Indices decide the count when present; otherwise the positions are drawn in order, and with
  // neither there is nothing to draw. Seven elements make 7 / 3 = 2 separate triangles, the odd
  // one dropped, but 7 - 2 = 5 in a strip or fan. The test for n < 3 keeps the subtraction from
  // wrapping.
  const uint64_t n = indices ? indices->count : position ? position->count : 0;
  if (mode == gltfio::Primitive::TRIANGLES)
    return n / 3;
  return n < 3 ? 0 : n - 2;
}

GLTFPrimitiveInstance makePrimitiveInstance(const std::string& meshName, const gltfio::Primitive& primitive,
                                            const gltfio::Document& document) {
  GLTFPrimitiveInstance instance;
  instance.name = util::toUTF16FromUTF8(meshName);
  instance.mode = static_cast<uint8_t>(primitive.mode);
  // NO_INDEX means the primitive is drawn without indices; any other value has to name a readable
  // accessor or makeAccessorView throws.
  if (primitive.indices != gltfio::NO_INDEX)
    instance.indices = makeAccessorView(document, primitive.indices, 1);
  instance.position = attributeView(document, primitive, "POSITION", 3);
  instance.normal = attributeView(document, primitive, "NORMAL", 3);
  instance.texCoord0 = attributeView(document, primitive, "TEXCOORD_0", 2);
  instance.texCoord1 = attributeView(document, primitive, "TEXCOORD_1", 2);
  instance.material = primitive.material;
  return instance;
}

void buildPrimitiveMesh(vrdx::MeshBuilder& builder, const GLTFPrimitiveInstance& instance,
                        const std::shared_ptr<vrdx::Material>& material, const GLTFUVSetTable& uvSets,
                        std::wstring& warnings) {
  builder.setName(instance.name);
  const uint32_t materialIndex = builder.addMaterial(material);
  // Coordinates and normals go to the builder already in world space, with
  // the transform functions the builder's copy-with-transform applies, so
  // no second copy of the mesh is made for its instance.
  const std::vector<double> matrix(instance.transform.begin(), instance.transform.end());
  std::vector<double> values;
  if (instance.position) {
    values = readVectors3(*instance.position);
    vrdx::MeshUtils::transformCoords(values, matrix);
    builder.addVertexCoords(values);
  }
  if (instance.normal) {
    values = readVectors3(*instance.normal);
    vrdx::MeshUtils::transformNormals(values, matrix);
    builder.addNormalCoords(values);
  }

  // The slots whose uv set the faces index: every asked-for slot whose set
  // the primitive has, and set 0 from TEXCOORD_0 when the colormap slot got
  // nothing of its own.
  std::vector<uint32_t> faceSlots;
  bool uvSet0 = false;
  for (const uint32_t slot : GLTF_UV_SLOTS) {
    const int32_t set = uvSets[slot];
    // A negative entry is a slot without a texture. TEXCOORD_0 is copied only into uv set 0, by
    // the colormap slot or by the fallback after the loop, so another slot that asks for set 0
    // adds nothing here.
    if (set < 0 || (slot != 0 && set == 0))
      continue;
    if (set >= 2)
      throw std::runtime_error("Invalid UV set access");
    if (!addUVSet(builder, instance, set, slot)) {
      warnings += util::toUTF16FromUTF8(UNDEFINED_UV_SET_WARNING);
      continue;
    }
    faceSlots.push_back(slot);
    uvSet0 = uvSet0 || slot == 0;
  }
  // Also reached when the colormap asked for a set the primitive lacks: the warning has been
  // given, and TEXCOORD_0 stands in if it exists. Failure here is silent, as uvs are optional.
  if (!uvSet0 && addUVSet(builder, instance, 0, 0))
    faceSlots.push_back(0);

  // Each face's uv lists: the corners in every slot of faceSlots, none in
  // the sets between.
  const uint32_t uvSetCount = faceSlots.empty() ? 0 : *std::max_element(faceSlots.begin(), faceSlots.end()) + 1;
  // The lists are indexed by slot number, so unused slots below the highest one stay as null with
  // count 0. With a normalmap on set 1 and the fallback for the colormap, faceSlots is 5, 0 and
  // the counts are 3, 0, 0, 0, 0, 3.
  std::vector<const uint32_t*> uvIndices(uvSetCount, nullptr);
  std::vector<size_t> uvCounts(uvSetCount, 0);
  for (const uint32_t slot : faceSlots)
    uvCounts[slot] = 3;

  const uint64_t triangles = instance.triangleCount();
  std::array<uint32_t, 3> corners{};
  for (uint64_t k = 0; k < triangles; ++k) {
    const std::array<uint32_t, 3> positions = trianglePositions(instance.mode, static_cast<uint32_t>(k));
    for (size_t c = 0; c < 3; ++c)
      corners[c] = instance.indices ? readIndex(*instance.indices, positions[c]) : positions[c];
    for (const uint32_t slot : faceSlots)
      uvIndices[slot] = corners.data();
    // A glTF vertex has one index for all its attributes, so positions, normals and uvs get the
    // same three numbers. A primitive without normals passes null and 0 for the normal list.
    builder.addFace(corners.data(), 3, nullptr, 0, materialIndex, instance.normal ? corners.data() : nullptr,
                    instance.normal ? 3 : 0, uvIndices, uvCounts);
  }
}

} // namespace gltf
