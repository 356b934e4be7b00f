//===- core/rules/ClassAttributes.h - Attributes of a compiled rule file --===//
//
// Two layouts differ from the published class-file format: every stack-map
// entry is a full frame after an ignored frame-type byte, and parameter
// annotations are a u2 count followed by exactly one annotation per parameter.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_CLASSATTRIBUTES_H
#define VRD_CORE_RULES_CLASSATTRIBUTES_H

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ClassInfo;
class ConstantPool;

/// Base of all attribute classes. Users tell attributes apart by their class.
class Attribute {
public:
  Attribute(const ConstantPool* pool, int position, int length);
  virtual ~Attribute();
  Attribute(const Attribute&) = delete;
  Attribute& operator=(const Attribute&) = delete;
  /// Debug dump.
  virtual void print(std::ostream& os) const;

  const ConstantPool* pool = nullptr;
  int name_index = 0;
  int position = 0;
  int attribute_length = 0;
  std::string name;
};

/// Reads one attribute (u2 name index, u4 length, body) at the stream's
/// position. Unknown names keep their body raw in AttributeUnknown.
std::unique_ptr<Attribute> readAttribute(std::istream& in, int position, const ConstantPool& pool);

/// The first attribute of class \p T in \p attributes, or null.
template <class T> const T* firstAttributeOf(const std::vector<std::unique_ptr<Attribute>>& attributes) {
  for (const auto& a : attributes)
    if (const auto* t = dynamic_cast<const T*>(a.get()))
      return t;
  return nullptr;
}

class ExceptionInfo {
public:
  ExceptionInfo(std::istream& in, const ConstantPool* pool);
  virtual ~ExceptionInfo();
  int start_pc = 0, end_pc = 0, handler_pc = 0, catch_type = 0;
  const ConstantPool* pool = nullptr;
};

class InnerClassInfo {
public:
  InnerClassInfo(std::istream& in, int position, const ConstantPool* pool);
  virtual ~InnerClassInfo();
  int position = 0;
  int inner_class_info_index = 0, outer_class_info_index = 0, inner_name_index = 0, inner_class_access_flags = 0;
  const ConstantPool* pool = nullptr;
};

class LineNumberInfo {
public:
  LineNumberInfo(std::istream& in, int position);
  virtual ~LineNumberInfo();
  int position = 0, start_pc = 0, line_number = 0;
};

class LocalVariableInfo {
public:
  LocalVariableInfo(std::istream& in, int position, const ConstantPool* pool);
  virtual ~LocalVariableInfo();
  int position = 0, start_pc = 0, length = 0, name_index = 0, descriptor_index = 0, index = 0;
  const ConstantPool* pool = nullptr;
};

class AttributeLocalVariableTable;
class AttributeLineNumberTable;
class AttributeStackMap;

class AttributeCode : public Attribute {
public:
  AttributeCode(std::istream& in, int position, int length, const ConstantPool& pool);
  ~AttributeCode() override;
  void print(std::ostream& os) const override;
  /// The first record of the remembered local-variable table for slot
  /// \p slot, or null.
  const LocalVariableInfo* findLocalVariable(int slot) const;

  int max_stack = 0;
  int max_locals = 0;
  int code_length = 0;
  std::vector<uint8_t> code;
  int exception_table_length = 0;
  std::vector<std::unique_ptr<ExceptionInfo>> exception_table;
  int attributes_count = 0;
  std::vector<std::unique_ptr<Attribute>> attributes;
  const AttributeStackMap* stackMap = nullptr;                     ///< the last one, or null
  const AttributeLineNumberTable* lineNumberTable = nullptr;       ///< the last one, or null
  const AttributeLocalVariableTable* localVariableTable = nullptr; ///< the last one, or null
};

class AttributeConstantValue : public Attribute {
public:
  AttributeConstantValue(std::istream& in, int position, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int constant_value_index = 0;
};

class AttributeExceptions : public Attribute {
public:
  AttributeExceptions(std::istream& in, int position, int length, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int number_of_exceptions = 0;
  std::vector<int> exception_index_table;
};

class AttributeInnerClasses : public Attribute {
public:
  AttributeInnerClasses(std::istream& in, int position, int length, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int number_of_classes = 0;
  std::vector<std::unique_ptr<InnerClassInfo>> classes;
};

class AttributeSynthetic : public Attribute {
public:
  AttributeSynthetic(int position, const ConstantPool& pool) : Attribute(&pool, position, 0) {}
};

class AttributeSourceFile : public Attribute {
public:
  AttributeSourceFile(std::istream& in, int position, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int source_file_index = 0;
};

class AttributeLineNumberTable : public Attribute {
public:
  AttributeLineNumberTable(std::istream& in, int position, int length, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int line_number_table_length = 0;
  std::vector<std::unique_ptr<LineNumberInfo>> line_number_table;
};

class AttributeLocalVariableTable : public Attribute {
public:
  AttributeLocalVariableTable(std::istream& in, int position, int length, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  std::vector<std::unique_ptr<LocalVariableInfo>> localVariableTable;
};

class AttributeDeprecated : public Attribute {
public:
  AttributeDeprecated(int position, const ConstantPool& pool) : Attribute(&pool, position, 0) {}
};

/// One stack-map entry, always read as a full frame.
class StackMapEntry {
public:
  /// A verification type.
  class Ty {
  public:
    virtual ~Ty();
    /// The type's record in the file's byte layout.
    virtual std::vector<uint8_t> toBytes() const = 0;
  };
  /// A type without further bytes; \p Tag is its tag byte.
  template <uint8_t Tag> class TySimple : public Ty {
  public:
    std::vector<uint8_t> toBytes() const override { return {Tag}; }
  };
  using TyBogus = TySimple<0>;
  using TyInteger = TySimple<1>;
  using TyFloat = TySimple<2>;
  using TyDouble = TySimple<3>;
  using TyLong = TySimple<4>;
  using TyNull = TySimple<5>;
  using TyInitObject = TySimple<6>;
  class TyObject : public Ty {
  public:
    std::vector<uint8_t> toBytes() const override;
    int cpool_index = 0;
    const ConstantPool* pool = nullptr;
  };
  class TyNewObject : public Ty {
  public:
    std::vector<uint8_t> toBytes() const override;
    int offset = 0;
  };

  StackMapEntry(std::istream& in, const ConstantPool* pool);
  virtual ~StackMapEntry();

  int offset = 0;
  std::vector<std::unique_ptr<Ty>> locals;
  std::vector<std::unique_ptr<Ty>> stack;
};

class AttributeStackMap : public Attribute {
public:
  AttributeStackMap(std::istream& in, int position, int length, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int numberOfEntries = 0;
  std::vector<std::unique_ptr<StackMapEntry>> entries;
};

class ElementValue;

/// One annotation: its type descriptor index and its named element values.
class AnnotationInfo {
public:
  AnnotationInfo(std::istream& in, const ClassInfo* classInfo, int depth = 0);
  virtual ~AnnotationInfo();
  const ClassInfo* classInfo = nullptr;
  int type_index = 0;
  uint64_t num_element_value_pairs = 0;
  std::vector<std::unique_ptr<ElementValue>> element_value_pairs;
};

/// One element value; only the members of its tag are set.
class ElementValue {
public:
  ElementValue(std::istream& in, const ClassInfo* classInfo, bool withName, int depth = 0);
  virtual ~ElementValue();
  const ClassInfo* classInfo = nullptr;
  bool hasName = false;
  uint16_t element_name_index = 0;
  char tag = 0;
  int const_value_index = 0;
  int type_name_index = 0;
  int const_name_index = 0;
  int class_info_index = 0;
  std::unique_ptr<AnnotationInfo> annotation_value;
  uint64_t num_values = 0;
  std::vector<std::unique_ptr<ElementValue>> values;
};

class AttributeRuntimeAnnotations : public Attribute {
public:
  AttributeRuntimeAnnotations(std::istream& in, int position, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  uint64_t num_annotations = 0;
  std::vector<std::unique_ptr<AnnotationInfo>> annotations;
};

class AttributeRuntimeVisibleAnnotations : public AttributeRuntimeAnnotations {
public:
  using AttributeRuntimeAnnotations::AttributeRuntimeAnnotations;
};

class AttributeRuntimeInvisibleAnnotations : public AttributeRuntimeAnnotations {
public:
  using AttributeRuntimeAnnotations::AttributeRuntimeAnnotations;
};

class AttributeRuntimeParameterAnnotations : public Attribute {
public:
  AttributeRuntimeParameterAnnotations(std::istream& in, int position, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  int num_parametes = 0;
  std::vector<std::unique_ptr<AnnotationInfo>> parameter_annotations;
};

class AttributeRuntimeVisibleParameterAnnotations : public AttributeRuntimeParameterAnnotations {
public:
  using AttributeRuntimeParameterAnnotations::AttributeRuntimeParameterAnnotations;
};

class AttributeRuntimeInvisibleParameterAnnotations : public AttributeRuntimeParameterAnnotations {
public:
  using AttributeRuntimeParameterAnnotations::AttributeRuntimeParameterAnnotations;
};

class AttributeUnknown : public Attribute {
public:
  AttributeUnknown(std::istream& in, int position, int length, const ConstantPool& pool);
  void print(std::ostream& os) const override;
  std::vector<uint8_t> info;
};

#endif // VRD_CORE_RULES_CLASSATTRIBUTES_H
