//===- codecs/citygml/reader/Appearances.h - Appearances of a document ----===//
//
// The appearance module's elements as the reader meets them: appearances
// with their theme and surface data (X3D materials, parameterized textures
// with texture coordinates per ring), 2.0 and 3.0 encodings alike. After
// the parse, targets are resolved by id over the whole document and each
// polygon learns the appearances that reach it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_READER_APPEARANCES_H
#define VRD_CODECS_CITYGML_READER_APPEARANCES_H

#include "codecs/citygml/reader/Reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gml {
namespace reader {

class AppearanceReader {
public:
  explicit AppearanceReader(Model& model) : mModel(model) {}

  /// What the reader does with an element of the appearance module.
  enum class Role {
    Skip,    ///< the element and everything below it
    Enter,   ///< read its children
    Text,    ///< read its children and hand its text to endElement
  };

  /// An app: element (\p local as written) at nesting \p depth, inside an
  /// app:Appearance or being one.
  Role startElement(std::string_view local, std::string_view id, std::string_view href, std::string_view uri,
                    std::string_view ring, size_t depth);
  /// The end of an element startElement answered Enter or Text for.
  void endElement(std::string_view local, const std::string& text, size_t depth);

  /// Gives each polygon the front-side appearances that target it or a
  /// geometry holding it: at most \p factor x (polygons + targets read)
  /// entries in all, so that targets on large geometries cannot multiply.
  void resolve(const std::unordered_map<std::string, size_t>& polygonIds,
               const std::unordered_map<std::string, size_t>& geometryIds, size_t factor);

private:
  struct Appearance {
    std::string theme;
    std::vector<size_t> surfaceData;
  };

  SurfaceData* current();
  std::vector<size_t> polygonsOf(const std::string& uri, const std::unordered_map<std::string, size_t>& polygonIds,
                                 const std::unordered_map<std::string, size_t>& geometryIds);

  Model& mModel;
  std::vector<Appearance> mAppearances;
  size_t mAppearance = SIZE_MAX;
  size_t mSurfaceData = SIZE_MAX;
  size_t mSurfaceDepth = 0;
  size_t mTarget = SIZE_MAX; ///< the texture target being read
  std::string mRingAttribute; ///< 2.0: app:textureCoordinates ring="..."
  std::vector<float> mPendingCoordinates; ///< 3.0: read before app:ring
  size_t mSynthetic = 0;
  size_t mBudgetSpent = 0;
};

} // namespace reader
} // namespace gml

#endif // VRD_CODECS_CITYGML_READER_APPEARANCES_H
