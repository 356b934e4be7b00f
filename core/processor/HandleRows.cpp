//===- core/processor/HandleRows.cpp - Builtin rows of handles and setters ===//
#include "core/processor/HandleRows.h"

#include "core/processor/AttributeHandles.h"
#include "core/processor/KernelRows.h"
#include "core/processor/Processor.h"

namespace {

using Args = BuiltinArguments;
using Result = BuiltinResult;
namespace H = AttributeHandles;

// The string argument k as a GC::StringPtr, for callees that take the pointer itself; borrowed()
// serves those that take a plain reference.
GC::StringPtr sharedText(const Args& a, std::size_t k) {
  return a.as<std::wstring>(k);
}

/// The string argument \p k, borrowed: the dispatch holds it for the call.
const std::wstring& borrowed(const Args& a, std::size_t k) {
  // The cast checks neither kind nor null, so k must be a position the row's signature declares as
  // string, and the argument there must not be null.
  return *static_cast<const std::wstring*>(a.mObjects[k].get());
}

// Overloads share a name and differ by signature, so each signature must agree with the accessors
// beside it. Indexes count positions across the whole signature, not per kind: "float,string"
// reads a.f(0) and then borrowed(a, 1). Handles travel as floats in mFloat, booleans as 1 or 0 in
// mInt, and the setters leave r untouched. The one-string _$getHandle passes the shared pointer
// only while a tracker is present, otherwise null.
const KernelRow kHandleRows[] = {
    VRD_ROW("_$getHandle", "string",
            r.mFloat = H::handleOfName(p, borrowed(a, 0), p.mSRTracker != nullptr ? sharedText(a, 0) : nullptr)),
    VRD_ROW("_$getHandle", "string,string,string",
            r.mFloat = H::handleOfParts(p, sharedText(a, 0), sharedText(a, 1), sharedText(a, 2))),
    VRD_ROW("_$getHandle", "float,bool", r.mFloat = H::keyedHandle(p, a.f(0), a.z(1))),
    VRD_ROW("_$getHandle", "float,float", r.mFloat = H::keyedHandle(p, a.f(0), a.f(1))),
    VRD_ROW("_$getHandle", "float,string", r.mFloat = H::keyedHandle(p, a.f(0), borrowed(a, 1))),
    VRD_ROW("_$peekBool", "float", r.mInt = H::peekBool(p, a.f(0)) ? 1 : 0),
    VRD_ROW("_$peekFloat", "float", r.mFloat = H::peekFloat(p, a.f(0))),
    VRD_ROW("_$peekStr", "float", r.mObject = H::peekString(p, a.f(0))),
    VRD_ROW("_$peekBoolArray", "float", r.mObject = H::peekBoolArray(p, a.f(0))),
    VRD_ROW("_$peekFloatArray", "float", r.mObject = H::peekFloatArray(p, a.f(0))),
    VRD_ROW("_$peekStrArray", "float", r.mObject = H::peekStringArray(p, a.f(0))),
    VRD_ROW("_$setStyleSelector", "int,int", H::setStyleSelector(p, a.i(0), a.i(1))),
    VRD_ROW("_$getStyleSelector", "int", r.mInt = H::getStyleSelector(p, a.i(0))),
    VRD_ROW("_$setStyleSelector", "string,int", H::setStyleSelector(p, borrowed(a, 0), a.i(1))),
    VRD_ROW("_$getStyleSelector", "string", r.mInt = H::getStyleSelector(p, borrowed(a, 0))),
    VRD_ROW("set", "string,BoolArray", p.setBoolArrayAttribute(sharedText(a, 0), a.as<GC::BoolArray>(1))),
    VRD_ROW("set", "string,FloatArray", p.setFloatArrayAttribute(sharedText(a, 0), a.as<GC::FloatArray>(1))),
    VRD_ROW("set", "string,StringArray", p.setStringArrayAttribute(sharedText(a, 0), a.as<GC::StringArray>(1))),
    VRD_ROW("_$propagateUserSetAttrs", "string", p.propagateUserSetAttrs(borrowed(a, 0))),
};

} // namespace

void installHandleRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  // The whole array is passed, so a row added to kHandleRows needs no change here.
  installRowTable(rows, kHandleRows);
}
