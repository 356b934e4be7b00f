//===- core/attributes/AttributeVisitor.h - One call per attribute type ---===//
#ifndef VRD_CORE_ATTRIBUTES_ATTRIBUTEVISITOR_H
#define VRD_CORE_ATTRIBUTES_ATTRIBUTEVISITOR_H

#include <cstddef>
#include <cstdint>

namespace AttributableUtils {

/// Receives the entries of an attribute map one at a time, through the
/// operation of each entry's type. Values are borrowed for the call only.
class AttributeVisitor {
public:
  virtual ~AttributeVisitor() = default;
  virtual void visitBool(const wchar_t* key, bool value) = 0;
  virtual void visitFloat(const wchar_t* key, double value) = 0;
  virtual void visitInt(const wchar_t* key, int32_t value) = 0;
  /// \p value may be null.
  virtual void visitString(const wchar_t* key, const wchar_t* value) = 0;
  virtual void visitBoolArray(const wchar_t* key, const bool* values, size_t count) = 0;
  virtual void visitFloatArray(const wchar_t* key, const double* values, size_t count) = 0;
  virtual void visitIntArray(const wchar_t* key, const int32_t* values, size_t count) = 0;
  virtual void visitStringArray(const wchar_t* key, const wchar_t* const* values, size_t count) = 0;

protected:
  AttributeVisitor() = default;
  AttributeVisitor(const AttributeVisitor&) = default;
  AttributeVisitor& operator=(const AttributeVisitor&) = default;
};

} // namespace AttributableUtils

#endif // VRD_CORE_ATTRIBUTES_ATTRIBUTEVISITOR_H
