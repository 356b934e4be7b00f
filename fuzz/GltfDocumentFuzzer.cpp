//===- fuzz/GltfDocumentFuzzer.cpp - glTF JSON and GLB documents -----------===//
//
// Input: a mode byte (bit 0: a GLB container, else a JSON text), then the
// bytes. Reading gives a document whose indices and ranges all hold, or
// throws the readers' "Invalid glTF document" error; anything else, or a
// crash, is a finding. An accepted document is walked along every index and
// byte range the checks vouched for, and written back, so a check that let
// something through shows as an out-of-bounds access under the sanitizers.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/gltf/gltfio/DocumentChecks.h"
#include "codecs/gltf/gltfio/DocumentReader.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

/// Touches every node, mesh, accessor and the bytes of every buffer view
/// the document's buffers hold.
size_t walk(const gltfio::Document& document) {
  size_t sum = 0;
  for (const gltfio::Scene& scene : document.scenes)
    for (int32_t node : scene.nodes)
      sum += document.nodes.at(static_cast<size_t>(node)).children.size();
  for (const gltfio::Node& node : document.nodes)
    if (node.mesh >= 0)
      for (const gltfio::Primitive& primitive : document.meshes.at(static_cast<size_t>(node.mesh)).primitives)
        for (const auto& [semantic, accessor] : primitive.attributes)
          sum += document.accessors.at(static_cast<size_t>(accessor)).count;
  gltfio::checkBufferData(document);
  for (const gltfio::BufferView& view : document.bufferViews) {
    const gltfio::Buffer& buffer = document.buffers.at(static_cast<size_t>(view.buffer));
    if (view.byteLength > 0)
      sum += buffer.data[view.byteOffset] + buffer.data[view.byteOffset + view.byteLength - 1];
  }
  return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const bool binary = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  gltfio::Document document;
  try {
    document = binary ? gltfio::readGlbDocument(bytes) : gltfio::readJsonDocument(bytes);
  } catch (const std::runtime_error& error) {
    if (std::strcmp(error.what(), gltfio::INVALID_DOCUMENT_TEXT) != 0)
      __builtin_trap();
    return 0;
  }
  try {
    // A JSON document's external buffers are the caller's to load.
    if (binary)
      walk(document);
  } catch (const std::runtime_error&) {
    // Views past the data of buffers other than the binary chunk.
  }
  (void)gltfio::toJsonText(document, -1);
  return 0;
}
