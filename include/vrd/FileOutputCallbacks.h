//===- vrd/FileOutputCallbacks.h - Outputs written to files ---------------===//
#ifndef VRD_FILEOUTPUTCALLBACKS_H
#define VRD_FILEOUTPUTCALLBACKS_H

#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"

namespace vrd {

/// Ready-made callbacks that write every output to a file under a base
/// folder and the rule records as text outputs. Released with destroy().
class VRD_API FileOutputCallbacks : public SimpleOutputCallbacks, public Object {
public:
  /// New callbacks owned by the caller, or null on failure. \p baseDir must
  /// not be null (empty: names are used as given). \p encoding applies to the
  /// rule outputs and the generate-error log; \p generateErrorLogName may be
  /// null or empty (no log).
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
