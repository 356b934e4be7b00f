//===- codecs/jpeg/CheckedTextureWrite.cpp - Texture bytes written or refused aloud ===//
#include "codecs/jpeg/CheckedTextureWrite.h"

#include "codecs/common/TextureExport.h"

#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"

namespace jpeg {

// Makes a single write call and treats any status but STATUS_OK as a failure. The log line comes
// before the throw because the exception is given only the status, not the name. The handle is
// left open on both paths.
void writeTextureBytesOrThrow(vrd::SimpleOutputCallbacks& output, uint64_t handle, const std::wstring& name,
                              const uint8_t* bytes, size_t size) {
  const vrd::Status status = output.write(handle, bytes, size);
  if (status == vrd::STATUS_OK)
    return;
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Could not write texture file at %1%; got error status: %2%") %
      name % common::getStatusDescription(status);
  throw vrdx::StatusException(status);
}

} // namespace jpeg
