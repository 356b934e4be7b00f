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
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <exception>
#include <stdexcept>

namespace citygml {

namespace {

constexpr const wchar_t* FIELDS_PREFIX = L"/fields/";
constexpr const wchar_t* SPATIAL_REFERENCE_KEY = L"/georef/spatialReference";

gml::reader::Vocabulary buildVocabulary() {
  gml::reader::Vocabulary vocabulary;
  for (const gml::ModuleNamespaceMap* modules : {&gml::moduleNamespacesV2(), &gml::moduleNamespacesV3()})
    for (const auto& entry : *modules)
      vocabulary.modulePrefixes.emplace(util::toUTF8FromUTF16(entry.second.first), util::toUTF8FromUTF16(entry.first));
  for (const std::wstring_view type : gml::GML_GEOMETRY_TYPES)
    vocabulary.geometryTypes.insert(util::toUTF8FromUTF16(type.substr(type.find(L':') + 1)));
  return vocabulary;
}

bool samePosition(const std::vector<double>& p, size_t a, size_t b) {
  return p[3 * a] == p[3 * b] && p[3 * a + 1] == p[3 * b + 1] && p[3 * a + 2] == p[3 * b + 2];
}

} // namespace

std::wstring toUTF16(const std::string& text) {
  size_t size = text.size() + 1;
  std::wstring buffer(size, L'\0');
  vrd::StringUtils::toUTF16FromUTF8(text.c_str(), buffer.data(), &size);
  if (size > buffer.size()) {
    buffer.assign(size, L'\0');
    vrd::StringUtils::toUTF16FromUTF8(text.c_str(), buffer.data(), &size);
  }
  const size_t nul = buffer.find(L'\0');
  return nul == std::wstring::npos ? buffer : buffer.substr(0, nul);
}

const gml::reader::Vocabulary& readerVocabulary() {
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
    warnings += L"Failed to load citygml file: " + toUTF16(e.what()) + L"\n";
    return;
  }
  for (const std::string& line : model.warnings)
    warnings += toUTF16(line) + L"\n";
  mKey = key;
  mCache = cache;
  mResolveMap = resolveMap;
  decodeModel(model, results, warnings);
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
      const gml::reader::Envelope& envelope = object.envelope.valid ? object.envelope : model.envelope;
      if (!envelope.srsName.empty())
        builder.setString(SPATIAL_REFERENCE_KEY, toUTF16(envelope.srsName));
      setGenericAttributes(builder, object, warnings);
      first = false;
    }
    if (decodeCityObject(builder, model, root, std::wstring(), warnings))
      anyMesh = true;
  }
  if (anyMesh)
    results.push_back(builder.createSharedAndReset(&warnings));
}

void CityGMLDecoder::setGenericAttributes(vrdx::GeometryBuilder& builder, const gml::reader::CityObject& object,
                                          std::wstring& warnings) {
  for (const auto& entry : object.attributes) {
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
  MeshMaterials meshMaterials;
  std::wstring path = gml::normalizeElementPath(toUTF16(geometry.path));
  // The reader never gives an empty path; the trailing backslash keeps the
  // encoder from dropping the last segment.
  if (path.empty())
    path = L"gml:lod" + std::to_wstring(geometry.lod) + L"MultiSurface\\gml:multisurface\\";
  const std::wstring meshName = parentName + path;
  meshBuilder.setName(meshName);
  bool added = false;
  if (!geometry.polygons.empty()) {
    for (const size_t polygon : geometry.polygons)
      decodePolygon(meshBuilder, meshMaterials, model.polygons[polygon], warnings);
    try {
      builder.addMesh(createMesh(meshBuilder, warnings));
      added = true;
    } catch (const std::exception& e) {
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
    const double xyz[3] = {p[3 * i], p[3 * i + 2], -p[3 * i + 1]};
    meshBuilder.addFaceVertexIndex(face, meshBuilder.addVertexCoords(xyz));
  }
  TextureCoordinates uvs = ringTextureCoordinates(polygon, ring, theme);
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
  if (!uvs.empty()) {
    for (size_t i = 0; i < kept; ++i) {
      const double uv[2] = {uvs[i].first, uvs[i].second};
      meshBuilder.addFaceUVIndex(face, 0, meshBuilder.addUVCoords(0, uv));
    }
  }
  return face;
}

uint32_t CityGMLDecoder::materialIndexFor(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials,
                                          const gml::reader::Polygon&, std::wstring&) {
  // Until appearances are read every polygon takes the default material.
  const auto found = meshMaterials.find(mDefaultMaterial.get());
  if (found != meshMaterials.end())
    return found->second;
  const uint32_t index = meshBuilder.addMaterial(mDefaultMaterial);
  meshMaterials.emplace(mDefaultMaterial.get(), index);
  return index;
}

CityGMLDecoder::TextureCoordinates
CityGMLDecoder::ringTextureCoordinates(const gml::reader::Polygon&, const gml::reader::Ring&, const std::wstring&) {
  return {};
}

std::wstring CityGMLDecoder::polygonTheme(const gml::reader::Polygon&) {
  return {};
}

} // namespace citygml
