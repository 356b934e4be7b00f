//===- codecs/gltf/gltfio/DocumentChecks.h - Indices, ranges, node trees ---===//
//
// The checks a document passes before a reader hands it out or a writer
// saves it. Each failure throws std::runtime_error naming the property.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_DOCUMENTCHECKS_H
#define VRD_CODECS_GLTF_GLTFIO_DOCUMENTCHECKS_H

#include "codecs/gltf/gltfio/Document.h"

namespace gltfio {

/// Every index lies inside its array; every buffer view inside its buffer's
/// byteLength and every accessor (sparse parts included) inside its buffer
/// view, computed in 64 bits with overflow checks; nodes form disjoint trees
/// (no node is a child twice, no cycle).
void checkReferences(const Document& document);

/// Buffer view ranges against the bytes the buffers really hold (after the
/// caller loaded external buffers, whose size may differ from byteLength).
void checkBufferData(const Document& document);

/// Before saving: at least one buffer; every buffer has a non-zero
/// byteLength equal to its data size; only buffer 0 may lack a "uri"; for
/// GLB, buffer 0 lacks one.
void checkBuffersForSave(const Document& document, bool glb);

} // namespace gltfio

#endif // VRD_CODECS_GLTF_GLTFIO_DOCUMENTCHECKS_H
