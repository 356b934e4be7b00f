//===- codecs/gltf/gltfio/DocumentReader.cpp - Reading glTF and GLB --------===//
#include "codecs/gltf/gltfio/DocumentReader.h"

#include "codecs/gltf/gltfio/Decimal.h"
#include "codecs/gltf/gltfio/DocumentChecks.h"
#include "codecs/gltf/gltfio/Failure.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <exception>
#include <istream>
#include <limits>
#include <stdexcept>
#include <utility>

namespace gltfio {

// Turns glTF JSON text or a GLB container into a Document. The JSON goes through a bracket depth
// check, the parser and one reading step per top-level array, and checkReferences then judges the
// finished model. ObjectReader does the typed lookups in one JSON object and leaves a field as it
// was when an optional property is absent, so the model's own defaults survive. For a GLB, the
// header is checked first to find the JSON chunk, and buffer 0's byteLength, known only after the
// JSON is read, then decides how much of the binary chunk is copied. The public readers nest any
// failure inside one with INVALID_DOCUMENT_TEXT.
const char* const INVALID_DOCUMENT_TEXT = "Invalid glTF document. See nested exception for details.";

namespace {

using nlohmann::json;

/// Deeper nesting than any glTF needs; it bounds the recursion of whoever
/// later writes or walks an "extras" value read here.
constexpr int MAX_NESTING = 128;

using detail::fail;

/// Refuses JSON nested deeper than MAX_NESTING, counting brackets outside
/// strings (the parser itself would accept any depth).
void checkNesting(std::string_view text) {
  // Must run before the parser, since it works on raw text. It tracks just enough JSON syntax to
  // tell brackets inside strings from real ones; whether the text is valid JSON is left to
  // json::parse.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The 128th open bracket still passes and the 129th throws. Arrays and objects count alike.
      if (++depth > MAX_NESTING)
        fail("JSON nested deeper than " + decimal(MAX_NESTING) + " levels");
    } else if (c == ']' || c == '}') {
      // Unbalanced text such as "]" takes the count below zero. That is not reported here, because
      // the parser refuses such text afterwards.
      --depth;
    }
  }
}

/// Reads the properties of one JSON object; \p mPath names it in messages.
class ObjectReader {
public:
  // Keeps a pointer to \p value, not a copy, so the parsed JSON must outlive the reader. The path
  // is owned, since callers pass temporaries built by where() and item().
  ObjectReader(const json& value, std::string path) : mPath(std::move(path)) {
    if (!value.is_object())
      fail(mPath + " is not a JSON object");
    mObject = &value;
  }

  const std::string& path() const { return mPath; }

  // Null means the key is absent. A key that is present with a JSON null gives a non-null pointer,
  // and the type checks of the callers then refuse it.
  const json* find(const char* key) const {
    const auto found = mObject->find(key);
    return found == mObject->end() ? nullptr : &*found;
  }

  const json& require(const char* key) const {
    const json* value = find(key);
    if (value == nullptr)
      fail("Missing required property: " + where(key));
    return *value;
  }

  // The root object has an empty path, so its keys appear bare ("scene"), while nested ones read
  // like "nodes[3].mesh".
  std::string where(const char* key) const { return mPath.empty() ? std::string(key) : mPath + "." + key; }

  // Like the other optional getters, leaves \p out untouched when the key is absent. A caller that
  // needs the property has to call require() first.
  void string(const char* key, std::string& out) const {
    if (const json* value = find(key))
      out = asString(*value, where(key));
  }

  void boolean(const char* key, bool& out) const {
    if (const json* value = find(key)) {
      if (!value->is_boolean())
        fail(where(key) + " is not a boolean");
      out = value->get<bool>();
    }
  }

  /// A non-negative integer below 2^31 (indices, enumerations).
  void index(const char* key, int32_t& out, bool required = false) const {
    const json* value = required ? &require(key) : find(key);
    if (value != nullptr)
      out = static_cast<int32_t>(asUnsigned(*value, where(key), std::numeric_limits<int32_t>::max()));
  }

  void unsigned64(const char* key, uint64_t& out, bool required = false) const {
    const json* value = required ? &require(key) : find(key);
    if (value != nullptr)
      out = asUnsigned(*value, where(key), std::numeric_limits<uint64_t>::max());
  }

  void real(const char* key, float& out) const {
    if (const json* value = find(key))
      out = asFloat(*value, where(key));
  }

  template <size_t N> void reals(const char* key, std::array<float, N>& out) const {
    const json* value = find(key);
    if (value == nullptr)
      return;
    // The length must match exactly: a "rotation" of three numbers is an error, not a partly
    // filled value.
    if (!value->is_array() || value->size() != N)
      fail(where(key) + " is not an array of " + decimal(N) + " numbers");
    for (size_t i = 0; i < N; ++i)
      out[i] = asFloat((*value)[i], where(key));
  }

  void reals(const char* key, std::vector<float>& out) const {
    for (const json& item : array(key))
      out.push_back(asFloat(item, where(key)));
  }

  // Keeps double precision, unlike reals(). An accessor bound such as 4294967295 survives here but
  // would round to 4294967296 as a float.
  void doubles(const char* key, std::vector<double>& out) const {
    for (const json& item : array(key)) {
      if (!item.is_number())
        fail(where(key) + " holds a value that is not a number");
      out.push_back(item.get<double>());
    }
  }

  void indices(const char* key, std::vector<int32_t>& out) const {
    for (const json& item : array(key))
      out.push_back(static_cast<int32_t>(asUnsigned(item, where(key), std::numeric_limits<int32_t>::max())));
  }

  void strings(const char* key, std::vector<std::string>& out) const {
    for (const json& item : array(key))
      out.push_back(asString(item, where(key)));
  }

  /// The array under \p key, or an empty one when absent.
  const json& array(const char* key) const {
    // The function returns a reference, so the empty array has to be static; a local one would
    // dangle. It lets callers loop over an absent property without a separate test.
    static const json EMPTY = json::array();
    const json* value = find(key);
    if (value == nullptr)
      return EMPTY;
    if (!value->is_array())
      fail(where(key) + " is not an array");
    return *value;
  }

  // "extensions" has to be an object, while "extras" may be any JSON value. Both are kept as raw
  // JSON, which putExtensible in the writer puts back.
  void extensible(Extensible& out) const {
    if (const json* value = find("extensions")) {
      if (!value->is_object())
        fail(where("extensions") + " is not a JSON object");
      out.extensions = RawJson(*value);
    }
    if (const json* value = find("extras"))
      out.extras = RawJson(*value);
  }

private:
  static std::string asString(const json& value, const std::string& where) {
    if (!value.is_string())
      fail(where + " is not a string");
    return value.get<std::string>();
  }

  static uint64_t asUnsigned(const json& value, const std::string& where, uint64_t limit) {
    // The parser keeps every non-negative integer literal as an unsigned
    // number; "3.0", "-1" and "1e2" are not glTF integers.
    if (!value.is_number_unsigned())
      fail(where + " is not a non-negative integer");
    // Read as 64 bits and compared before any caller narrows it, so 2147483648 given as an index
    // is reported instead of turning into a negative int32_t. Integer literals too large for 64
    // bits are parsed as floating point and fail the test above.
    const uint64_t number = value.get<uint64_t>();
    if (number > limit)
      fail(where + " is out of range: " + decimal(number));
    return number;
  }

  static float asFloat(const json& value, const std::string& where) {
    if (!value.is_number())
      fail(where + " is not a number");
    const double number = value.get<double>();
    // Tested before the cast because converting a double outside float's range is undefined
    // behaviour. 1e39 is refused; a tiny value such as 1e-60 passes and becomes 0.
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX)
      fail(where + " is out of the float range");
    return static_cast<float>(number);
  }

  const json* mObject = nullptr;
  std::string mPath;
};

// Builds the path of an array element for messages: item("meshes", 2) gives "meshes[2]".
std::string item(const std::string& path, size_t index) {
  return path + "[" + decimal(index) + "]";
}

// Reads an array of objects into \p out. Each element starts as a default T, gets its "extensions"
// and "extras", and then the fields \p readOne knows, so the callbacks need not handle the first
// two. An absent array leaves \p out empty; an element that is no object throws with its index in
// the path.
template <typename T, typename ReadOne>
void readArray(const ObjectReader& parent, const char* key, std::vector<T>& out, ReadOne readOne) {
  const json& items = parent.array(key);
  // The size is the number of elements the parser really built, not a number declared in the
  // input.
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const ObjectReader reader(items[i], item(parent.where(key), i));
    T value;
    reader.extensible(value);
    readOne(reader, value);
    out.push_back(std::move(value));
  }
}

// An absent texture leaves \p out at its defaults. Once the object is there, its "index" is
// mandatory.
void readTextureInfo(const ObjectReader& parent, const char* key, TextureInfo& out) {
  const json* value = parent.find(key);
  if (value == nullptr)
    return;
  const ObjectReader reader(*value, parent.where(key));
  reader.extensible(out);
  reader.index("index", out.index, true);
  reader.index("texCoord", out.texCoord);
}

// Serves both a primitive's "attributes" and each of its morph targets. The keys are free-form, so
// no semantic name is checked here, only that its value is an integer that fits int32_t. Whether
// that accessor exists is for checkReferences.
void readAttributes(const json& value, const std::string& where, AttributeMap& out) {
  if (!value.is_object())
    fail(where + " is not a JSON object");
  for (const auto& [semantic, accessor] : value.items()) {
    if (!accessor.is_number_unsigned() || accessor.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
      fail(where + "." + semantic + " is not an accessor index");
    out[semantic] = static_cast<int32_t>(accessor.get<uint64_t>());
  }
}

void readPrimitive(const ObjectReader& reader, Primitive& out) {
  readAttributes(reader.require("attributes"), reader.where("attributes"), out.attributes);
  reader.index("indices", out.indices);
  reader.index("material", out.material);
  reader.index("mode", out.mode);
  // index() has already refused negative numbers, so only the upper end needs a test.
  if (out.mode > Primitive::TRIANGLE_FAN)
    fail(reader.where("mode") + " is no primitive mode: " + decimal(out.mode));
  // Targets are plain semantic-to-accessor maps without "extensions" or "extras" of their own,
  // hence the loop over readAttributes instead of readArray.
  const json& targets = reader.array("targets");
  for (size_t t = 0; t < targets.size(); ++t) {
    AttributeMap target;
    readAttributes(targets[t], item(reader.where("targets"), t), target);
    out.targets.push_back(std::move(target));
  }
}

// Fills one accessor and refuses a zero count and an unknown type at once. How its bytes fit the
// buffer view is left to checkReferences, because buffer views are read after accessors.
void readAccessor(const ObjectReader& reader, Accessor& out) {
  reader.string("name", out.name);
  reader.index("bufferView", out.bufferView);
  reader.unsigned64("byteOffset", out.byteOffset);
  reader.index("componentType", out.componentType, true);
  reader.boolean("normalized", out.normalized);
  reader.unsigned64("count", out.count, true);
  if (out.count == 0)
    fail(reader.where("count") + " is 0");
  // string() accepts an absent key in silence, so require() comes first to report a missing "type"
  // as missing rather than as an unknown name.
  reader.require("type");
  std::string type;
  reader.string("type", type);
  out.type = typeFromName(type);
  if (out.type == Accessor::Type::NONE)
    fail(reader.where("type") + " is no accessor type: \"" + type + "\"");
  reader.doubles("max", out.max);
  reader.doubles("min", out.min);
  if (const json* value = reader.find("sparse")) {
    const ObjectReader sparse(*value, reader.where("sparse"));
    sparse.extensible(out.sparse);
    sparse.unsigned64("count", out.sparse.count, true);
    // The writer takes a sparse count above 0 as the sign that the sparse part exists, so a count
    // of 0 could not be told from an absent one.
    if (out.sparse.count == 0)
      fail(sparse.where("count") + " is 0");
    const ObjectReader indices(sparse.require("indices"), sparse.where("indices"));
    indices.extensible(out.sparse.indices);
    indices.index("bufferView", out.sparse.indices.bufferView, true);
    indices.unsigned64("byteOffset", out.sparse.indices.byteOffset);
    indices.index("componentType", out.sparse.indices.componentType, true);
    const ObjectReader values(sparse.require("values"), sparse.where("values"));
    values.extensible(out.sparse.values);
    values.index("bufferView", out.sparse.values.bufferView, true);
    values.unsigned64("byteOffset", out.sparse.values.byteOffset);
  }
}

// Fills one material. Each part that is absent keeps its default, down to the single factors
// inside "pbrMetallicRoughness".
void readMaterial(const ObjectReader& reader, Material& out) {
  reader.string("name", out.name);
  if (const json* value = reader.find("pbrMetallicRoughness")) {
    const ObjectReader pbr(*value, reader.where("pbrMetallicRoughness"));
    PBRMetallicRoughness& p = out.pbrMetallicRoughness;
    pbr.extensible(p);
    pbr.reals("baseColorFactor", p.baseColorFactor);
    readTextureInfo(pbr, "baseColorTexture", p.baseColorTexture);
    pbr.real("metallicFactor", p.metallicFactor);
    pbr.real("roughnessFactor", p.roughnessFactor);
    readTextureInfo(pbr, "metallicRoughnessTexture", p.metallicRoughnessTexture);
  }
  readTextureInfo(reader, "normalTexture", out.normalTexture);
  // readTextureInfo knows only the fields common to all textures, so the object is looked up again
  // for "scale"; "strength" of the occlusion texture below works the same way.
  if (const json* value = reader.find("normalTexture"))
    ObjectReader(*value, reader.where("normalTexture")).real("scale", out.normalTexture.scale);
  readTextureInfo(reader, "occlusionTexture", out.occlusionTexture);
  if (const json* value = reader.find("occlusionTexture"))
    ObjectReader(*value, reader.where("occlusionTexture")).real("strength", out.occlusionTexture.strength);
  readTextureInfo(reader, "emissiveTexture", out.emissiveTexture);
  reader.reals("emissiveFactor", out.emissiveFactor);
  std::string alphaMode;
  reader.string("alphaMode", alphaMode);
  // The text stays empty when the key is absent, and out.alphaMode then keeps its default. Any
  // other text must be a known mode name.
  if (!alphaMode.empty() && !alphaModeFromName(alphaMode, out.alphaMode))
    fail(reader.where("alphaMode") + " is no alpha mode: \"" + alphaMode + "\"");
  reader.real("alphaCutoff", out.alphaCutoff);
  reader.boolean("doubleSided", out.doubleSided);
}

// Shared by both readers. The parsed tree lives only as long as this call, so everything the
// Document keeps has to be taken out of it before returning.
Document readDocumentJson(std::string_view text) {
  // Has to stay ahead of json::parse, which itself sets no limit on depth.
  checkNesting(text);
  const json root = json::parse(text.begin(), text.end());
  const ObjectReader reader(root, "");
  Document document;
  reader.extensible(document);
  {
    const ObjectReader asset(reader.require("asset"), "asset");
    asset.extensible(document.asset);
    // The version must be present and a string, but its value is not compared with anything here.
    asset.require("version");
    asset.string("version", document.asset.version);
    asset.string("minVersion", document.asset.minVersion);
    asset.string("generator", document.asset.generator);
    asset.string("copyright", document.asset.copyright);
  }
  reader.index("scene", document.scene);
  readArray(reader, "scenes", document.scenes, [](const ObjectReader& r, Scene& out) {
    r.string("name", out.name);
    r.indices("nodes", out.nodes);
  });
  readArray(reader, "nodes", document.nodes, [](const ObjectReader& r, Node& out) {
    r.string("name", out.name);
    r.indices("children", out.children);
    r.reals("matrix", out.matrix);
    r.index("mesh", out.mesh);
    r.reals("rotation", out.rotation);
    r.reals("scale", out.scale);
    r.reals("translation", out.translation);
    r.reals("weights", out.weights);
  });
  readArray(reader, "meshes", document.meshes, [](const ObjectReader& r, Mesh& out) {
    r.string("name", out.name);
    r.require("primitives");
    readArray(r, "primitives", out.primitives, readPrimitive);
    r.reals("weights", out.weights);
  });
  readArray(reader, "accessors", document.accessors, readAccessor);
  readArray(reader, "bufferViews", document.bufferViews, [](const ObjectReader& r, BufferView& out) {
    r.string("name", out.name);
    r.index("buffer", out.buffer, true);
    r.unsigned64("byteOffset", out.byteOffset);
    r.unsigned64("byteLength", out.byteLength, true);
    if (out.byteLength == 0)
      fail(r.where("byteLength") + " is 0");
    // index() writes an int32_t while the field is a uint32_t, so the value goes through a local
    // that is 0 when absent.
    int32_t stride = 0;
    r.index("byteStride", stride);
    // The find() call separates an absent stride, which is fine and stays 0, from an explicit 0,
    // which is refused. 12 and 252 pass; 2, 14 and 256 do not.
    if (r.find("byteStride") != nullptr && (stride < 4 || stride > 252 || stride % 4 != 0))
      fail(r.where("byteStride") + " is not a multiple of 4 between 4 and 252");
    out.byteStride = static_cast<uint32_t>(stride);
    r.index("target", out.target);
  });
  readArray(reader, "buffers", document.buffers, [](const ObjectReader& r, Buffer& out) {
    r.string("name", out.name);
    r.unsigned64("byteLength", out.byteLength, true);
    if (out.byteLength == 0)
      fail(r.where("byteLength") + " is 0");
    r.string("uri", out.uri);
  });
  readArray(reader, "materials", document.materials, readMaterial);
  readArray(reader, "textures", document.textures, [](const ObjectReader& r, Texture& out) {
    r.string("name", out.name);
    r.index("sampler", out.sampler);
    r.index("source", out.source);
  });
  readArray(reader, "images", document.images, [](const ObjectReader& r, Image& out) {
    r.string("name", out.name);
    r.string("uri", out.uri);
    r.string("mimeType", out.mimeType);
    r.index("bufferView", out.bufferView);
  });
  readArray(reader, "samplers", document.samplers, [](const ObjectReader& r, Sampler& out) {
    r.string("name", out.name);
    r.index("magFilter", out.magFilter);
    r.index("minFilter", out.minFilter);
    r.index("wrapS", out.wrapS);
    r.index("wrapT", out.wrapT);
  });
  reader.strings("extensionsUsed", document.extensionsUsed);
  reader.strings("extensionsRequired", document.extensionsRequired);
  // Must come last: references point forward as well as back, for example from nodes to meshes and
  // from buffer views to buffers, so every array has to be filled first.
  checkReferences(document);
  return document;
}

// json is a view into the caller's bytes, not a copy, and is valid only as long as they are.
// binaryOffset counts from the start of the container.
struct GlbChunks {
  std::string_view json;
  uint64_t binaryOffset = 0;
};

/// The JSON chunk of a GLB and where its binary chunk's header starts.
GlbChunks readGlbHeader(std::string_view bytes) {
  // Makes sure that the fixed fields read below, the last at offset 16, are present.
  if (bytes.size() < glb::HEADER_SIZE + glb::CHUNK_HEADER_SIZE)
    fail("Invalid GLB header");
  // Widened to 64 bits so that adding the header sizes to a JSON length near 4 GiB cannot wrap.
  const uint64_t totalLength = glb::readU32(bytes, 8);
  const uint64_t jsonLength = glb::readU32(bytes, 12);
  if (glb::readU32(bytes, 0) != glb::MAGIC || glb::readU32(bytes, 16) != glb::CHUNK_JSON ||
      totalLength < jsonLength + glb::HEADER_SIZE + glb::CHUNK_HEADER_SIZE)
    fail("Invalid GLB header");
  // Together with the test above this puts the whole JSON chunk inside \p bytes, which the substr
  // below relies on. Bytes after the total length are tolerated.
  if (totalLength > bytes.size())
    fail("GLB shorter than its total length: " + decimal(totalLength) + " declared, " + decimal(bytes.size()) +
         " present");
  GlbChunks chunks;
  chunks.json = bytes.substr(glb::HEADER_SIZE + glb::CHUNK_HEADER_SIZE, jsonLength);
  // Writers pad the JSON with spaces; a NUL there is no JSON either, but
  // some writers leave them.
  while (!chunks.json.empty() && chunks.json.back() == '\0')
    chunks.json.remove_suffix(1);
  // Uses the declared length, not the trimmed view. With a JSON chunk of 100 bytes the JSON starts
  // at 20, the binary chunk's header at 120 and its data at 128.
  chunks.binaryOffset = glb::HEADER_SIZE + glb::CHUNK_HEADER_SIZE + jsonLength;
  return chunks;
}

// The JSON has to be read before the binary chunk, because the chunk's length is judged against
// buffer 0's byteLength.
Document readDocumentGlb(std::string_view bytes) {
  const GlbChunks chunks = readGlbHeader(bytes);
  Document document = readDocumentJson(chunks.json);
  if (document.buffers.empty())
    fail("GLB without buffers");
  // The header check made sure the total length, and so the binary chunk's
  // header offset, lies within the bytes present.
  const uint64_t totalLength = glb::readU32(bytes, 8);
  const uint64_t offset = chunks.binaryOffset;
  Buffer& buffer = document.buffers[0];
  // The order matters: the first comparison makes sure the chunk header is there before the other
  // two read it. For a byteLength of 10 the chunk has to declare 12.
  if (offset + glb::CHUNK_HEADER_SIZE > totalLength || glb::readU32(bytes, offset + 4) != glb::CHUNK_BIN ||
      glb::readU32(bytes, offset) != glb::padded(buffer.byteLength))
    fail("Invalid GLB buffer data");
  if (offset + glb::CHUNK_HEADER_SIZE + buffer.byteLength > totalLength)
    fail("GLB binary chunk past the total length");
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data() + offset + glb::CHUNK_HEADER_SIZE);
  // Copies byteLength bytes and leaves the padding behind: 10 of the 12 in a padded chunk.
  buffer.data.assign(data, data + buffer.byteLength);
  return document;
}

} // namespace

// Catches everything, including the parser's own exceptions and failed allocations, so callers see
// a single outer error type. throw_with_nested has to be called inside the handler, where the
// current exception can still be captured.
Document readJsonDocument(std::string_view text) {
  try {
    return readDocumentJson(text);
  } catch (...) {
    std::throw_with_nested(std::runtime_error(INVALID_DOCUMENT_TEXT));
  }
}

Document readGlbDocument(std::string_view bytes) {
  try {
    return readDocumentGlb(bytes);
  } catch (...) {
    std::throw_with_nested(std::runtime_error(INVALID_DOCUMENT_TEXT));
  }
}

// Looks only at the file header and the JSON chunk's header. It does not check that a binary chunk
// follows, so the offset can lie past the end of \p bytes when the container stops after its JSON.
uint64_t glbBinaryDataOffset(std::string_view bytes) {
  try {
    return readGlbHeader(bytes).binaryOffset + glb::CHUNK_HEADER_SIZE;
  } catch (...) {
    std::throw_with_nested(std::runtime_error(INVALID_DOCUMENT_TEXT));
  }
}

std::string readWholeStream(std::istream& stream) {
  std::string bytes;
  char piece[65536];
  // The last, short read sets failbit yet still delivers bytes, which is why gcount() is tested
  // too. A stream of 70000 bytes gives pieces of 65536 and 4464, then an empty read ends the loop.
  while (stream.read(piece, sizeof piece) || stream.gcount() > 0)
    bytes.append(piece, static_cast<size_t>(stream.gcount()));
  // End of input also sets failbit, so only badbit counts as an error. This exception is thrown as
  // it is, without the nested wrapping of the readers.
  if (stream.bad())
    throw std::runtime_error("glTF reader: read error");
  return bytes;
}

} // namespace gltfio
