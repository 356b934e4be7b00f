//===- codecs/jpeg/CheckedTextureWrite.h - Texture bytes written or refused aloud ===//
#ifndef VRD_CODECS_JPEG_CHECKEDTEXTUREWRITE_H
#define VRD_CODECS_JPEG_CHECKEDTEXTUREWRITE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrd {
class SimpleOutputCallbacks;
}

namespace jpeg {

/// Writes \p size bytes to the open output \p handle named \p name. A
/// refused write would leave a broken file behind as if it were fine: it
/// logs an error line and throws vrdx::StatusException with the status the
/// callbacks answered.
void writeTextureBytesOrThrow(vrd::SimpleOutputCallbacks& output, uint64_t handle, const std::wstring& name,
                              const uint8_t* bytes, size_t size);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_CHECKEDTEXTUREWRITE_H
