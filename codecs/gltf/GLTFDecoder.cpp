//===- codecs/gltf/GLTFDecoder.cpp - glTF and GLB assets as geometry -------===//
#include "codecs/gltf/GLTFDecoder.h"

#include "codecs/gltf/GLTFMaterialReader.h"
#include "codecs/gltf/GLTFPrimitives.h"
#include "codecs/gltf/GLTFUris.h"
#include "codecs/gltf/gltfio/DocumentChecks.h"
#include "codecs/gltf/gltfio/DocumentReader.h"

#include "codecs/common/StreamReading.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/DataBackend.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

#include <array>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gltf {

namespace {

using Matrix = std::array<double, 16>;

// Decodes a glTF or GLB asset into one geometry. A GLTFDecode object serves a single call and runs
// fixed stages: parse the document, check extensions, fill the buffers, collect the drawn
// primitives with their world transforms, then convert materials and build meshes. The stages pass
// data on through members, so their order matters: primitives are made from filled buffers, and
// materials are read only for collected primitives. Fatal problems leave as exceptions, while
// lesser ones append lines to the caller's warnings.
constexpr Matrix IDENTITY_MATRIX = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A required extension outside this set ends the decode; one that is merely used costs a warning
// line.
const std::set<std::string>& supportedExtensions() {
  static const std::set<std::string> extensions = {"MSFT_lod", "KHR_materials_pbrSpecularGlossiness",
                                                   "KHR_texture_transform"};
  return extensions;
}

[[noreturn]] void failBufferUri(const std::string& detail) {
  throw std::runtime_error("Invalid buffer.uri value: " + detail);
}

// '=' gives -1 like any foreign character, so padding anywhere but at the end makes the text
// invalid.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

/// Standard base64 (RFC 4648, padded) into bytes; false for anything else.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  // Empty text passes this test and decodes to no bytes.
  if (text.size() % 4 != 0)
    return false;
  // At most two '=' are stripped; a third stays in the text and fails as an invalid character.
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  out.clear();
  out.reserve(text.size() / 4 * 3);
  // Each character adds six bits, and four of them leave as three bytes. "TWFu" has the values 19,
  // 22, 5 and 46 and gives the bytes 77, 97 and 110.
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const int value = base64Value(text[i]);
    if (value < 0)
      return false;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Three leftover characters hold 18 bits, which are two bytes and 2 spare bits; two hold 12,
  // which are one byte and 4 spare bits. The spare bits are dropped, so "TWE=" gives 77 and 97. A
  // single leftover cannot occur, because the length is a multiple of four and at most two '='
  // were removed.
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  } else if (count == 2) {
    out.push_back(static_cast<uint8_t>(bits >> 4));
  }
  return true;
}

/// The local transform of a node: its matrix when that is not the identity
/// (a NaN counts as different), else T x R x S with the quaternion as stored.
Matrix localTransform(const gltfio::Node& node) {
  Matrix local;
  bool identity = true;
  for (size_t i = 0; i < 16; ++i) {
    local[i] = node.matrix[i];
    if (!(node.matrix[i] == gltfio::Node::IDENTITY[i]))
      identity = false;
  }
  if (!identity)
    return local;
  const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
  const double sx = node.scale[0], sy = node.scale[1], sz = node.scale[2];
  // Written column by column: three rotation columns, each times its own scale factor, then the
  // translation. A quarter turn about z (z and w about 0.7071) makes the first column (0, 1, 0)
  // times sx, so the x axis turns onto y.
  return {(1 - 2 * (y * y + z * z)) * sx,
          2 * (x * y + z * w) * sx,
          2 * (x * z - y * w) * sx,
          0,
          2 * (x * y - z * w) * sy,
          (1 - 2 * (x * x + z * z)) * sy,
          2 * (y * z + x * w) * sy,
          0,
          2 * (x * z + y * w) * sz,
          2 * (y * z - x * w) * sz,
          (1 - 2 * (x * x + y * y)) * sz,
          0,
          node.translation[0],
          node.translation[1],
          node.translation[2],
          1};
}

/// a x b, column-major.
Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix product{};
  for (size_t column = 0; column < 4; ++column)
    for (size_t row = 0; row < 4; ++row) {
      double sum = 0;
      // Element (row, column) sits at column * 4 + row, so k runs along a row of a and down a
      // column of b.
      for (size_t k = 0; k < 4; ++k)
        sum += a[k * 4 + row] * b[column * 4 + k];
      product[column * 4 + row] = sum;
    }
  return product;
}

/// One decode: the document, its buffers and the primitives it draws.
class GLTFDecode {
public:
  // The key and the warnings are kept as references, so the object must not outlive the call that
  // made it.
  GLTFDecode(vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings)
      : mCache(cache), mKey(key), mResolveMap(resolveMap), mWarnings(warnings) {}

  std::shared_ptr<vrdx::Geometry> run(std::istream& stream) {
    mURI = vrdx::ResolveMap::resolveKeyWithURIFallback(mResolveMap, mKey);
    const std::wstring& extension = mURI->getExtension();
    const bool binary = extension == L".glb";
    if (!binary && extension != L".gltf")
      throw std::runtime_error("glTF decoder: Unrecognized asset.");
    {
      // The file's bytes go once the document holds what it needs of them.
      const std::vector<uint8_t> bytes = common::readWholeStream(stream);
      const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      mDocument = binary ? gltfio::readGlbDocument(text) : gltfio::readJsonDocument(text);
    }
    // Checked before any buffer is loaded, so an asset that is going to be refused costs no
    // further reads.
    checkExtensions();
    loadBuffers();
    collectPrimitiveInstances();
    return buildGeometry();
  }

private:
  void checkExtensions() {
    for (const std::string& name : mDocument.extensionsRequired)
      if (supportedExtensions().count(name) == 0) {
        vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
            "glTF decoder: File %s requires extension %s which is not supported. Asset cannot be loaded.") %
            mURI->getPath() % name;
        throw std::runtime_error("glTF decoder: " + name + " required. Asset cannot be loaded.");
      }
    for (const std::string& name : mDocument.extensionsUsed)
      if (supportedExtensions().count(name) == 0)
        mWarnings += L"glTF decoder: File is using extension " + util::toUTF16FromUTF8(name) +
                     L" which is not supported. Asset might not be fully handled.\n";
  }

  void loadBuffers() {
    for (gltfio::Buffer& buffer : mDocument.buffers) {
      // A buffer without a uri has nothing to resolve here; it still goes through checkBufferData
      // below.
      if (buffer.uri.empty())
        continue;
      if (const char* prefix = embeddedBufferPrefix(buffer.uri)) {
        // The prefix and the comma behind it.
        const size_t start = std::char_traits<char>::length(prefix) + 1;
        // substr throws when its start lies past the end, so a uri that stops right after the
        // prefix is given empty text instead.
        const std::string_view text =
            start <= buffer.uri.size() ? std::string_view(buffer.uri).substr(start) : std::string_view();
        // Compares the sizes before decoding: n characters yield n / 4 * 3 bytes, less up to two
        // for padding. Eight characters yield at least 4, so a byteLength of 3 is refused before
        // any output is allocated.
        const int64_t minimum = int64_t(text.size() / 4 * 3) - 2;
        if (int64_t(buffer.byteLength) < minimum || !decodeBase64(text, buffer.data))
          failBufferUri("malformed base64");
        continue;
      }
      // From here on the path is built from the relative form returned by the check; the raw uri
      // serves only for error texts.
      const std::optional<std::string> relative = containedRelativeUri(buffer.uri);
      if (!relative)
        failBufferUri(buffer.uri);
      const std::wstring key = vrdx::ResolveMap::anchorRelativeKey(mResolveMap, mKey, util::toUTF16FromUTF8(*relative));
      std::shared_ptr<std::vector<uint8_t>> data;
      try {
        data = vrdx::DataBackend::resolveBinaryData(mCache, key, mResolveMap, &mWarnings);
      } catch (...) {
        std::throw_with_nested(std::runtime_error("glTF decoder: could not resolve " + buffer.uri));
      }
      // A null result without an exception counts as unresolved too.
      if (!data)
        throw std::runtime_error("glTF decoder: could not resolve " + buffer.uri);
      // Copied rather than moved, because the vector is shared and may have other holders.
      buffer.data = *data;
    }
    try {
      // Runs once after the loop, so embedded, external and uri-less buffers all meet the same
      // check.
      gltfio::checkBufferData(mDocument);
    } catch (...) {
      std::throw_with_nested(std::runtime_error(gltfio::INVALID_DOCUMENT_TEXT));
    }
  }

  /// Calls \p visit (mesh, world transform) for every node with a mesh
  /// along every scene's walk, in drawing order.
  template <typename Visit> void walkScenes(Visit visit) const {
    struct Pending {
      int32_t node;
      Matrix parent;
    };
    // An explicit stack keeps deep hierarchies off the call stack. The last entry pushed is
    // visited first: with roots 0 and 1, root 1 and its whole subtree come before root 0, and
    // children are likewise taken from last to first.
    std::vector<Pending> stack;
    for (size_t s = 0; s < mDocument.scenes.size(); ++s) {
      // A scene walks trees (the reader refused cycles and shared
      // children); a node reached twice would still be drawn twice, so
      // each walk keeps its own record.
      std::vector<bool> reached(mDocument.nodes.size(), false);
      for (int32_t root : mDocument.scenes[s].nodes)
        stack.push_back({root, IDENTITY_MATRIX});
      while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        const size_t n = static_cast<size_t>(pending.node);
        if (reached[n])
          throw std::runtime_error("glTF decoder: node " + std::to_string(n) + " is reached twice in scene " +
                                   std::to_string(s));
        reached[n] = true;
        const gltfio::Node& node = mDocument.nodes[n];
        // The parent stands on the left, so a point passes through the node's own transform first
        // and its ancestors' afterwards.
        const Matrix world = multiply(pending.parent, localTransform(node));
        if (node.mesh != gltfio::NO_INDEX)
          visit(mDocument.meshes[static_cast<size_t>(node.mesh)], world);
        for (int32_t child : node.children)
          stack.push_back({child, world});
      }
    }
  }

  // Primitives of other modes, such as points and lines, are neither counted nor drawn.
  static bool isTriangleMode(int32_t mode) {
    return mode == gltfio::Primitive::TRIANGLES || mode == gltfio::Primitive::TRIANGLE_STRIP ||
           mode == gltfio::Primitive::TRIANGLE_FAN;
  }

  void collectPrimitiveInstances() {
    // Counted first: a small document can name a mesh of many primitives
    // from many nodes, and the instances are refused before any is made.
    uint64_t count = 0;
    walkScenes([&](const gltfio::Mesh& mesh, const Matrix&) {
      // The mode is tested first, so only triangle primitives raise the count. The limit itself is
      // allowed: instance 1000000 passes and the next one throws.
      for (const gltfio::Primitive& primitive : mesh.primitives)
        if (isTriangleMode(primitive.mode) && ++count > GLTFDecoder::MAX_PRIMITIVE_INSTANCES)
          throw std::runtime_error("glTF decoder: more than " + std::to_string(GLTFDecoder::MAX_PRIMITIVE_INSTANCES) +
                                   " primitive instances");
    });
    // Both walks visit the same nodes and apply the same mode test, so count is the exact final
    // size.
    mInstances.reserve(static_cast<size_t>(count));
    walkScenes([&](const gltfio::Mesh& mesh, const Matrix& world) {
      for (const gltfio::Primitive& primitive : mesh.primitives) {
        if (!isTriangleMode(primitive.mode))
          continue;
        GLTFPrimitiveInstance instance = makePrimitiveInstance(mesh.name, primitive, mDocument);
        instance.transform = world;
        mInstances.push_back(std::move(instance));
      }
    });
  }

  /// Converts each material a drawn primitive uses once; a material that
  /// fails gets the default material and no uv sets.
  void readMaterials() {
    const std::shared_ptr<vrdx::Material> empty = vrdx::MaterialBuilder().createSharedAndReset();
    // Entered before the loop, so primitives without a material find this entry and skip the index
    // lookup below.
    mMaterials[gltfio::NO_INDEX] = {empty, NO_UV_SETS};
    GLTFTextureCache textures;
    GLTFMaterialContext context{mDocument, textures, mCache, mKey, mResolveMap, mWarnings};
    for (const GLTFPrimitiveInstance& instance : mInstances) {
      // Many instances can share a material; the first one converts it and the others reuse the
      // entry.
      if (mMaterials.count(instance.material) != 0)
        continue;
      const gltfio::Material& source = mDocument.materials.at(static_cast<size_t>(instance.material));
      vrdx::MaterialBuilder builder;
      GLTFUVSetTable uvSets = NO_UV_SETS;
      if (readMaterial(builder, uvSets, source, context)) {
        mMaterials[instance.material] = {builder.createSharedAndReset(&mWarnings), uvSets};
      } else {
        mWarnings += L"glTF decoder: failed to read material " + util::toUTF16FromUTF8(source.name) + L".\n";
        // A failed read may have left uvSets partly filled, so the constant is stored instead of
        // the local table.
        mMaterials[instance.material] = {empty, NO_UV_SETS};
      }
    }
  }

  std::shared_ptr<vrdx::Geometry> buildGeometry() {
    // Has to come first: the loop below looks materials up with at(), which throws for an index
    // without an entry.
    readMaterials();
    vrdx::GeometryBuilder geometry;
    geometry.setURI(mURI);
    // One builder serves all meshes, since createSharedAndReset leaves it empty for the next
    // instance.
    vrdx::MeshBuilder builder;
    for (const GLTFPrimitiveInstance& instance : mInstances) {
      // The mesh builder refuses meshes without faces; a primitive drawing
      // none (two strip vertices, no positions) is left out like points.
      if (instance.triangleCount() == 0)
        continue;
      const MaterialEntry& material = mMaterials.at(instance.material);
      buildPrimitiveMesh(builder, instance, material.material, material.uvSets, mWarnings);
      geometry.addMesh(builder.createSharedAndReset(&mWarnings));
    }
    // glTF defines its lengths in metres, so the factor is 1.
    geometry.setFloat(L"/scale/appliedUnitToMeter", 1.0);
    return geometry.createSharedAndReset(&mWarnings);
  }

  struct MaterialEntry {
    std::shared_ptr<vrdx::Material> material;
    GLTFUVSetTable uvSets = NO_UV_SETS;
  };

  vrd::Cache* mCache;
  const std::wstring& mKey;
  const vrdx::ResolveMap* mResolveMap;
  std::wstring& mWarnings;
  std::shared_ptr<vrdx::URI> mURI;
  gltfio::Document mDocument;
  // One entry per triangle primitive and node that draws it, in walk order, which is also the
  // order of the meshes.
  std::vector<GLTFPrimitiveInstance> mInstances;
  // Keyed by the material's index in the document, with NO_INDEX for primitives that name none.
  std::map<int32_t, MaterialEntry> mMaterials;
};

} // namespace

GLTFDecoder::~GLTFDecoder() = default;

// The result is appended only after run returns, so a decode that throws leaves results as it was.
void GLTFDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
                         const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) {
  GLTFDecode decode(cache, key, resolveMap, warnings);
  results.push_back(decode.run(stream));
}

} // namespace gltf
