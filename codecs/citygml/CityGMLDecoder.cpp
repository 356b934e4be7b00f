//===- codecs/citygml/CityGMLDecoder.cpp - Geometry of CityGML documents --===//
#include "codecs/citygml/CityGMLDecoder.h"

#include "codecs/citygml/ElementNames.h"
#include "codecs/citygml/ElementPath.h"
#include "codecs/citygml/Namespaces.h"

#include "util/StringConversion.h"
#include "vrd/StringUtils.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <exception>
#include <stdexcept>

namespace citygml {

namespace {

// Reads a stream into a model, then walks its root objects depth-first, turning geometries into
// meshes and polygon rings into faces of a single geometry. decode() stores the model, key, cache
// and resolve map in members before the walk, and the appearance helpers read them from there, so
// they only find surface data while decode() runs. Material indices belong to one mesh, whereas
// the materials and textures behind them are cached in the decoder and shared between meshes. An
// appearance that cannot be had falls back to the default material, so the polygon keeps its
// shape.
constexpr const wchar_t* FIELDS_PREFIX = L"/fields/";
constexpr const wchar_t* SPATIAL_REFERENCE_KEY = L"/georef/spatialReference";

gml::reader::Vocabulary buildVocabulary() {
  gml::reader::Vocabulary vocabulary;
  for (const gml::ModuleNamespaceMap* modules : {&gml::moduleNamespacesV2(), &gml::moduleNamespacesV3()})
    for (const auto& entry : *modules)
      vocabulary.modulePrefixes.emplace(util::toUTF8FromUTF16(entry.second.first), util::toUTF8FromUTF16(entry.first));
  // Cuts the prefix off the qualified name, so "gml:Solid" would become "Solid". A name without a
  // colon stays whole, because npos + 1 wraps to 0.
  for (const std::wstring_view type : gml::GML_GEOMETRY_TYPES)
    vocabulary.geometryTypes.insert(util::toUTF8FromUTF16(type.substr(type.find(L':') + 1)));
  return vocabulary;
}

// Exact comparison of corners a and b, given as corner indices, not offsets into p. No tolerance
// is applied, so nearly equal corners count as different.
bool samePosition(const std::vector<double>& p, size_t a, size_t b) {
  return p[3 * a] == p[3 * b] && p[3 * a + 1] == p[3 * b + 1] && p[3 * a + 2] == p[3 * b + 2];
}

} // namespace

std::wstring toUTF16(const std::string& text) {
  size_t size = text.size() + 1;
  std::wstring buffer(size, L'\0');
  vrd::StringUtils::toUTF16FromUTF8(text.c_str(), buffer.data(), &size);
  // The call reports through size how much room it needs. If that exceeds the first guess of one
  // wide character per byte plus the NUL, the conversion is repeated with a buffer of the reported
  // size.
  if (size > buffer.size()) {
    buffer.assign(size, L'\0');
    vrd::StringUtils::toUTF16FromUTF8(text.c_str(), buffer.data(), &size);
  }
  const size_t nul = buffer.find(L'\0');
  return nul == std::wstring::npos ? buffer : buffer.substr(0, nul);
}

const gml::reader::Vocabulary& readerVocabulary() {
  // A function-local static is built on the first call, and the language guarantees that
  // concurrent first calls build it just once.
  static const gml::reader::Vocabulary vocabulary = buildVocabulary();
  return vocabulary;
}

CityGMLDecoder::CityGMLDecoder() : mDefaultMaterial(vrdx::MaterialBuilder().createSharedAndReset()) {}

CityGMLDecoder::~CityGMLDecoder() = default;

void CityGMLDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream,
                            vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                            std::wstring& warnings) {
  gml::reader::Model model;
  try {
    model = gml::reader::readDocument(stream, readerVocabulary());
  } catch (const std::runtime_error& e) {
    // A std::runtime_error from the reader ends the decode here, before any member is changed or a
    // result is added. Other exception types pass on to the caller.
    warnings += L"Failed to load citygml file: " + toUTF16(e.what()) + L"\n";
    return;
  }
  for (const std::string& line : model.warnings)
    warnings += toUTF16(line) + L"\n";
  mKey = key;
  mCache = cache;
  mResolveMap = resolveMap;
  // Points at a local variable, so it must be cleared on both ways out, the normal one and the
  // rethrow. surfaceDataOf() treats the null as "no surface data".
  mModel = &model;
  try {
    decodeModel(model, results, warnings);
  } catch (...) {
    mModel = nullptr;
    throw;
  }
  mModel = nullptr;
}

void CityGMLDecoder::decodeModel(const gml::reader::Model& model, std::vector<std::shared_ptr<vrdx::Content>>& results,
                                 std::wstring& warnings) {
  vrdx::GeometryBuilder builder;
  builder.setURI(vrdx::ResolveMap::resolveKeyWithURIFallback(mResolveMap, mKey));
  bool first = true;
  bool anyMesh = false;
  for (const size_t root : model.roots) {
    const gml::reader::CityObject& object = model.objects[root];
    if (first) {
      // Spatial reference and attributes come from the first root only, even if that root yields
      // no mesh. Its own envelope is preferred, and the document's is used when the root has no
      // valid one.
      const gml::reader::Envelope& envelope = object.envelope.valid ? object.envelope : model.envelope;
      if (!envelope.srsName.empty())
        builder.setString(SPATIAL_REFERENCE_KEY, toUTF16(envelope.srsName));
      setGenericAttributes(builder, object, warnings);
      first = false;
    }
    if (decodeCityObject(builder, model, root, std::wstring(), warnings))
      anyMesh = true;
  }
  // Without a mesh nothing is returned, and attributes already set on the builder are dropped with
  // it.
  if (anyMesh)
    results.push_back(builder.createSharedAndReset(&warnings));
}

void CityGMLDecoder::setGenericAttributes(vrdx::GeometryBuilder& builder, const gml::reader::CityObject& object,
                                          std::wstring& warnings) {
  for (const auto& entry : object.attributes) {
    // The try block sits inside the loop so that an attribute that fails costs one warning and the
    // remaining ones are still set. An attribute named "height" ends up under "/fields/height".
    try {
      const std::wstring key = FIELDS_PREFIX + toUTF16(entry.first);
      switch (entry.second.type) {
      case gml::reader::Attribute::Type::Double: builder.setFloat(key, entry.second.number); break;
      case gml::reader::Attribute::Type::Integer: builder.setInt(key, entry.second.integer); break;
      case gml::reader::Attribute::Type::String: builder.setString(key, toUTF16(entry.second.text)); break;
      }
    } catch (const std::exception&) {
      warnings += L"Attribute conversion failed - could not set attribute on the geometry\n";
    }
  }
}

bool CityGMLDecoder::decodeCityObject(vrdx::GeometryBuilder& builder, const gml::reader::Model& model, size_t object,
                                      const std::wstring& parentName, std::wstring& warnings) {
  const gml::reader::CityObject& city = model.objects[object];
  // Names accumulate down the tree: each level appends its normalized path to that of its parent,
  // and the result becomes the front part of the mesh names below it.
  const std::wstring name = parentName + gml::normalizeElementPath(toUTF16(city.path));
  bool any = false;
  for (const size_t child : city.children)
    any = decodeCityObject(builder, model, child, name, warnings) || any;
  for (const size_t geometry : city.geometries)
    any = decodeGeometry(builder, model, geometry, name, warnings) || any;
  return any;
}

bool CityGMLDecoder::decodeGeometry(vrdx::GeometryBuilder& builder, const gml::reader::Model& model,
                                    size_t geometryIndex, const std::wstring& parentName, std::wstring& warnings) {
  const gml::reader::Geometry& geometry = model.geometries[geometryIndex];
  vrdx::MeshBuilder meshBuilder;
  // Lives as long as this mesh builder, because the indices it holds count that builder's
  // materials and mean nothing in another mesh.
  MeshMaterials meshMaterials;
  std::wstring path = gml::normalizeElementPath(toUTF16(geometry.path));
  // The reader never gives an empty path; the trailing backslash keeps the
  // encoder from dropping the last segment.
  if (path.empty())
    path = L"gml:lod" + std::to_wstring(geometry.lod) + L"MultiSurface\\gml:multisurface\\";
  const std::wstring meshName = parentName + path;
  meshBuilder.setName(meshName);
  bool added = false;
  // A geometry without polygons of its own adds no mesh but still passes its name on to its
  // children.
  if (!geometry.polygons.empty()) {
    for (const size_t polygon : geometry.polygons)
      decodePolygon(meshBuilder, meshMaterials, model.polygons[polygon], warnings);
    try {
      builder.addMesh(createMesh(meshBuilder, warnings));
      added = true;
    } catch (const std::exception& e) {
      // A refused mesh is reported by name and skipped. The children below are decoded all the
      // same, so one bad geometry does not cost the others.
      warnings += L"Could not decode geometry at '" + meshName + L"'. Error: " + toUTF16(e.what()) + L"\n";
    } catch (...) {
      warnings += L"Could not decote geometry at '" + meshName + L"'. Unknown error.";
    }
  }
  for (const size_t child : geometry.children)
    added = decodeGeometry(builder, model, child, meshName, warnings) || added;
  return added;
}

std::shared_ptr<vrdx::Mesh> CityGMLDecoder::createMesh(vrdx::MeshBuilder& meshBuilder, std::wstring& warnings) {
  return meshBuilder.createSharedAndReset(&warnings);
}

void CityGMLDecoder::decodePolygon(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials,
                                   const gml::reader::Polygon& polygon, std::wstring& warnings) {
  const uint32_t material = materialIndexFor(meshBuilder, meshMaterials, polygon, warnings);
  const std::wstring theme = polygonTheme(polygon);
  const uint32_t face = addRing(meshBuilder, polygon, polygon.exterior, theme, warnings);
  // Only the exterior ring's face gets a material. Interior rings become faces too, but they are
  // tied to the exterior face as holes by index, which is why that face has to be added first.
  meshBuilder.setFaceMaterialIndex(face, material);
  for (const gml::reader::Ring& interior : polygon.interiors)
    meshBuilder.addFaceHoleIndex(face, addRing(meshBuilder, polygon, interior, theme, warnings));
}

uint32_t CityGMLDecoder::addRing(vrdx::MeshBuilder& meshBuilder, const gml::reader::Polygon& polygon,
                                 const gml::reader::Ring& ring, const std::wstring& theme, std::wstring& warnings) {
  const uint32_t face = meshBuilder.addFace();
  const std::vector<double>& p = ring.positions;
  const size_t n = p.size() / 3;
  // A ring repeats its first position at its end; one that does not keeps
  // every corner.
  const bool closed = n >= 2 && samePosition(p, 0, n - 1);
  const size_t kept = closed ? n - 1 : n;
  for (size_t i = 0; i < kept; ++i) {
    // Turns z-up into y-up: (1, 2, 3) becomes (1, 3, -2). This is a pure rotation, so the winding
    // of the ring and the side its face looks to are preserved.
    const double xyz[3] = {p[3 * i], p[3 * i + 2], -p[3 * i + 1]};
    meshBuilder.addFaceVertexIndex(face, meshBuilder.addVertexCoords(xyz));
  }
  TextureCoordinates uvs = ringTextureCoordinates(polygon, ring, theme);
  // Coordinates are measured against n, the count including a closing corner, since they come one
  // pair per listed position. Only the first kept pairs are used below, so corner i and pair i
  // stay matched.
  if (uvs.size() > n) {
    uvs.resize(n);
    warnings += L"Ring '" + toUTF16(ring.id) + L"' has more of texture coordinates than vertices for theme '" + theme +
                L"'. Dropping surplus.\n";
  } else if (!uvs.empty() && uvs.size() < n) {
    uvs.resize(n, {0.0f, 0.0f});
    warnings += L"Ring '" + toUTF16(ring.id) +
                L"' has not enough texture coordinates for all vertices vertices for "
                L"theme '" +
                theme + L"'. Using 0/0 coordinates.\n";
  }
  // A ring without coordinates gets no uv indices at all, rather than 0/0 pairs.
  if (!uvs.empty()) {
    for (size_t i = 0; i < kept; ++i) {
      const double uv[2] = {uvs[i].first, uvs[i].second};
      meshBuilder.addFaceUVIndex(face, 0, meshBuilder.addUVCoords(0, uv));
    }
  }
  return face;
}

const gml::reader::SurfaceData*
CityGMLDecoder::surfaceDataOf(const gml::reader::PolygonAppearance& appearance) const {
  // The result points into the model of the running decode and must not be kept beyond it. An
  // index out of range gives null, which callers handle as a missing appearance.
  if (mModel == nullptr || appearance.surfaceData >= mModel->surfaceData.size())
    return nullptr;
  return &mModel->surfaceData[appearance.surfaceData];
}

uint32_t CityGMLDecoder::indexOf(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials,
                                 const std::wstring& key, const std::shared_ptr<vrdx::Material>& material) {
  // Callers look the key up first. A second call for the same key would add the material again,
  // while emplace would keep the old index.
  const uint32_t index = meshBuilder.addMaterial(material);
  meshMaterials.emplace(key, index);
  return index;
}

uint32_t CityGMLDecoder::materialIndexFor(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials,
                                          const gml::reader::Polygon& polygon, std::wstring& warnings) {
  // A texture decides before an X3D material; only the first theme of each
  // kind counts, and a polygon's appearances are in theme order already.
  if (!polygon.textures.empty()) {
    if (const gml::reader::SurfaceData* texture = surfaceDataOf(polygon.textures.front())) {
      const std::wstring key = toUTF16(texture->id);
      if (const auto found = meshMaterials.find(key); found != meshMaterials.end())
        return found->second;
      // A reference into the map, so the assignment below also fills the cache. A fallback to the
      // default material is stored as well, so later meshes with this id neither resolve nor warn
      // again.
      std::shared_ptr<vrdx::Material>& material = mMaterialCache[key];
      if (!material)
        material = createTextureMaterial(texture, warnings);
      return indexOf(meshBuilder, meshMaterials, key, material);
    }
  } else if (!polygon.materials.empty()) {
    if (const gml::reader::SurfaceData* x3d = surfaceDataOf(polygon.materials.front())) {
      const std::wstring key = toUTF16(x3d->id);
      if (const auto found = meshMaterials.find(key); found != meshMaterials.end())
        return found->second;
      std::shared_ptr<vrdx::Material>& material = mMaterialCache[key];
      if (!material)
        material = createX3DMaterial(toUTF16(polygon.materials.front().theme), polygon);
      return indexOf(meshBuilder, meshMaterials, key, material);
    }
  }
  if (const auto found = meshMaterials.find(DEFAULT_MATERIAL_KEY); found != meshMaterials.end())
    return found->second;
  return indexOf(meshBuilder, meshMaterials, DEFAULT_MATERIAL_KEY, mDefaultMaterial);
}

std::shared_ptr<vrdx::Texture> CityGMLDecoder::getTexture(const std::wstring& key, std::wstring& warnings) {
  if (const auto found = mTextureCache.find(key); found != mTextureCache.end())
    return found->second;
  try {
    std::shared_ptr<vrdx::Texture> texture = vrdx::DataBackend::resolveTexture(mCache, key, mResolveMap, &warnings);
    // Only successes are cached. A null result or an exception leaves the key open, and the next
    // request tries again.
    if (texture)
      mTextureCache.emplace(key, texture);
    return texture;
  } catch (const std::exception& e) {
    warnings += L"Could not resolve texture " + key + L" - error '" + toUTF16(e.what()) + L"'.\n";
  } catch (...) {
    warnings += L"Could not resolve texture " + key + L" - unspecified error.\n";
  }
  return nullptr;
}

bool isContainedReference(const std::wstring& key, const std::wstring& url, bool keyInResolveMap) {
  if (url.empty())
    return false;
  // A scheme: letters, digits, "+", "-", "." before the first ":" (a drive
  // letter "C:" is one too).
  const size_t colon = url.find(L':');
  if (colon != std::wstring::npos) {
    // A colon in first place is no scheme, nor is one after a slash: "tex/a:b.png" stops at the
    // "/" and goes on to the path checks.
    bool scheme = colon > 0;
    for (size_t i = 0; i < colon && scheme; ++i) {
      const wchar_t c = url[i];
      scheme = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (i > 0 && ((c >= L'0' && c <= L'9') ||
                                                                                   c == L'+' || c == L'-' || c == L'.'));
    }
    if (scheme)
      return false;
  }
  if (url.front() == L'/' || url.front() == L'\\')
    return false;
  // The folder of the document's key (inside an archive: of its entry) is
  // where the reference starts; it may not climb above the space's root.
  // A document known only by its URI has its own folder as its space.
  std::wstring base = keyInResolveMap ? key : std::wstring();
  const size_t bang = base.rfind(L'!');
  if (bang != std::wstring::npos)
    base = base.substr(bang + 1);
  // Counts folders below the root. For the mapped key "a/b/city.gml" the base gives 2, so
  // "../../t.png" drops to 0 and passes, while "../../../t.png" reaches -1 and is refused. The
  // check runs at every segment, so a later descent cannot make up for a climb above the root.
  int64_t depth = 0;
  auto walk = [&depth](const std::wstring& text, bool lastIsFile) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find_first_of(L"/\\", start);
      const bool last = end == std::wstring::npos;
      if (last)
        end = text.size();
      const std::wstring segment = text.substr(start, end - start);
      if (!(last && lastIsFile)) {
        if (segment == L"..")
          --depth;
        else if (!segment.empty() && segment != L".")
          ++depth;
        if (depth < 0)
          return false;
      }
      start = end + 1;
    }
    return true;
  };
  if (!walk(base, true))
    return false;
  return walk(url, false);
}

std::shared_ptr<vrdx::Material> CityGMLDecoder::createTextureMaterial(const gml::reader::SurfaceData* texture,
                                                                      std::wstring& warnings) {
  if (texture == nullptr)
    return mDefaultMaterial;
  // Decoding comes before the containment check, so that the check sees the same text that is
  // later anchored to the key. An encoded "%2e%2e/" is thus counted as "../".
  const std::wstring url = toUTF16(vrdx::URIUtils::percentDecode(texture->imageURI));
  // A document must not reach files outside its own key space: its
  // textures travel into every encoder's output.
  const bool mapped = mResolveMap != nullptr && mResolveMap->hasKey(mKey.c_str(), nullptr);
  if (!isContainedReference(mKey, url, mapped)) {
    warnings += L"Could not resolve texture " + url + L" - error 'reference outside the document's key space'.\n";
    return mDefaultMaterial;
  }
  const std::wstring key = vrdx::ResolveMap::anchorRelativeKey(mResolveMap, mKey, url);
  const std::shared_ptr<vrdx::Texture> resolved = getTexture(key, warnings);
  if (!resolved)
    return mDefaultMaterial;
  vrdx::MaterialBuilder builder;
  builder.setTextureArray(L"diffuseMap", {resolved}, {key});
  return builder.createSharedAndReset();
}

std::shared_ptr<vrdx::Material> CityGMLDecoder::createX3DMaterial(const std::wstring& theme,
                                                                  const gml::reader::Polygon& polygon) {
  const gml::reader::SurfaceData* x3d = nullptr;
  for (const gml::reader::PolygonAppearance& appearance : polygon.materials)
    if (toUTF16(appearance.theme) == theme) {
      x3d = surfaceDataOf(appearance);
      break;
    }
  if (x3d == nullptr)
    return mDefaultMaterial;
  const gml::reader::X3DValues& v = x3d->values;
  auto triple = [](const float* c) { return std::vector<double>{double(c[0]), double(c[1]), double(c[2])}; };
  const double intensity = double(v.ambientIntensity);
  vrdx::MaterialBuilder builder;
  builder.setFloat(L"shininess", double(v.shininess));
  builder.setFloat(L"opacity", 1.0 - double(v.transparency));
  // X3D gives ambient light as a share of the diffuse colour: diffuse (0.8, 0.4, 0.2) with
  // intensity 0.5 becomes (0.4, 0.2, 0.1). Opacity is the complement of transparency, so 0.25 is
  // stored as 0.75.
  builder.setFloatArray(L"ambientColor", {double(v.diffuse[0]) * intensity, double(v.diffuse[1]) * intensity,
                                          double(v.diffuse[2]) * intensity});
  builder.setFloatArray(L"diffuseColor", triple(v.diffuse));
  builder.setFloatArray(L"emissiveColor", triple(v.emissive));
  builder.setFloatArray(L"specularColor", triple(v.specular));
  return builder.createSharedAndReset();
}

CityGMLDecoder::TextureCoordinates CityGMLDecoder::ringTextureCoordinates(const gml::reader::Polygon& polygon,
                                                                          const gml::reader::Ring& ring,
                                                                          const std::wstring& theme) {
  for (const gml::reader::PolygonAppearance& appearance : polygon.textures) {
    // The first appearance of the theme decides. If it lacks this ring, the result is empty and
    // later appearances are not tried.
    if (toUTF16(appearance.theme) != theme)
      continue;
    const gml::reader::SurfaceData* texture = surfaceDataOf(appearance);
    if (texture == nullptr || appearance.target >= texture->textureTargets.size())
      return {};
    const auto& rings = texture->textureTargets[appearance.target].rings;
    const auto found = rings.find(ring.id);
    if (found == rings.end())
      return {};
    TextureCoordinates uvs;
    uvs.reserve(found->second.size() / 2);
    // Takes values in pairs; an odd last value is left out, so five values give two pairs.
    for (size_t i = 0; i + 1 < found->second.size(); i += 2)
      uvs.emplace_back(found->second[i], found->second[i + 1]);
    return uvs;
  }
  return {};
}

std::wstring CityGMLDecoder::polygonTheme(const gml::reader::Polygon& polygon) {
  // Uses the first texture, as materialIndexFor() does, so that image and coordinates come from
  // the same theme.
  return polygon.textures.empty() ? std::wstring() : toUTF16(polygon.textures.front().theme);
}

} // namespace citygml
