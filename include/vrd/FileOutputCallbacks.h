//===- vrd/FileOutputCallbacks.h - Outputs written to files ---------------===//
#ifndef VRD_FILEOUTPUTCALLBACKS_H
#define VRD_FILEOUTPUTCALLBACKS_H

#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"

namespace vrd {

/// Ready-made callbacks that write every output to a file under a base
/// folder and the rule records as text outputs. Released with destroy(), which
/// closes the files still open.
///
/// open joins the name to the base folder: "/" and "\" both separate folders,
/// a leading separator is dropped, missing sub folders are created when the
/// base folder exists. A name that would leave the base folder through ".."
/// is refused with status 8 and an error log line, and nothing is created.
/// Open failures answer handle 0 with status 7 (IF_NOT_EXISTING and the file
/// exists; nothing logged), 8 (the file cannot be opened; logged with the
/// system's error) or 10 (the UTF-16 byte-order mark cannot be written).
/// Writes answer 10 when the file takes fewer bytes, seek 12, tell 13; seek
/// and tell use 64-bit offsets. close answers 9 for a handle that is not open
/// (never touching it) or a failing close. write, seek and tell must only be
/// given open handles. open and close are safe on any thread; one output is
/// written by one thread at a time.
class VRD_API FileOutputCallbacks : public SimpleOutputCallbacks, public Object {
public:
  /// New callbacks owned by the caller, or null on failure with the status
  /// in \p stat (set to 0 first; may be null). \p baseDir must not be null
  /// (null answers status 1); empty means names are used as given (relative
  /// to the working directory, or absolute), still refusing names that climb
  /// above their start with "..". \p encoding applies to the rule outputs and
  /// the generate-error log. \p generateErrorLogName may be null or empty (no
  /// log); otherwise the log is opened at once, replacing an existing file,
  /// and a failing open makes create answer null with that open's status.
  static FileOutputCallbacks* create(const wchar_t* baseDir, StringEncoding encoding = SE_UTF8,
                                     const wchar_t* generateErrorLogName = nullptr, Status* stat = nullptr);

protected:
  FileOutputCallbacks() = default;
  FileOutputCallbacks(const FileOutputCallbacks&) : SimpleOutputCallbacks(), Object() {}
  FileOutputCallbacks& operator=(const FileOutputCallbacks&) { return *this; }
  ~FileOutputCallbacks() override;
};

} // namespace vrd

#endif // VRD_FILEOUTPUTCALLBACKS_H
