//===- codecs/gltf/GLTFOutput.cpp - Writing one glTF file's outputs --------===//
#include "codecs/gltf/GLTFOutput.h"

#include "codecs/gltf/gltfio/DocumentChecks.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

#include <cstring>

namespace gltf {

namespace {

using Warning = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;
using Error = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

[[noreturn]] void failWrite(const OutputTarget& target, const std::wstring& name) {
  Error("Encoder '%s' : failed to write file/block '%s'.") % target.encoderId % name;
  throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
}

/// One opened output: close() reports a failing close; leaving the scope
/// without it (an exception on the way) still closes the handle, quietly,
/// so that the first error is the one that counts.
class OpenedOutput {
public:
  OpenedOutput(const OutputTarget& target, uint64_t handle, std::wstring name, bool withShapes)
      : mTarget(target), mHandle(handle), mName(std::move(name)), mWithShapes(withShapes) {}
  OpenedOutput(const OpenedOutput&) = delete;
  OpenedOutput& operator=(const OpenedOutput&) = delete;
  ~OpenedOutput() {
    if (!mClosed)
      (void)closeHandle();
  }

  uint64_t handle() const { return mHandle; }

  void write(const uint8_t* data, size_t size) const {
    if (mTarget.callbacks.write(mHandle, data, size) != vrd::STATUS_OK)
      failWrite(mTarget, mName);
  }

  void close() {
    mClosed = true;
    if (closeHandle() != vrd::STATUS_OK) {
      Error("Encoder '%s' : failed to close file/block '%s'.") % mTarget.encoderId % mName;
      throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
    }
  }

private:
  vrd::Status closeHandle() {
    const std::vector<size_t>& indices = mTarget.initialShapeIndices;
    if (!mWithShapes || indices.empty())
      return mTarget.callbacks.close(mHandle, nullptr, 0);
    return mTarget.callbacks.close(mHandle, indices.data(), indices.size());
  }

  const OutputTarget& mTarget;
  uint64_t mHandle;
  std::wstring mName;
  bool mWithShapes;
  bool mClosed = false;
};

/// Opens \p name: false when it exists and SKIP keeps it (warned); throws
/// status 43 (or \p failure's own status for images) when the open fails.
bool open(const OutputTarget& target, vrd::ContentType type, const std::wstring& name, uint64_t& handle,
          bool image = false) {
  vrd::Status status = vrd::STATUS_OK;
  handle = target.callbacks.open(target.encoderId.c_str(), type, name.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
                                 target.openMode, &status);
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    Warning("Encoder '%s' : must not override, skipping write operation of '%s'.") % target.encoderId % name;
    return false;
  }
  if (status != vrd::STATUS_OK) {
    if (image) {
      Error("Encoder '%s' : failed to open texture file/block '%s'.") % target.encoderId % name;
      throw vrdx::StatusException(status);
    }
    Error("Encoder '%s' : failed to open file/block '%s': %s") % target.encoderId % name %
        vrd::getStatusDescription(status);
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
  return true;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || std::strchr("!$&'()*+,;=", c) != nullptr;
}

} // namespace

std::string uriOfName(const std::wstring& name) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string uri;
  for (unsigned char c : util::toUTF8FromUTF16(name)) {
    if (c != 0 && unreserved(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += HEX[c >> 4];
      uri += HEX[c & 15];
    }
  }
  return uri;
}

void writeExternalBuffers(const OutputTarget& target, gltfio::Document& document, size_t firstIndex,
                          const std::function<std::wstring()>& nextName) {
  for (size_t b = firstIndex; b < document.buffers.size(); ++b) {
    gltfio::Buffer& buffer = document.buffers[b];
    const std::wstring name = nextName();
    uint64_t handle = 0;
    // A kept file still holds this buffer's bytes from an earlier run: the
    // document names it either way.
    buffer.uri = uriOfName(name);
    if (!open(target, vrd::CT_UNDEFINED, name, handle))
      continue;
    OpenedOutput output(target, handle, name, true);
    output.write(buffer.data.data(), buffer.data.size());
    output.close();
  }
}

void writeImageFile(const OutputTarget& target, const std::wstring& fileName, const std::vector<uint8_t>& bytes) {
  uint64_t handle = 0;
  if (!open(target, vrd::CT_TEXTURE, fileName, handle, true))
    return;
  OpenedOutput output(target, handle, fileName, false);
  output.write(bytes.data(), bytes.size());
  output.close();
}

int32_t addImage(const OutputTarget& target, gltfio::Document& document, const GLTFImageData& image, bool glb) {
  gltfio::Image out;
  out.name = util::toUTF8FromUTF16(image.fileName);
  if (glb) {
    if (document.buffers.empty())
      document.buffers.emplace_back();
    gltfio::Buffer& buffer = document.buffers.back();
    gltfio::BufferView view;
    view.buffer = static_cast<int32_t>(document.buffers.size() - 1);
    view.byteOffset = buffer.data.size();
    view.byteLength = image.bytes.size();
    buffer.data.insert(buffer.data.end(), image.bytes.begin(), image.bytes.end());
    buffer.data.resize(gltfio::glb::padded(buffer.data.size()), 0);
    buffer.byteLength = buffer.data.size();
    document.bufferViews.push_back(view);
    out.bufferView = static_cast<int32_t>(document.bufferViews.size() - 1);
    out.mimeType = image.mimeType;
  } else {
    out.uri = uriOfName(image.fileName);
    writeImageFile(target, image.fileName, image.bytes);
  }
  document.images.push_back(std::move(out));
  return static_cast<int32_t>(document.images.size() - 1);
}

void writeMainFile(const OutputTarget& target, const gltfio::Document& document, const std::wstring& name, bool glb,
                   const vrd::AttributeMap* meshStatistics, const vrd::AttributeMap* materialStatistics) {
  gltfio::checkBuffersForSave(document, glb);
  std::string text = glb ? gltfio::toJsonText(document, -1) : gltfio::toJsonText(document, 2);
  // The 32-bit header of a GLB ends at 4 GiB; a larger one would wrap into
  // a corrupt file reported as written.
  if (glb && gltfio::glb::totalLength(text.size(), document.buffers[0].data.size()) > gltfio::glb::MAX_TOTAL_LENGTH) {
    Error("Encoder '%s' : failed to write file/block '%s'.") % target.encoderId % name;
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  }
  uint64_t handle = 0;
  if (!open(target, vrd::CT_GEOMETRY, name, handle))
    return;
  OpenedOutput output(target, handle, name, true);
  const std::vector<size_t>& indices = target.initialShapeIndices;
  if (meshStatistics != nullptr)
    (void)target.callbacks.logStats(handle, indices.empty() ? nullptr : indices.data(), indices.size(),
                                    vrd::CT_GEOMETRY, meshStatistics);
  if (materialStatistics != nullptr)
    (void)target.callbacks.logStats(handle, nullptr, 0, vrd::CT_MATERIAL, materialStatistics);
  if (glb) {
    const bool written = gltfio::writeGlbChunks(text, document.buffers[0].data, [&](const uint8_t* data, size_t size) {
      output.write(data, size);
      return true;
    });
    (void)written;
  } else {
    output.write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  output.close();
}

} // namespace gltf
