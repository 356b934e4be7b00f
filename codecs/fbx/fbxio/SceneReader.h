//===- codecs/fbx/fbxio/SceneReader.h - From records to an FBX scene -------===//
#ifndef VRD_CODECS_FBX_FBXIO_SCENEREADER_H
#define VRD_CODECS_FBX_FBXIO_SCENEREADER_H

#include "codecs/fbx/fbxio/Document.h"
#include "codecs/fbx/fbxio/Scene.h"

namespace fbxio {

/// Fills an empty scene from a document: templates of Definitions, objects
/// of Objects, OO and OP connections, document information and global
/// settings. Unknown records, dangling connections, second parents,
/// cycles and layer-element indices out of range are warnings in the
/// scene; the corners of polygons whose control-point index is out of range
/// are kept (readers check them). Throws FormatError only for records whose
/// shape makes no sense (an object without an id).
/// Without animation, animation stacks and layers are not read.
void readScene(const Document& document, Scene& scene, bool animation = true);

/// The name part of an object name: "name\x00\x01Class" (binary) and
/// "Class::name" (ASCII) both give "name".
std::string objectName(std::string_view written);

} // namespace fbxio

#endif
