//===- codecs/collada/ColladaMaterialWriter.h - Materials of a document ---===//
#ifndef VRD_CODECS_COLLADA_COLLADAMATERIALWRITER_H
#define VRD_CODECS_COLLADA_COLLADAMATERIALWRITER_H

#include "codecs/collada/ColladaEncoder.h"

namespace collada {

/// The ids a mesh with \p material binds to in the document being written:
/// the default material without includeMaterials, else the table entry
/// equal in content. Throws std::logic_error when the table lacks it.
const MaterialIds& boundMaterialIds(const ColladaEncoder::Context& context, const vrdx::Material* material);

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADAMATERIALWRITER_H
