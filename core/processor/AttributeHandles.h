//===- core/processor/AttributeHandles.h - Reading attributes by handle ---===//
//
// Compiled rules read an attribute in two steps: the name (or a map handle
// and a key) becomes a handle, a number designating one stored value, and a
// peek reads the value behind it with the type the rule expects. A positive
// handle h is position h - 1 in the attribute store's values of that type;
// a negative one designates a value (or, for the keyed look-ups, an inner
// map) of the derivation's map attribute store; 0 is no value.
//
// Handles travel through the rule as doubles: every conversion back to an
// integer is checked, and a NaN or out-of-range handle reads as 0.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_ATTRIBUTEHANDLES_H
#define VRD_CORE_PROCESSOR_ATTRIBUTEHANDLES_H

#include "core/values/Array.h"

#include <cstdint>
#include <string>
#include <vector>

class Processor;

namespace AttributeHandles {

/// Whether the instructions at \p pc of \p code (the position after a
/// builtin call) load a local variable and then invokestatic a pool index in
/// \p sortedCallSites (the keyed and three-string handle call sites): the
/// handle about to be made is then a map handle. Reads at most five bytes,
/// none beyond the code.
bool isMapModeCall(const std::vector<uint8_t>& code, int64_t pc, const std::vector<int32_t>& sortedCallSites);

/// The handle of \p name for the current shape (`_$getHandle`), with the
/// tracker, the recorder and the two name rewrites. \p shared, when given,
/// is the same name as a shared string for the tracker's record (one is
/// made when the tracker needs it and none is given).
double handleOfName(Processor& processor, const std::wstring& name, const GC::StringPtr& shared = nullptr);
/// The same for the three parts joined (in the run cache's text buffer).
double handleOfParts(Processor& processor, const GC::StringPtr& a, const GC::StringPtr& b, const GC::StringPtr& c);
/// The handle of the entry for \p key in the inner map of map handle
/// \p handle; 0 when there is none.
double keyedHandle(Processor& processor, double handle, bool key);
double keyedHandle(Processor& processor, double handle, double key);
double keyedHandle(Processor& processor, double handle, const std::wstring& key);

/// The value behind \p handle; 0 reads false, a quiet NaN, the empty string
/// or the empty arrays. Throws std::out_of_range for a position outside its
/// list and std::runtime_error for array peeks of map handles.
bool peekBool(Processor& processor, double handle);
double peekFloat(Processor& processor, double handle);
GC::StringPtr peekString(Processor& processor, double handle);
GC::BoolArrayPtr peekBoolArray(Processor& processor, double handle);
GC::FloatArrayPtr peekFloatArray(Processor& processor, double handle);
GC::StringArrayPtr peekStringArray(Processor& processor, double handle);

/// The derivation's style selectors. Throws std::runtime_error "illegal
/// style selector index -1" for an index below 0 or not below the
/// derivation's maxArraySize; an entry never set reads 0. The name getter
/// strips dynamic import counts from the name first (std::out_of_range for
/// a '-' without a later '.').
void setStyleSelector(Processor& processor, int32_t index, int32_t value);
int32_t getStyleSelector(Processor& processor, int32_t index);
void setStyleSelector(Processor& processor, const std::wstring& name, int32_t value);
int32_t getStyleSelector(Processor& processor, const std::wstring& name);

} // namespace AttributeHandles

#endif // VRD_CORE_PROCESSOR_ATTRIBUTEHANDLES_H
