//===- codecs/gltf/gltfio/DocumentChecks.cpp - Indices, ranges, node trees -===//
#include "codecs/gltf/gltfio/DocumentChecks.h"

#include "codecs/gltf/gltfio/Decimal.h"
#include "codecs/gltf/gltfio/Failure.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace gltfio {

namespace {

using detail::fail;

// Builds one step of the path shown in messages: at("nodes", 3) gives "nodes[3]", and callers
// append ".mesh" and the like.
std::string at(const char* array, size_t index) {
  return std::string(array) + "[" + decimal(index) + "]";
}

// Passes an index that may subscript target or, while optional is true, NO_INDEX. Any other
// negative number fails even when optional. Callers pass false where the reference is mandatory or
// where they subscript with it straight away.
template <typename T>
void checkIndex(int32_t index, const std::vector<T>& target, const char* targetName, const std::string& where,
                bool optional = true) {
  if (index == NO_INDEX && optional)
    return;
  // Index 3 against 3 elements fails, as the last valid one is 2. Callers subscript right after
  // this check, so they depend on fail not returning.
  if (index < 0 || static_cast<size_t>(index) >= target.size())
    fail("Index out of range: " + where + " = " + decimal(index) + " (" + targetName + " has " +
         decimal(target.size()) + ")");
}

/// a + b, or a failure naming \p where when it does not fit in 64 bits.
uint64_t add(uint64_t a, uint64_t b, const std::string& where) {
  uint64_t sum = 0;
  // Plain unsigned addition would wrap to a small sum, and that sum would then pass the range
  // comparison it was computed for.
  if (__builtin_add_overflow(a, b, &sum))
    fail("Byte range overflows: " + where);
  return sum;
}

uint64_t multiply(uint64_t a, uint64_t b, const std::string& where) {
  uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product))
    fail("Byte range overflows: " + where);
  return product;
}

/// The end of \p count elements of \p elementSize bytes, \p stride apart,
/// starting at \p offset.
uint64_t elementsEnd(uint64_t offset, uint64_t count, uint64_t stride, uint64_t elementSize, const std::string& where) {
  // count - 1 would wrap for 0. An empty range ends where it starts, so its offset is still held
  // against the view.
  if (count == 0)
    return offset;
  // The last element takes its own size, not a full stride. With offset 4, count 3, stride 16 and
  // element size 12 the end is 4 + 2 * 16 + 12 = 48, not 52.
  return add(add(offset, multiply(count - 1, stride, where), where), elementSize, where);
}

void checkInView(const Document& document, int32_t viewIndex, uint64_t end, const std::string& where) {
  // The subscript is unchecked: viewIndex must have passed checkIndex and must not be NO_INDEX.
  const BufferView& view = document.bufferViews[static_cast<size_t>(viewIndex)];
  if (end > view.byteLength)
    fail("Accessor range past its buffer view: " + where + " ends at " + decimal(end) + ", bufferViews[" +
         decimal(viewIndex) + "].byteLength is " + decimal(view.byteLength));
}

// Validates type and component type first, because the element size used by the later range checks
// is their product: VEC3 of FLOAT gives 3 * 4 = 12 bytes. Only byte ranges are compared; the
// stored values are not read.
void checkAccessor(const Document& document, const Accessor& accessor, const std::string& where) {
  const uint32_t components = componentCount(accessor.type);
  const uint32_t size = componentSize(accessor.componentType);
  if (components == 0)
    fail("Invalid accessor type: " + where + ".type");
  if (size == 0)
    fail("Invalid componentType: " + where + ".componentType = " + decimal(accessor.componentType));
  checkIndex(accessor.bufferView, document.bufferViews, "bufferViews", where + ".bufferView");
  const uint64_t elementSize = uint64_t(components) * size;
  // The view is optional. Without one there is no byte range to compare, and glTF takes the
  // elements as zeros, with any sparse values put over them.
  if (accessor.bufferView != NO_INDEX) {
    const BufferView& view = document.bufferViews[static_cast<size_t>(accessor.bufferView)];
    // A byteStride of 0 means tightly packed, so the stride becomes the element size.
    const uint64_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
    checkInView(document, accessor.bufferView,
                elementsEnd(accessor.byteOffset, accessor.count, stride, elementSize, where), where);
  }
  const Accessor::Sparse& sparse = accessor.sparse;
  if (sparse.count == 0)
    return;
  // Sparse entries replace elements of the accessor, so there cannot be more of them than
  // elements.
  if (sparse.count > accessor.count)
    fail("Sparse count above the accessor's count: " + where + ".sparse.count");
  const uint32_t indexSize = componentSize(sparse.indices.componentType);
  // A known size is not enough here: sparse indices must be unsigned integers, which leaves the
  // types of 1, 2 and 4 bytes without a sign.
  if (indexSize == 0 || sparse.indices.componentType == Accessor::FLOAT ||
      sparse.indices.componentType == Accessor::BYTE || sparse.indices.componentType == Accessor::SHORT)
    fail("Invalid componentType: " + where + ".sparse.indices.componentType");
  // Once sparse data is present both of its views are mandatory, and checkInView below subscripts
  // with them.
  checkIndex(sparse.indices.bufferView, document.bufferViews, "bufferViews", where + ".sparse.indices.bufferView",
             false);
  checkIndex(sparse.values.bufferView, document.bufferViews, "bufferViews", where + ".sparse.values.bufferView", false);
  // Both sparse arrays are measured as tightly packed, whatever byteStride their views hold. Ten
  // UNSIGNED_SHORT indices at offset 4 end at 4 + 9 * 2 + 2 = 24.
  checkInView(document, sparse.indices.bufferView,
              elementsEnd(sparse.indices.byteOffset, sparse.count, indexSize, indexSize, where + ".sparse.indices"),
              where + ".sparse.indices");
  checkInView(document, sparse.values.bufferView,
              elementsEnd(sparse.values.byteOffset, sparse.count, elementSize, elementSize, where + ".sparse.values"),
              where + ".sparse.values");
}

// NO_INDEX passes, as it is how a material says that it lacks this texture.
void checkTextureInfo(const Document& document, const TextureInfo& info, const std::string& where) {
  checkIndex(info.index, document.textures, "textures", where + ".index");
}

// An entry in the map means the attribute exists, so unlike most references its accessor may not
// be NO_INDEX.
void checkAttributes(const Document& document, const AttributeMap& attributes, const std::string& where) {
  for (const auto& [semantic, accessor] : attributes)
    checkIndex(accessor, document.accessors, "accessors", where + "." + semantic, false);
}

/// glTF nodes form disjoint trees: every node is the child of at most one
/// node, once, and following children never comes back to a node. With one
/// parent at most, a node lies on a cycle exactly when walking down from the
/// parentless nodes never reaches it.
void checkNodeTrees(const Document& document) {
  // Children are used as subscripts here without a test, so checkReferences must have checked
  // every child index before this runs.
  const size_t count = document.nodes.size();
  std::vector<int32_t> parent(count, NO_INDEX);
  for (size_t i = 0; i < count; ++i)
    for (int32_t child : document.nodes[i].children) {
      const size_t c = static_cast<size_t>(child);
      // This also catches a child listed twice by the same node; the message then names that node
      // as both parents.
      if (parent[c] != NO_INDEX)
        fail("Node with several parents: nodes[" + decimal(child) + "] is a child of nodes[" + decimal(parent[c]) +
             "] and nodes[" + decimal(i) + "]");
      parent[c] = static_cast<int32_t>(i);
    }
  std::vector<bool> reached(count, false);
  // An explicit stack keeps a very deep hierarchy from exhausting the call stack.
  std::vector<size_t> pending;
  for (size_t i = 0; i < count; ++i)
    if (parent[i] == NO_INDEX)
      pending.push_back(i);
  // The walk ends without testing reached: each node has at most one parent, so it is pushed at
  // most once.
  while (!pending.empty()) {
    const size_t node = pending.back();
    pending.pop_back();
    reached[node] = true;
    for (int32_t child : document.nodes[node].children)
      pending.push_back(static_cast<size_t>(child));
  }
  // If node 0 has child 1 and node 1 has child 0, both have a parent, neither starts a walk, and
  // neither is reached. A node hanging below them is missed in the same way.
  for (size_t i = 0; i < count; ++i)
    if (!reached[i])
      fail("Node cycle: nodes[" + decimal(i) + "] is its own descendant or lies below a cycle");
}

} // namespace

// The order matters: child indices are checked before the tree walk, and buffer views before the
// accessors that lie in them. Everything is judged by the declared byteLength, not by the bytes
// held in Buffer::data, which checkBufferData covers.
void checkReferences(const Document& document) {
  checkIndex(document.scene, document.scenes, "scenes", "scene");
  for (size_t s = 0; s < document.scenes.size(); ++s)
    for (int32_t node : document.scenes[s].nodes)
      checkIndex(node, document.nodes, "nodes", at("scenes", s) + ".nodes", false);
  for (size_t n = 0; n < document.nodes.size(); ++n) {
    const Node& node = document.nodes[n];
    checkIndex(node.mesh, document.meshes, "meshes", at("nodes", n) + ".mesh");
    for (int32_t child : node.children)
      checkIndex(child, document.nodes, "nodes", at("nodes", n) + ".children", false);
  }
  checkNodeTrees(document);
  for (size_t m = 0; m < document.meshes.size(); ++m)
    for (size_t p = 0; p < document.meshes[m].primitives.size(); ++p) {
      const Primitive& primitive = document.meshes[m].primitives[p];
      const std::string where = at("meshes", m) + "." + at("primitives", p);
      checkAttributes(document, primitive.attributes, where + ".attributes");
      for (size_t t = 0; t < primitive.targets.size(); ++t)
        checkAttributes(document, primitive.targets[t], where + "." + at("targets", t));
      checkIndex(primitive.indices, document.accessors, "accessors", where + ".indices");
      checkIndex(primitive.material, document.materials, "materials", where + ".material");
    }
  for (size_t v = 0; v < document.bufferViews.size(); ++v) {
    const BufferView& view = document.bufferViews[v];
    const std::string where = at("bufferViews", v);
    // A view without a buffer is refused, since the buffer is subscripted just below.
    checkIndex(view.buffer, document.buffers, "buffers", where + ".buffer", false);
    const uint64_t end = add(view.byteOffset, view.byteLength, where);
    const Buffer& buffer = document.buffers[static_cast<size_t>(view.buffer)];
    // Ending exactly at the buffer's end is allowed: offset 100 and length 50 fit a byteLength of
    // 150.
    if (end > buffer.byteLength)
      fail("Buffer view range past its buffer: " + where + " ends at " + decimal(end) + ", buffers[" +
           decimal(view.buffer) + "].byteLength is " + decimal(buffer.byteLength));
  }
  // Accessors are compared with their views only. That bounds them by the buffer as well, because
  // the loop above has placed every view inside its buffer.
  for (size_t a = 0; a < document.accessors.size(); ++a)
    checkAccessor(document, document.accessors[a], at("accessors", a));
  for (size_t m = 0; m < document.materials.size(); ++m) {
    const Material& material = document.materials[m];
    const std::string where = at("materials", m);
    checkTextureInfo(document, material.pbrMetallicRoughness.baseColorTexture,
                     where + ".pbrMetallicRoughness.baseColorTexture");
    checkTextureInfo(document, material.pbrMetallicRoughness.metallicRoughnessTexture,
                     where + ".pbrMetallicRoughness.metallicRoughnessTexture");
    checkTextureInfo(document, material.normalTexture, where + ".normalTexture");
    checkTextureInfo(document, material.occlusionTexture, where + ".occlusionTexture");
    checkTextureInfo(document, material.emissiveTexture, where + ".emissiveTexture");
  }
  // Both the sampler and the source image may be absent.
  for (size_t t = 0; t < document.textures.size(); ++t) {
    checkIndex(document.textures[t].sampler, document.samplers, "samplers", at("textures", t) + ".sampler");
    checkIndex(document.textures[t].source, document.images, "images", at("textures", t) + ".source");
  }
  // An image kept by uri has no buffer view, so NO_INDEX passes.
  for (size_t i = 0; i < document.images.size(); ++i)
    checkIndex(document.images[i].bufferView, document.bufferViews, "bufferViews", at("images", i) + ".bufferView");
}

// Repeats the buffer index and overflow checks, so it does not depend on checkReferences having
// run. It needs the data to be loaded already. A buffer that no view refers to is not looked at.
void checkBufferData(const Document& document) {
  for (size_t v = 0; v < document.bufferViews.size(); ++v) {
    const BufferView& view = document.bufferViews[v];
    checkIndex(view.buffer, document.buffers, "buffers", at("bufferViews", v) + ".buffer", false);
    const uint64_t end = add(view.byteOffset, view.byteLength, at("bufferViews", v));
    const Buffer& buffer = document.buffers[static_cast<size_t>(view.buffer)];
    // Data longer than the views need is accepted; only a view reaching past the last byte fails.
    if (end > buffer.data.size())
      fail("Buffer view range past its buffer's data: " + at("bufferViews", v) + " ends at " + decimal(end) +
           ", buffers[" + decimal(view.buffer) + "] holds " + decimal(buffer.data.size()) + " bytes");
  }
}

// Here byteLength and data must agree exactly, unlike in checkBufferData, where the data only has
// to cover the views.
void checkBuffersForSave(const Document& document, bool glb) {
  // This must come first, because the GLB test at the end reads buffers[0].
  if (document.buffers.empty())
    fail("Invalid glTF document: no buffers");
  for (size_t b = 0; b < document.buffers.size(); ++b) {
    const Buffer& buffer = document.buffers[b];
    // The test for 0 is separate because an empty buffer with byteLength 0 would agree with its
    // data.
    if (buffer.byteLength == 0 || buffer.byteLength != buffer.data.size())
      fail("Invalid " + at("buffers", b) + ": byteLength " + decimal(buffer.byteLength) + " and " +
           decimal(buffer.data.size()) + " bytes of data (they must agree and not be 0)");
    if (b > 0 && buffer.uri.empty())
      fail("Invalid " + at("buffers", b) + ": only buffer 0 may lack a uri");
  }
  // In a GLB an empty uri is what marks buffer 0 as the binary chunk. Outside a GLB, buffer 0
  // passes with or without a uri.
  if (glb && !document.buffers[0].uri.empty())
    fail("Invalid buffers[0]: the binary chunk of a GLB has no uri");
}

} // namespace gltfio
