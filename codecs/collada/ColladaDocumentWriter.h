//===- codecs/collada/ColladaDocumentWriter.h - One COLLADA document ------===//
#ifndef VRD_CODECS_COLLADA_COLLADADOCUMENTWRITER_H
#define VRD_CODECS_COLLADA_COLLADADOCUMENTWRITER_H

#include "codecs/collada/ColladaEncoder.h"

#include <filesystem>
#include <string>

namespace collada {

/// Writes the document of \p context's groups into \p file: the frame and
/// asset, the material and effect libraries, the geometries, the visual
/// scene, the statistics (writeLog) and the scene. The writer is reachable
/// from the context while it runs; the material table is empty afterwards.
/// Throws what the stream writer or the callbacks throw.
void writeDocument(ColladaEncoder::Context& context, const std::filesystem::path& file);

/// True when some instance of the groups has a mesh to write: a document
/// without one would not be valid COLLADA.
bool hasMeshes(const ColladaEncoder::Context& context);

/// "YYYY-MM-DDThh:mm:ss" of \p time in local time.
std::string formatAssetTime(std::time_t time);

/// Test hook: called at the start of every geometry and scene writing,
/// inside the first-run guard (null: none).
extern void (*gGeometryWriterHook)();

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADADOCUMENTWRITER_H
