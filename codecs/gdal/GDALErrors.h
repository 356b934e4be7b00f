//===- codecs/gdal/GDALErrors.h - Routing the image library's messages ----===//
//
// The image library reports through a handler stack per thread. A decode
// pushes a capture so that its messages become log lines and, for warnings,
// the asset's warnings; everything else reaches the process-wide handler,
// which only logs.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALERRORS_H
#define VRD_CODECS_GDAL_GDALERRORS_H

#include <string>

namespace GDAL {

/// The messages of one decode, caught on the decoding thread's stack from
/// construction to destruction. Construction pushes the handler; the
/// destructor pops it and resets the thread's last error.
class GDALErrorCapture {
public:
  /// \p warnings receives the warnings' texts; it outlives the capture.
  explicit GDALErrorCapture(std::wstring* warnings);
  ~GDALErrorCapture();
  GDALErrorCapture(const GDALErrorCapture&) = delete;
  GDALErrorCapture& operator=(const GDALErrorCapture&) = delete;

  /// The failure reports so far, joined by "\n" (UTF-8).
  const std::string& errors() const { return mErrors; }
  void clearErrors() { mErrors.clear(); }

  /// Routes one report (error class as the library numbers them).
  void capture(int errorClass, int errorNumber, const char* message);

private:
  std::wstring* mWarnings;
  std::string mErrors;
};

/// The process-wide handler's work: logs by class, collects nothing.
void globalGDALErrorHandler(int errorClass, int errorNumber, const char* message);

/// Installs the process-wide handler. The handler it replaces is kept the
/// first time (never our own) so restoreGlobalGDALErrorHandler can put it back.
void installGlobalGDALErrorHandler();
/// Puts back the handler installGlobalGDALErrorHandler replaced, if it is
/// still ours that is installed. Nothing happens when none was installed.
void restoreGlobalGDALErrorHandler();

/// Logs "detected gdal error: %s" (error) with the library's last message
/// when \p result is not the library's "no error" (0).
void logLastGDALError(int result);

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALERRORS_H
