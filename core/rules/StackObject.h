//===- core/rules/StackObject.h - A shared reference with its kind --------===//
//
// Compiled rule files come from packages nobody verified, so a reference on
// the operand stack may be handed to code that expects another type. Every
// reference therefore travels with its kind, and only a reference of the
// expected kind is ever cast back to its type.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_STACKOBJECT_H
#define VRD_CORE_RULES_STACKOBJECT_H

#include "core/rules/SRB.h"
#include "core/values/Array.h"
#include "core/values/PrimitiveArrays.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace GC {
class SplitNode;
class CompBlindData;
} // namespace GC

/// What a reference on the operand stack points to.
enum class ObjectKind : int8_t {
  EMPTY = 0,               ///< the null object
  STRING,                  ///< std::wstring
  FLOAT_ARRAY,             ///< GC::FloatArray
  BOOL_ARRAY,              ///< GC::BoolArray
  STRING_ARRAY,            ///< GC::StringArray
  RULE_SET,                ///< Object, a rule-file instance
  ENUM_CONSTANT,           ///< SRB::Enum
  PRIMITIVE_BOOLS,         ///< GC::PrimitiveBools
  PRIMITIVE_DOUBLES,       ///< GC::PrimitiveDoubles
  PRIMITIVE_INTS,          ///< GC::PrimitiveInts
  PRIMITIVE_STRINGS,       ///< GC::PrimitiveStrings
  PRIMITIVE_FLOAT_ARRAYS,  ///< GC::PrimitiveArrays<double>
  PRIMITIVE_BOOL_ARRAYS,   ///< GC::PrimitiveArrays<unsigned char>
  PRIMITIVE_STRING_ARRAYS, ///< GC::PrimitiveArrays<GC::StringPtr>
  SPLIT_NODE,              ///< GC::SplitNode
  COMPONENT_DATA           ///< GC::CompBlindData
};

/// The kind of a type that may sit on the operand stack; other types do not
/// compile.
template <typename T> struct ObjectKindOf;
#define VRD_OBJECT_KIND(TYPE, KIND)                                                                                    \
  template <> struct ObjectKindOf<TYPE> { static constexpr ObjectKind value = ObjectKind::KIND; }
VRD_OBJECT_KIND(std::wstring, STRING);
VRD_OBJECT_KIND(GC::FloatArray, FLOAT_ARRAY);
VRD_OBJECT_KIND(GC::BoolArray, BOOL_ARRAY);
VRD_OBJECT_KIND(GC::StringArray, STRING_ARRAY);
VRD_OBJECT_KIND(Object, RULE_SET);
VRD_OBJECT_KIND(SRB::Enum, ENUM_CONSTANT);
VRD_OBJECT_KIND(GC::PrimitiveBools, PRIMITIVE_BOOLS);
VRD_OBJECT_KIND(GC::PrimitiveDoubles, PRIMITIVE_DOUBLES);
VRD_OBJECT_KIND(GC::PrimitiveInts, PRIMITIVE_INTS);
VRD_OBJECT_KIND(GC::PrimitiveStrings, PRIMITIVE_STRINGS);
VRD_OBJECT_KIND(GC::PrimitiveArrays<double>, PRIMITIVE_FLOAT_ARRAYS);
VRD_OBJECT_KIND(GC::PrimitiveArrays<unsigned char>, PRIMITIVE_BOOL_ARRAYS);
VRD_OBJECT_KIND(GC::PrimitiveArrays<GC::StringPtr>, PRIMITIVE_STRING_ARRAYS);
VRD_OBJECT_KIND(GC::SplitNode, SPLIT_NODE);
VRD_OBJECT_KIND(GC::CompBlindData, COMPONENT_DATA);
#undef VRD_OBJECT_KIND

/// Throws std::runtime_error "SPU: operand stack type mismatch.".
[[noreturn, gnu::cold, gnu::noinline]] void throwOperandStackTypeMismatch();

/// A shared reference that knows the kind of its object. Empty (the null
/// object) when made from a null pointer.
class StackObject {
public:
  StackObject() = default;
  template <typename T>
  StackObject(std::shared_ptr<T> pointer) // NOLINT: implicit on purpose, pushes read naturally
      : mKind(pointer ? ObjectKindOf<std::remove_const_t<T>>::value : ObjectKind::EMPTY),
        mPointer(std::const_pointer_cast<std::remove_const_t<T>>(std::move(pointer))) {}

  ObjectKind kind() const { return mKind; }
  bool empty() const { return mKind == ObjectKind::EMPTY; }
  explicit operator bool() const { return !empty(); }
  /// The object's address, for identity and dumps.
  const void* get() const { return mPointer.get(); }
  /// The untyped reference (keeps the object alive).
  const std::shared_ptr<void>& shared() const { return mPointer; }

  /// The object as a T: null for the null object; any other kind throws the
  /// type-mismatch error.
  template <typename T> std::shared_ptr<T> as() const {
    if (mKind == ObjectKind::EMPTY)
      return nullptr;
    if (mKind != ObjectKindOf<T>::value)
      throwOperandStackTypeMismatch();
    return std::static_pointer_cast<T>(mPointer);
  }

  friend bool operator==(const StackObject& a, const StackObject& b) { return a.mPointer == b.mPointer; }
  friend bool operator!=(const StackObject& a, const StackObject& b) { return !(a == b); }

private:
  ObjectKind mKind = ObjectKind::EMPTY;
  std::shared_ptr<void> mPointer;
};

#endif // VRD_CORE_RULES_STACKOBJECT_H
