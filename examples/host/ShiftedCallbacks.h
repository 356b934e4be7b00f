//===- examples/host/ShiftedCallbacks.h - Callbacks of one batch of lots --===//
#ifndef VRD_EXAMPLE_SHIFTEDCALLBACKS_H
#define VRD_EXAMPLE_SHIFTEDCALLBACKS_H

#include "vrd/ContentType.h"
#include "vrd/SimpleOutputCallbacks.h"

#include <cstddef>

namespace example {

/// Hands every call to \p target, with the initial-shape indices moved on by
/// the number of lots of the batches before: a batch's errors, prints,
/// reports and statistics then name each lot as one call over all lots
/// would.
class ShiftedCallbacks : public vrd::SimpleOutputCallbacks {
public:
  // Sits between one generate call and the real output callbacks, translating batch-local lot
  // numbers into run-wide ones. The object keeps a reference to the target and one fixed offset,
  // so a new one is made for each batch, and the target must outlive it. Methods with a shape
  // index go through shifted(), while those taking index lists shift a copy of the list.
  ShiftedCallbacks(vrd::SimpleOutputCallbacks& target, size_t firstIndex) : mTarget(target), mFirst(firstIndex) {}

  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override;
  vrd::Status assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri,
                         const wchar_t* message) override;
  vrd::Status srlError(size_t isIndex, int32_t shapeID, vrd::SRLErrorLevel level, int32_t methodId, int32_t pc,
                       const wchar_t* message) override;
  vrd::Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) override;
  vrd::Status srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override;
  vrd::Status srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override;
  vrd::Status srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override;
  vrd::Status attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) override;
  vrd::Status attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) override;
  vrd::Status attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) override;
  vrd::Status attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values, size_t count,
                            size_t nRows) override;
  vrd::Status attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const double* values, size_t count,
                             size_t nRows) override;
  vrd::Status attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* const* values,
                              size_t count, size_t nRows) override;
  double srlGetCoord(size_t isIndex, CoordSelector selector, double x, double y, double z,
                     vrd::Status* stat = nullptr) override;
  Continuation progress(float percentageCompleted) override;

  bool canSeek() override;
  // Default arguments are taken from the static type of the call, not from the overridden method,
  // so they are stated again for calls made through this class.
  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name,
                StringEncoding encoding = SE_NATIVE, OpenMode openMode = REPLACE,
                vrd::Status* stat = nullptr) override;
  // Both write overloads are declared: overriding just one would hide the other from calls made
  // through this class.
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override;
  vrd::Status write(uint64_t handle, const wchar_t* text) override;
  vrd::Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) override;
  int64_t tell(uint64_t handle, vrd::Status* stat = nullptr) override;
  // The list holds uint64_t here but size_t in close, so each method builds its own copy of
  // matching type.
  vrd::Status logStats(uint64_t handle, const uint64_t* isIndices, size_t isIndicesCount,
                       vrd::ContentType contentType, const vrd::AttributeMap* stats) override;
  vrd::Status close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) override;
  vrd::Status openSRLErrorOutput(const wchar_t* name) override;
  vrd::Status openSRLPrintOutput(const wchar_t* name) override;
  vrd::Status openSRLReportOutput(const wchar_t* name) override;
  vrd::Status closeSRLErrorOutput() override;
  vrd::Status closeSRLPrintOutput() override;
  vrd::Status closeSRLReportOutput() override;

private:
  // Plain addition without a range check: isIndex counts from 0 within the batch. For a batch that
  // starts at lot 20, index 4 becomes 24.
  size_t shifted(size_t isIndex) const { return isIndex + mFirst; }

  // Not owned; it is never destroyed from here.
  vrd::SimpleOutputCallbacks& mTarget;
  // Number of lots in the earlier batches, 0 for the first batch, where the indices pass through
  // unchanged.
  size_t mFirst;
};

} // namespace example

#endif // VRD_EXAMPLE_SHIFTEDCALLBACKS_H
