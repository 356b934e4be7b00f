//===- codecs/citygml/reader/Reader.h - CityGML documents into a model -----===//
//
// Reads CityGML 2.0 and 3.0 documents with libxml2's SAX2 push parser into a
// plain model: city objects with their element paths, envelopes and generic
// attributes, geometries with polygons and rings. Elements are recognised by
// namespace URI and local name, never by prefix; names are reported as
// "<table prefix>:<local name>" in ASCII lower case.
//
// Outside input: no DTD is accepted (a DOCTYPE stops the parse), no entity
// is loaded or expanded, nothing is fetched, element depth is bounded, no
// allocation is sized from a number of the document, and xlink expansion is
// bounded.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_READER_READER_H
#define VRD_CODECS_CITYGML_READER_READER_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gml {
namespace reader {

/// What the reader must know of CityGML: module namespace URIs with their
/// prefixes (both versions) and the GML geometry type local names.
struct Vocabulary {
  std::unordered_map<std::string, std::string> modulePrefixes; ///< URI -> prefix ("bldg", "core", "app", ...)
  std::unordered_set<std::string> geometryTypes;               ///< local names: "Solid", "MultiSurface", ...
};

struct Envelope {
  bool valid = false; ///< both corners hold 2 or 3 finite numbers
  std::string srsName;
};

struct Ring {
  std::string id;
  std::vector<double> positions; ///< x, y, z triples as the document gives them (z-up)
};

/// One appearance that reaches a polygon: its theme, the surface data and,
/// for a texture, which of its targets.
struct PolygonAppearance {
  std::string theme;
  size_t surfaceData = 0; ///< index into Model::surfaceData
  size_t target = 0;      ///< index into SurfaceData::textureTargets (textures only)
};

struct Polygon {
  std::string id;
  Ring exterior;
  std::vector<Ring> interiors;
  /// Front-side textures and X3D materials that target the polygon or a
  /// geometry holding it, in document order of their appearances.
  std::vector<PolygonAppearance> textures;
  std::vector<PolygonAppearance> materials;
};

/// An X3D material's values; missing ones keep the X3D defaults.
struct X3DValues {
  float diffuse[3] = {0.8f, 0.8f, 0.8f};
  float emissive[3] = {0.0f, 0.0f, 0.0f};
  float specular[3] = {1.0f, 1.0f, 1.0f};
  float shininess = 0.2f;
  float transparency = 0.0f;
  float ambientIntensity = 0.2f;
};

/// A texture's target: the polygon or geometry it names and the texture
/// coordinates (u, v pairs) per ring id, both without a leading "#".
struct TextureTarget {
  std::string uri;
  std::map<std::string, std::vector<float>> rings;
};

/// An app:X3DMaterial or app:ParameterizedTexture.
struct SurfaceData {
  enum class Kind { Material, Texture };
  Kind kind = Kind::Material;
  /// The gml:id, or "#cg-sd-<n>" for one without (no NCName equals it).
  std::string id;
  bool front = true;
  X3DValues values;
  std::string imageURI;
  std::vector<std::string> targets; ///< of a material, without "#"
  std::vector<TextureTarget> textureTargets;
};

struct Attribute {
  enum class Type { String, Double, Integer };
  Type type = Type::String;
  std::string text; ///< the value text (for String)
  double number = 0.0;
  int32_t integer = 0;
};

struct Geometry {
  std::string id;
  std::string path; ///< relative element path, lower-case names
  unsigned lod = 0;
  std::vector<size_t> polygons; ///< indices into Model::polygons, xlinks resolved, in document order
  std::vector<size_t> children; ///< indices into Model::geometries
};

struct CityObject {
  std::string id;
  std::string path; ///< relative element path, lower-case names
  Envelope envelope;
  std::map<std::string, Attribute> attributes; ///< by name
  std::vector<size_t> children;                ///< indices into Model::objects
  std::vector<size_t> geometries;              ///< top geometries of this object, indices into Model::geometries
};

struct Model {
  Envelope envelope;
  std::vector<size_t> roots; ///< indices into objects
  std::vector<CityObject> objects;
  std::vector<Geometry> geometries;
  std::vector<Polygon> polygons;
  std::vector<SurfaceData> surfaceData; ///< in document order
  std::vector<std::string> warnings;    ///< one line each, without line break
};

/// Limits of the reader; the defaults are what the decoder uses.
struct Limits {
  size_t maxDepth = 256;
  size_t maxTextBytes = 1 << 20; ///< of one attribute value or id
  size_t maxTokenBytes = 64;     ///< of one number
  size_t xlinkFactor = 8;        ///< expansions allowed per polygon and reference read
};

/// A document the reader refuses or cannot parse.
class ReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// Once per process, before any read (the plug-in's registration).
void initializeParser();

/// Reads the whole stream. Throws ReadError with the reason for malformed
/// or refused documents; exceptions raised while building the model (such
/// as std::bad_alloc) pass through.
Model readDocument(std::istream& stream, const Vocabulary& vocabulary, const Limits& limits = Limits());

} // namespace reader
} // namespace gml

#endif // VRD_CODECS_CITYGML_READER_READER_H
