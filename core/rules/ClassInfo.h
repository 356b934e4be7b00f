//===- core/rules/ClassInfo.h - Class model of a compiled rule file -------===//
//
// A compiled rule file (.srb) is a big-endian class file of version 50 or
// below. These structures keep the member names of the class-file format and
// live in no namespace.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_CLASSINFO_H
#define VRD_CORE_RULES_CLASSINFO_H

#include "core/rules/ClassAttributes.h"

#include "vrd/AnnotationArgument.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ClassInfo;
class ConstantPool;

/// One constant-pool entry. Its kind is its class; it stores no tag.
class ConstantPoolEntry {
public:
  virtual ~ConstantPoolEntry();
  /// The entry's value as text. Reference entries throw std::runtime_error
  /// when their slots name the wrong kinds; an index outside the pool or an
  /// empty slot throws vrdx::StatusException 33.
  virtual std::string getString() const = 0;
  /// Called once per present entry after the whole file was read.
  virtual void validate() const {}
  /// Debug dump of the entry, one text without line breaks.
  virtual void print(std::ostream& os) const = 0;
  /// Display text for debug listings; empty by default.
  virtual std::string describe() const { return {}; }

  int index = 0; ///< own slot number
  const ConstantPool* pool = nullptr;
};

class CPEUtf8 : public ConstantPoolEntry {
public:
  std::string getString() const override { return value; }
  void print(std::ostream& os) const override;
  std::string value;
};

class CPEUnicode : public ConstantPoolEntry {
public:
  std::string getString() const override { return value; }
  void print(std::ostream& os) const override;
  std::string value;
  std::vector<uint8_t> bytes;
};

class CPEInteger : public ConstantPoolEntry {
public:
  std::string getString() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  int32_t value = 0;
};

class CPEFloat : public ConstantPoolEntry {
public:
  std::string getString() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  float value = 0.0f;
};

class CPELong : public ConstantPoolEntry {
public:
  std::string getString() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  int64_t value = 0;
};

class CPEDouble : public ConstantPoolEntry {
public:
  std::string getString() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  double value = 0.0;
};

class CPEClass : public ConstantPoolEntry {
public:
  std::string getString() const override;
  /// A name index not below the pool size logs an error line and throws
  /// vrdx::StatusException 33.
  void validate() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  uint16_t name_index = 0;
};

class CPEString : public ConstantPoolEntry {
public:
  std::string getString() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  int string_index = 0;
};

/// Base of the three member-reference entries.
class CPERef : public ConstantPoolEntry {
public:
  std::string getString() const override;
  int classIndex = 0;
  int nameAndTypeIndex = 0;

protected:
  void printRef(std::ostream& os, const char* kind) const;
};

class CPEFieldRef : public CPERef {
public:
  void print(std::ostream& os) const override { printRef(os, "Field"); }
};

class CPEMethodRef : public CPERef {
public:
  void print(std::ostream& os) const override { printRef(os, "Method"); }
  std::string describe() const override;
};

class CPEInterfaceMethodRef : public CPERef {
public:
  void print(std::ostream& os) const override { printRef(os, "InterfaceMethodRef"); }
};

class CPENameAndType : public ConstantPoolEntry {
public:
  std::string getString() const override;
  void print(std::ostream& os) const override;
  std::string describe() const override;
  int name_index = 0;
  int descriptor_index = 0;
};

/// The constant pool: exactly constant_pool_count slots; slot 0 and the slot
/// after a Long or Double are empty (null).
class ConstantPool {
public:
  /// Reads the entries of \p count slots. A tag outside 1-12 writes
  /// "Unknown tag @ slot:tag:" to stderr and throws util::RuntimeErrorST.
  ConstantPool(ClassInfo* owner, std::istream& in, int count);
  virtual ~ConstantPool();
  ConstantPool(const ConstantPool&) = delete;
  ConstantPool& operator=(const ConstantPool&) = delete;

  ClassInfo* classInfo = nullptr;
  std::vector<std::unique_ptr<ConstantPoolEntry>> entries;
  int this_class_index = 0;
  int super_class_index = 0;
};

class FieldInfo {
public:
  FieldInfo(std::istream& in, int position, ClassInfo* owner);
  virtual ~FieldInfo();
  FieldInfo(const FieldInfo&) = delete;
  FieldInfo& operator=(const FieldInfo&) = delete;

  int position = 0;
  ClassInfo* classInfo = nullptr;
  int access_flags = 0;
  int name_index = 0;
  int descriptor_index = 0;
  int attributes_count = 0;
  std::vector<std::unique_ptr<Attribute>> attributes;
};

class MethodInfo {
public:
  MethodInfo(std::istream& in, int position, ClassInfo* owner);
  virtual ~MethodInfo();
  MethodInfo(const MethodInfo&) = delete;
  MethodInfo& operator=(const MethodInfo&) = delete;

  int position = 0;
  int access_flags = 0;
  int name_index = 0;
  int descriptor_index = 0;
  uint64_t attributes_count = 0;
  std::vector<std::unique_ptr<Attribute>> attributes;
  ClassInfo* classInfo = nullptr;
};

/// The class model of one compiled rule file, read whole by the constructor
/// and never changed afterwards.
class ClassInfo {
public:
  /// Reads one class file from the stream's position. Throws std::runtime_error
  /// for a bad magic number, a version above 50 or a class index outside the
  /// pool (each also writes a line to stderr), util::RuntimeErrorST for an
  /// unknown pool tag, and vrdx::StatusException 33 for a truncated file, an
  /// index outside the pool or naming an empty slot, and a bad class name
  /// index. Nothing after the class's attributes is read.
  explicit ClassInfo(std::istream& in);
  virtual ~ClassInfo();
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  uint32_t magic = 0;
  uint16_t minor_version = 0;
  uint16_t major_version = 0;
  uint16_t constant_pool_count = 0;
  std::unique_ptr<ConstantPool> constant_pool;
  int access_flags = 0;
  const ConstantPoolEntry* this_class = nullptr;
  const ConstantPoolEntry* super_class = nullptr;
  std::vector<const ConstantPoolEntry*> interfaces;
  std::vector<std::unique_ptr<FieldInfo>> fields;
  std::vector<std::unique_ptr<MethodInfo>> methods;
  std::vector<std::unique_ptr<Attribute>> attributes;
};

/// Reads the u2 length and the bytes of one Utf8 entry and decodes its
/// modified UTF-8 into standard UTF-8. Malformed input throws
/// std::runtime_error ("malformed input around byte N", "malformed input:
/// partial character at end").
std::string readModifiedUtf8(std::istream& in);

/// Decodes the one type that starts at \p pos of \p desc, stores its
/// vrd::AnnotationArgumentType code in \p code unless it is null, and answers the
/// position after it. A character that begins no type (also the end of the
/// text, or a class name without ";") throws vrdx::StatusException 33
/// "decodeType() failed, desc was " + desc.
size_t decodeType(const std::string& desc, size_t pos, int* code, bool isArray = false);

/// Decodes a method descriptor: the return type's code into (*codes)[0] and
/// the parameters' codes after it (codes is resized to fit; may be null).
/// Answers the number of parameters. Fails like decodeType.
int decodeMethodDescriptor(const std::string& desc, std::vector<int>* codes);

/// Display form of an internal class name ("a/b$C" -> "a.b.C", "[[I" -> "I[][]").
std::string toDottedClassName(const std::string& name);

#endif // VRD_CORE_RULES_CLASSINFO_H
