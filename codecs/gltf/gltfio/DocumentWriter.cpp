//===- codecs/gltf/gltfio/DocumentWriter.cpp - Writing glTF and GLB --------===//
#include "codecs/gltf/gltfio/DocumentWriter.h"

#include "codecs/gltf/gltfio/Decimal.h"
#include "codecs/gltf/gltfio/DocumentChecks.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace gltfio {

namespace {

using nlohmann::json;

// Turns a Document back into glTF JSON text or a GLB container. Small put helpers leave out
// whatever equals its default, toJson assembles the tree from them, and toJsonText prints it. The
// two save functions run checkBuffersForSave before producing anything; writeGlb then hands the
// compact text and buffer 0's data to writeGlbChunks, which frames both and feeds them to the sink
// piece by piece. Extensions and extras are copied back as the raw JSON the model holds.
void putExtensible(json& out, const Extensible& in) {
  if (const json* extensions = in.extensions.get(); extensions != nullptr && !extensions->empty())
    out["extensions"] = *extensions;
  // Unlike an empty "extensions" object, "extras" is written whenever the model holds a value,
  // even an empty one.
  if (const json* extras = in.extras.get())
    out["extras"] = *extras;
}

// An empty string stands for an absent property, so the key is left out.
void putString(json& out, const char* key, const std::string& value) {
  if (!value.empty())
    out[key] = value;
}

void putIndex(json& out, const char* key, int32_t value) {
  if (value != NO_INDEX)
    out[key] = value;
}

// Both values deduce the same T, which is why callers spell out types such as uint64_t(0) or
// int32_t(...). The comparison is exact, so a float that differs from the default in its last bit
// is written. \p standard has to match the model's default, or a value left out here would change
// when read back.
template <typename T> void putIf(json& out, const char* key, const T& value, const T& standard) {
  if (value != standard)
    out[key] = value;
}

// Leaves out empty arrays, which glTF does not allow for these properties.
template <typename T> void putArray(json& out, const char* key, const std::vector<T>& values) {
  if (!values.empty())
    out[key] = values;
}

// Writes "index" without a test, so callers first make sure that it is not NO_INDEX.
json textureInfo(const TextureInfo& info) {
  json out = json::object();
  out["index"] = info.index;
  putIf(out, "texCoord", info.texCoord, 0);
  putExtensible(out, info);
  return out;
}

json attributes(const AttributeMap& map) {
  json out = json::object();
  for (const auto& [semantic, accessor] : map)
    out[semantic] = accessor;
  return out;
}

template <typename T, typename Put> void putObjects(json& root, const char* key, const std::vector<T>& items, Put put) {
  if (items.empty())
    return;
  // The reference points into \p root and stays valid because nothing else touches \p root during
  // the loop.
  json& array = root[key] = json::array();
  for (const T& item : items) {
    json out = json::object();
    put(out, item);
    // Has to follow put(): the callback for materials assigns a whole new object to \p out, which
    // would wipe extensions added earlier.
    putExtensible(out, item);
    array.push_back(std::move(out));
  }
}

// Builds the fields of one material except its own "extensions" and "extras", which putObjects
// adds. Those of the textures and of the metallic-roughness part are added here.
json material(const Material& in) {
  json out = json::object();
  putString(out, "name", in.name);
  const PBRMetallicRoughness& p = in.pbrMetallicRoughness;
  json pbr = json::object();
  putIf(pbr, "baseColorFactor", p.baseColorFactor, PBRMetallicRoughness().baseColorFactor);
  if (p.baseColorTexture.index != NO_INDEX)
    pbr["baseColorTexture"] = textureInfo(p.baseColorTexture);
  putIf(pbr, "metallicFactor", p.metallicFactor, 1.0f);
  putIf(pbr, "roughnessFactor", p.roughnessFactor, 1.0f);
  if (p.metallicRoughnessTexture.index != NO_INDEX)
    pbr["metallicRoughnessTexture"] = textureInfo(p.metallicRoughnessTexture);
  putExtensible(pbr, p);
  // With all factors at their defaults, no textures and no extensions the object is empty and is
  // dropped. A roughnessFactor of 0.5 alone gives {"roughnessFactor": 0.5}.
  if (!pbr.empty())
    out["pbrMetallicRoughness"] = std::move(pbr);
  if (in.normalTexture.index != NO_INDEX) {
    json info = textureInfo(in.normalTexture);
    putIf(info, "scale", in.normalTexture.scale, 1.0f);
    out["normalTexture"] = std::move(info);
  }
  if (in.occlusionTexture.index != NO_INDEX) {
    json info = textureInfo(in.occlusionTexture);
    putIf(info, "strength", in.occlusionTexture.strength, 1.0f);
    out["occlusionTexture"] = std::move(info);
  }
  if (in.emissiveTexture.index != NO_INDEX)
    out["emissiveTexture"] = textureInfo(in.emissiveTexture);
  putIf(out, "emissiveFactor", in.emissiveFactor, Material().emissiveFactor);
  if (in.alphaMode != Material::AlphaMode::OPAQUE)
    out["alphaMode"] = alphaModeName(in.alphaMode);
  putIf(out, "alphaCutoff", in.alphaCutoff, 0.5f);
  putIf(out, "doubleSided", in.doubleSided, false);
  return out;
}

// Builds the tree without checking anything, and without the buffers' bytes. nlohmann::json keeps
// object keys sorted, so the order of the calls here does not show in the output.
json toJson(const Document& document) {
  json root = json::object();
  {
    json asset = json::object();
    // Written even when empty, since the reader requires the property.
    asset["version"] = document.asset.version;
    putString(asset, "minVersion", document.asset.minVersion);
    putString(asset, "generator", document.asset.generator);
    putString(asset, "copyright", document.asset.copyright);
    putExtensible(asset, document.asset);
    root["asset"] = std::move(asset);
  }
  putIndex(root, "scene", document.scene);
  putObjects(root, "scenes", document.scenes, [](json& out, const Scene& in) {
    putString(out, "name", in.name);
    putArray(out, "nodes", in.nodes);
  });
  putObjects(root, "nodes", document.nodes, [](json& out, const Node& in) {
    putString(out, "name", in.name);
    putArray(out, "children", in.children);
    putIf(out, "matrix", in.matrix, Node::IDENTITY);
    putIndex(out, "mesh", in.mesh);
    putIf(out, "rotation", in.rotation, Node().rotation);
    putIf(out, "scale", in.scale, Node().scale);
    putIf(out, "translation", in.translation, Node().translation);
    putArray(out, "weights", in.weights);
  });
  putObjects(root, "meshes", document.meshes, [](json& out, const Mesh& in) {
    putString(out, "name", in.name);
    // Built by hand because the reader requires "primitives", while putObjects would leave out an
    // empty array.
    json& primitives = out["primitives"] = json::array();
    for (const Primitive& primitive : in.primitives) {
      json p = json::object();
      p["attributes"] = attributes(primitive.attributes);
      putIndex(p, "indices", primitive.indices);
      putIndex(p, "material", primitive.material);
      putIf(p, "mode", primitive.mode, int32_t(Primitive::TRIANGLES));
      if (!primitive.targets.empty()) {
        json& targets = p["targets"] = json::array();
        for (const AttributeMap& target : primitive.targets)
          targets.push_back(attributes(target));
      }
      putExtensible(p, primitive);
      primitives.push_back(std::move(p));
    }
    putArray(out, "weights", in.weights);
  });
  putObjects(root, "accessors", document.accessors, [](json& out, const Accessor& in) {
    putString(out, "name", in.name);
    putIndex(out, "bufferView", in.bufferView);
    putIf(out, "byteOffset", in.byteOffset, uint64_t(0));
    out["componentType"] = in.componentType;
    putIf(out, "normalized", in.normalized, false);
    out["count"] = in.count;
    out["type"] = typeName(in.type);
    putArray(out, "max", in.max);
    putArray(out, "min", in.min);
    // A count of 0 means that the accessor has no sparse part. Inside it the buffer view indices
    // are mandatory and so are written without a NO_INDEX test.
    if (in.sparse.count > 0) {
      json indices = json::object();
      indices["bufferView"] = in.sparse.indices.bufferView;
      putIf(indices, "byteOffset", in.sparse.indices.byteOffset, uint64_t(0));
      indices["componentType"] = in.sparse.indices.componentType;
      putExtensible(indices, in.sparse.indices);
      json values = json::object();
      values["bufferView"] = in.sparse.values.bufferView;
      putIf(values, "byteOffset", in.sparse.values.byteOffset, uint64_t(0));
      putExtensible(values, in.sparse.values);
      json sparse = json::object();
      sparse["count"] = in.sparse.count;
      sparse["indices"] = std::move(indices);
      sparse["values"] = std::move(values);
      putExtensible(sparse, in.sparse);
      out["sparse"] = std::move(sparse);
    }
  });
  putObjects(root, "bufferViews", document.bufferViews, [](json& out, const BufferView& in) {
    putString(out, "name", in.name);
    out["buffer"] = in.buffer;
    putIf(out, "byteOffset", in.byteOffset, uint64_t(0));
    out["byteLength"] = in.byteLength;
    // 0 stands for no stride. It must not be written, as the reader refuses an explicit 0.
    putIf(out, "byteStride", in.byteStride, uint32_t(0));
    putIf(out, "target", in.target, int32_t(BufferView::NONE));
  });
  putObjects(root, "buffers", document.buffers, [](json& out, const Buffer& in) {
    putString(out, "name", in.name);
    // This is the declared length, not data.size(). The save functions have the two compared
    // beforehand; toJsonText does not.
    out["byteLength"] = in.byteLength;
    putString(out, "uri", in.uri);
  });
  putObjects(root, "materials", document.materials, [](json& out, const Material& in) { out = material(in); });
  putObjects(root, "textures", document.textures, [](json& out, const Texture& in) {
    putString(out, "name", in.name);
    putIndex(out, "sampler", in.sampler);
    putIndex(out, "source", in.source);
  });
  putObjects(root, "images", document.images, [](json& out, const Image& in) {
    putString(out, "name", in.name);
    putString(out, "uri", in.uri);
    putString(out, "mimeType", in.mimeType);
    putIndex(out, "bufferView", in.bufferView);
  });
  putObjects(root, "samplers", document.samplers, [](json& out, const Sampler& in) {
    putString(out, "name", in.name);
    // 0 stands for no filter chosen, whereas an absent wrap mode means REPEAT.
    putIf(out, "magFilter", in.magFilter, 0);
    putIf(out, "minFilter", in.minFilter, 0);
    putIf(out, "wrapS", in.wrapS, int32_t(Sampler::REPEAT));
    putIf(out, "wrapT", in.wrapT, int32_t(Sampler::REPEAT));
  });
  putArray(root, "extensionsUsed", document.extensionsUsed);
  putArray(root, "extensionsRequired", document.extensionsRequired);
  putExtensible(root, document);
  return root;
}

// Passes sizes of 0 on as well, so the sink has to accept calls with nothing to write, where the
// pointer may be null.
bool put(const ByteSink& sink, const void* data, size_t size) {
  return sink(static_cast<const uint8_t*>(data), size);
}

} // namespace

std::string toJsonText(const Document& document, int indent) {
  // An indent of -1 prints a single line. Non-ASCII text stays UTF-8, and invalid UTF-8 is
  // replaced by U+FFFD, where the default handler would throw.
  return toJson(document).dump(indent, ' ', false, json::error_handler_t::replace);
}

// Only the JSON is returned; writing the buffers' bytes to the places their "uri" names is up to
// the caller.
std::string writeGltfText(const Document& document) {
  checkBuffersForSave(document, false);
  return toJsonText(document, 2);
}

bool writeGlb(const Document& document, const ByteSink& sink) {
  // Comes first because buffers[0] is used below, and so that a refused document sends nothing to
  // the sink.
  checkBuffersForSave(document, true);
  return writeGlbChunks(toJsonText(document, -1), document.buffers[0].data, sink);
}

bool writeGlbChunks(std::string_view jsonText, const std::vector<uint8_t>& binary, const ByteSink& sink) {
  // Both chunks count with their padding. JSON of 101 bytes and 10 bytes of data give 28 + 104 +
  // 12 = 144.
  const uint64_t total = glb::totalLength(jsonText.size(), binary.size());
  // Has to precede the casts to uint32_t below, which would otherwise cut a larger length down
  // without notice.
  if (total > glb::MAX_TOTAL_LENGTH)
    throw std::length_error("GLB of " + decimal(total) + " bytes: the format ends at 4 GiB");
  const uint64_t jsonLength = glb::padded(jsonText.size());
  const uint64_t binaryLength = glb::padded(binary.size());
  // The 12-byte file header and the JSON chunk's 8-byte header in one piece: magic, version, total
  // length, then the chunk's length and type.
  unsigned char header[20];
  glb::writeU32(header, glb::MAGIC);
  glb::writeU32(header + 4, glb::VERSION);
  glb::writeU32(header + 8, static_cast<uint32_t>(total));
  glb::writeU32(header + 12, static_cast<uint32_t>(jsonLength));
  glb::writeU32(header + 16, glb::CHUNK_JSON);
  unsigned char binaryHeader[8];
  glb::writeU32(binaryHeader, static_cast<uint32_t>(binaryLength));
  glb::writeU32(binaryHeader + 4, glb::CHUNK_BIN);
  // Padding is at most 3 bytes. The JSON chunk is filled with spaces, which parsers skip, and the
  // binary chunk with zeros.
  static const char SPACES[4] = {' ', ' ', ' ', ' '};
  static const uint8_t ZEROS[4] = {0, 0, 0, 0};
  // The first call that returns false ends the chain and becomes the result. Pieces sent before it
  // stay with the sink, so the caller has to discard the partial output.
  return put(sink, header, sizeof header) && put(sink, jsonText.data(), jsonText.size()) &&
         put(sink, SPACES, jsonLength - jsonText.size()) && put(sink, binaryHeader, sizeof binaryHeader) &&
         put(sink, binary.data(), binary.size()) && put(sink, ZEROS, binaryLength - binary.size());
}

} // namespace gltfio
