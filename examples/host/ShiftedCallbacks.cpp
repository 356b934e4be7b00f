//===- examples/host/ShiftedCallbacks.cpp - Callbacks of one batch of lots ===//
#include "ShiftedCallbacks.h"

#include <vector>

namespace example {

// Forwards callbacks to the target and returns its answer unchanged. Methods that receive one
// initial-shape index pass it through shifted(), which adds mFirst; logStats and close receive
// index lists and send on a shifted copy instead. Methods without an index, such as the stream and
// output calls, forward their arguments as they came. Nothing is buffered or reordered here, so
// the target sees the calls in the order in which they arrive, and a status it returns reaches the
// caller directly.
vrd::Status ShiftedCallbacks::generateError(size_t isIndex, vrd::Status status, const wchar_t* message) {
  return mTarget.generateError(shifted(isIndex), status, message);
}

vrd::Status ShiftedCallbacks::assetError(size_t isIndex, int32_t level, const wchar_t* key, const wchar_t* uri,
                                         const wchar_t* message) {
  return mTarget.assetError(shifted(isIndex), level, key, uri, message);
}

vrd::Status ShiftedCallbacks::srlError(size_t isIndex, int32_t shapeID, vrd::SRLErrorLevel level, int32_t methodId,
                                       int32_t pc, const wchar_t* message) {
  return mTarget.srlError(shifted(isIndex), shapeID, level, methodId, pc, message);
}

vrd::Status ShiftedCallbacks::srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) {
  return mTarget.srlPrint(shifted(isIndex), shapeID, text);
}

vrd::Status ShiftedCallbacks::srlReportBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) {
  return mTarget.srlReportBool(shifted(isIndex), shapeID, key, value);
}

vrd::Status ShiftedCallbacks::srlReportFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) {
  return mTarget.srlReportFloat(shifted(isIndex), shapeID, key, value);
}

vrd::Status ShiftedCallbacks::srlReportString(size_t isIndex, int32_t shapeID, const wchar_t* key,
                                              const wchar_t* value) {
  return mTarget.srlReportString(shifted(isIndex), shapeID, key, value);
}

// The attr methods shift only isIndex. shapeID is passed on as received, so it keeps the value
// given for this generate call.
vrd::Status ShiftedCallbacks::attrBool(size_t isIndex, int32_t shapeID, const wchar_t* key, bool value) {
  return mTarget.attrBool(shifted(isIndex), shapeID, key, value);
}

vrd::Status ShiftedCallbacks::attrFloat(size_t isIndex, int32_t shapeID, const wchar_t* key, double value) {
  return mTarget.attrFloat(shifted(isIndex), shapeID, key, value);
}

vrd::Status ShiftedCallbacks::attrString(size_t isIndex, int32_t shapeID, const wchar_t* key, const wchar_t* value) {
  return mTarget.attrString(shifted(isIndex), shapeID, key, value);
}

// count and nRows describe the value array and have nothing to do with lots, so they are forwarded
// untouched, as in the other two array methods.
vrd::Status ShiftedCallbacks::attrBoolArray(size_t isIndex, int32_t shapeID, const wchar_t* key, const bool* values,
                                            size_t count, size_t nRows) {
  return mTarget.attrBoolArray(shifted(isIndex), shapeID, key, values, count, nRows);
}

vrd::Status ShiftedCallbacks::attrFloatArray(size_t isIndex, int32_t shapeID, const wchar_t* key,
                                             const double* values, size_t count, size_t nRows) {
  return mTarget.attrFloatArray(shifted(isIndex), shapeID, key, values, count, nRows);
}

vrd::Status ShiftedCallbacks::attrStringArray(size_t isIndex, int32_t shapeID, const wchar_t* key,
                                              const wchar_t* const* values, size_t count, size_t nRows) {
  return mTarget.attrStringArray(shifted(isIndex), shapeID, key, values, count, nRows);
}

// This one returns a coordinate rather than a status; any status the target reports travels
// through stat, which is handed on as the same pointer.
double ShiftedCallbacks::srlGetCoord(size_t isIndex, CoordSelector selector, double x, double y, double z,
                                     vrd::Status* stat) {
  return mTarget.srlGetCoord(shifted(isIndex), selector, x, y, z, stat);
}

// The percentage is relative to the current generate call. It is not rescaled to the whole run, so
// with several batches the target gets progress for each batch separately.
vrd::Callbacks::Continuation ShiftedCallbacks::progress(float percentageCompleted) {
  return mTarget.progress(percentageCompleted);
}

bool ShiftedCallbacks::canSeek() {
  return mTarget.canSeek();
}

// The handle comes from the target and is returned as is. The later write, seek, tell, logStats
// and close calls hand it back unchanged, so no handle table is needed here.
uint64_t ShiftedCallbacks::open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name,
                                StringEncoding encoding, OpenMode openMode, vrd::Status* stat) {
  return mTarget.open(encoderId, contentType, name, encoding, openMode, stat);
}

vrd::Status ShiftedCallbacks::write(uint64_t handle, const uint8_t* data, size_t size) {
  return mTarget.write(handle, data, size);
}

vrd::Status ShiftedCallbacks::write(uint64_t handle, const wchar_t* text) {
  return mTarget.write(handle, text);
}

vrd::Status ShiftedCallbacks::seek(uint64_t handle, int64_t offset, SeekOrigin origin) {
  return mTarget.seek(handle, offset, origin);
}

int64_t ShiftedCallbacks::tell(uint64_t handle, vrd::Status* stat) {
  return mTarget.tell(handle, stat);
}

// The indices arrive through a pointer to const, so they are copied before shifting. With mFirst =
// 10, the list {0, 3} reaches the target as {10, 13}.
vrd::Status ShiftedCallbacks::logStats(uint64_t handle, const uint64_t* isIndices, size_t isIndicesCount,
                                       vrd::ContentType contentType, const vrd::AttributeMap* stats) {
  // A null list gives an empty copy, whatever isIndicesCount says, so nothing is read through the
  // null pointer.
  std::vector<uint64_t> moved(isIndices, isIndices + (isIndices != nullptr ? isIndicesCount : 0));
  for (uint64_t& index : moved)
    index += mFirst;
  // Null is forwarded as null rather than as the data of an empty vector, which keeps "no list"
  // recognisable to the target. The count is passed on unaltered in both cases.
  return mTarget.logStats(handle, isIndices != nullptr ? moved.data() : nullptr, isIndicesCount, contentType, stats);
}

// Same copy and shift as logStats, but with size_t elements, the type this callback uses for its
// indices.
vrd::Status ShiftedCallbacks::close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) {
  std::vector<size_t> moved(isIndices, isIndices + (isIndices != nullptr ? isIndicesCount : 0));
  for (size_t& index : moved)
    index += mFirst;
  return mTarget.close(handle, isIndices != nullptr ? moved.data() : nullptr, isIndicesCount);
}

vrd::Status ShiftedCallbacks::openSRLErrorOutput(const wchar_t* name) {
  return mTarget.openSRLErrorOutput(name);
}

vrd::Status ShiftedCallbacks::openSRLPrintOutput(const wchar_t* name) {
  return mTarget.openSRLPrintOutput(name);
}

vrd::Status ShiftedCallbacks::openSRLReportOutput(const wchar_t* name) {
  return mTarget.openSRLReportOutput(name);
}

vrd::Status ShiftedCallbacks::closeSRLErrorOutput() {
  return mTarget.closeSRLErrorOutput();
}

vrd::Status ShiftedCallbacks::closeSRLPrintOutput() {
  return mTarget.closeSRLPrintOutput();
}

vrd::Status ShiftedCallbacks::closeSRLReportOutput() {
  return mTarget.closeSRLReportOutput();
}

} // namespace example
