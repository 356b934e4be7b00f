//===- vrd/SimpleOutputCallbacks.h - Callbacks with named outputs ---------===//
#ifndef VRD_SIMPLEOUTPUTCALLBACKS_H
#define VRD_SIMPLEOUTPUTCALLBACKS_H

#include "vrd/Callbacks.h"
#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

class AttributeMap;

/// Callbacks on which encoders open named outputs and write bytes or text
/// into them. An output is named by an opaque 64-bit handle; 0 never names an
/// open output. One output is written by one thread at a time.
class VRD_API SimpleOutputCallbacks : public Callbacks {
public:
  /// How text written with write(handle, text) is encoded; every line feed
  /// becomes CR LF first.
  enum StringEncoding : int32_t {
    SE_NATIVE = 0, ///< the system's narrow encoding (UTF-8)
    SE_UTF8 = 1,
    SE_UTF16 = 2, ///< little-endian code units; files start with FF FE
  };

  /// What open does with an output that already exists.
  enum OpenMode : int32_t {
    REPLACE = 0,
    IF_NOT_EXISTING = 1, ///< refuse it with status 7
  };

  /// Origin of seek.
  enum SeekOrigin : int32_t {
    SO_BEGIN = 0,
    SO_CURRENT = 1,
    SO_END = 2,
  };

  ~SimpleOutputCallbacks() override;

  /// Whether the outputs support seek and tell.
  virtual bool canSeek() = 0;
  /// Opens the output \p name for the encoder \p encoderId; answers its
  /// handle, or 0 with the failure in \p stat.
  virtual uint64_t open(const wchar_t* encoderId, ContentType contentType, const wchar_t* name,
                        StringEncoding encoding = SE_NATIVE, OpenMode openMode = REPLACE, Status* stat = nullptr) = 0;
  /// Writes \p size bytes.
  virtual Status write(uint64_t handle, const uint8_t* data, size_t size) = 0;
  /// Writes a NUL-terminated text in the output's string encoding.
  virtual Status write(uint64_t handle, const wchar_t* text) = 0;
  virtual Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) = 0;
  /// The write position in bytes.
  virtual int64_t tell(uint64_t handle, Status* stat = nullptr) = 0;
  /// Statistics about content generated into an output. The default ignores
  /// them and answers 0.
  virtual Status logStats(uint64_t handle, const uint64_t* isIndices, size_t isIndicesCount, ContentType contentType,
                          const AttributeMap* stats);
  /// Closes the output; \p isIndices names the initial shapes it holds.
  virtual Status close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) = 0;
  /// Opens the rule-error, print and report outputs into which the
  /// matching callbacks then write their records.
  virtual Status openSRLErrorOutput(const wchar_t* name) = 0;
  virtual Status openSRLPrintOutput(const wchar_t* name) = 0;
  virtual Status openSRLReportOutput(const wchar_t* name) = 0;
  virtual Status closeSRLErrorOutput() = 0;
  virtual Status closeSRLPrintOutput() = 0;
  virtual Status closeSRLReportOutput() = 0;

protected:
  SimpleOutputCallbacks() = default;
  SimpleOutputCallbacks(const SimpleOutputCallbacks&) = default;
  SimpleOutputCallbacks& operator=(const SimpleOutputCallbacks&) = default;
};

} // namespace vrd

#endif // VRD_SIMPLEOUTPUTCALLBACKS_H
