//===- codecs/gltf/GLTFOutput.h - Writing one glTF file's outputs ----------===//
//
// The buffer files of a JSON document, its image files and the main file
// (".glb" or ".gltf") through the host's output callbacks. Every output
// that was opened is closed on every path: a failing write still closes
// its handle (the first error is the one reported) before the exception
// passes on.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFOUTPUT_H
#define VRD_CODECS_GLTF_GLTFOUTPUT_H

#include "codecs/gltf/gltfio/Document.h"

#include "vrd/SimpleOutputCallbacks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
}

namespace gltf {

/// What every output of one file shares.
struct OutputTarget {
  vrd::SimpleOutputCallbacks& callbacks;
  const std::wstring& encoderId;
  vrd::SimpleOutputCallbacks::OpenMode openMode;
  /// The initial shapes of the file, handed to each close.
  const std::vector<size_t>& initialShapeIndices;
};

/// An image of a material, encoded into memory: its file name (legal and
/// unique in the run's texture names), MIME type and bytes.
struct GLTFImageData {
  std::wstring fileName;
  std::string mimeType;
  std::vector<uint8_t> bytes;
};

/// A URI reference for an output name: the UTF-8 bytes, every one but
/// ALPHA, DIGIT, "-", ".", "_", "~" and the sub-delims percent-encoded (a
/// blank or "#" would make no valid reference).
std::string uriOfName(const std::wstring& name);

/// Writes the buffers from \p firstIndex on as files named by \p nameOf
/// (content type undefined) and sets each one's "uri" to its name, also
/// when the file exists and SKIP keeps it (the document must name it).
void writeExternalBuffers(const OutputTarget& target, gltfio::Document& document, size_t firstIndex,
                          const std::function<std::wstring()>& nextName);

/// Places an image: in a GLB, appended to the last buffer (padded to 4) with
/// a buffer view and the MIME type; in a JSON document, as an image file
/// (writeImageFile) named by its "uri". Answers the image index.
int32_t addImage(const OutputTarget& target, gltfio::Document& document, const GLTFImageData& image, bool glb);

/// One image file (content type texture, no initial shapes at close).
void writeImageFile(const OutputTarget& target, const std::wstring& fileName, const std::vector<uint8_t>& bytes);

/// The main file \p name, with the statistics handed over first (either may
/// be null). A GLB beyond 4 GiB is refused before anything is opened.
void writeMainFile(const OutputTarget& target, const gltfio::Document& document, const std::wstring& name, bool glb,
                   const vrd::AttributeMap* meshStatistics, const vrd::AttributeMap* materialStatistics);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFOUTPUT_H
