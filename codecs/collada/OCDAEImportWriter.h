//===- codecs/collada/OCDAEImportWriter.h - The loader's receiver ----------===//
//
// While a COLLADA document loads, the loader reports its asset, scene,
// visual scenes, node libraries, geometries and controllers to this writer:
// geometries become mesh builders at once, the rest is kept for the
// assembly, which walks the visual scene's node tree after the load, places
// one copy of a geometry per geometry or controller instance (unit scale
// and Y-up turn applied) and collects them in one geometry builder.
// Problems the writer steps over become warnings.
//
// The visual scenes and nodes it keeps belong to the loader: assemble
// before the loader goes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COLLADA_OCDAEIMPORTWRITER_H
#define VRD_CODECS_COLLADA_OCDAEIMPORTWRITER_H

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

namespace COLLADAFW {
class IWriter;
}
namespace vrd {
class Cache;
}
namespace vrdx {
class GeometryBuilder;
class ResolveMap;
} // namespace vrdx

namespace collada {

class OCDAEImportWriter {
public:
  /// The assembly makes no more instance records than this (a graph of
  /// node instances can multiply them beyond any memory).
  static constexpr size_t MAX_INSTANCE_RECORDS = 1000000;

  /// \p key anchors the document's references; \p resolveMap and \p cache
  /// (both may be null) are the decode's.
  OCDAEImportWriter(const std::wstring& key, const vrdx::ResolveMap* resolveMap, vrd::Cache* cache);
  ~OCDAEImportWriter();
  OCDAEImportWriter(const OCDAEImportWriter&) = delete;
  OCDAEImportWriter& operator=(const OCDAEImportWriter&) = delete;

  /// What the loader reports to. A callback that fails (the X-up refusal)
  /// keeps its exception and answers false, so that the load stops; no
  /// exception crosses the loader's parser.
  COLLADAFW::IWriter& receiver();
  /// The exception a callback kept, or null.
  std::exception_ptr failure() const;

  /// The geometry builder of the loaded document: one mesh per placed
  /// instance, "/scale/appliedUnitToMeter" when the asset gave a unit.
  std::shared_ptr<vrdx::GeometryBuilder> createGeometry();

  /// Every warning followed by "\n", in the order they arose.
  std::wstring getWarnings() const;
  bool hasWarnings() const;

private:
  class Receiver;
  std::unique_ptr<Receiver> mReceiver;
};

} // namespace collada

#endif // VRD_CODECS_COLLADA_OCDAEIMPORTWRITER_H
