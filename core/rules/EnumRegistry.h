//===- core/rules/EnumRegistry.h - Enumeration constants by name ----------===//
//
// The rule language's enumerations: a compiled rule file names a constant as
// a static field of the enumeration's runtime class, the built-in functions
// receive its integer value.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_ENUMREGISTRY_H
#define VRD_CORE_RULES_ENUMREGISTRY_H

#include <cstdint>
#include <string>
#include <unordered_map>

class EnumRegistry {
public:
  /// One constant of the enumeration table.
  struct Row {
    const char* enumName;
    const char* constantName;
    int32_t value;
  };

  static constexpr int ENUM_COUNT = 68;
  static constexpr int CONSTANT_COUNT = 401;

  /// The process's registry, created and filled completely by the first call
  /// (concurrent first callers wait). Never freed.
  static const EnumRegistry& instance();

  /// The value of \p constantName in \p enumName; -1 when the enumeration
  /// has no such constant. Throws util::RuntimeErrorST "No enum '<name>'
  /// found in map!" when the enumeration is missing. Names are compared
  /// exactly (case and '$' included).
  int32_t getValue(const std::wstring& enumName, const std::wstring& constantName) const;

  /// The name of the constant of \p enumName with \p value, valid for the
  /// life of the process. Throws util::RuntimeErrorST "No enum '<name>' found
  /// in map!" when the enumeration is missing or no constant has the value.
  const std::wstring& nameOf(const std::wstring& enumName, int32_t value) const;

  /// Enumeration name to its constants (name to value).
  using ConstantMap = std::unordered_map<std::wstring, int32_t>;
  const std::unordered_map<std::wstring, ConstantMap>& getEnums() const { return mEnums; }

  /// How many registries have been filled in this process (test hook).
  static int getBuildCount();

  static const Row enumTable[CONSTANT_COUNT];

private:
  EnumRegistry();
  void fill();
  void add(const char* enumName, const char* constantName, int32_t value);

  std::unordered_map<std::wstring, ConstantMap> mEnums;
};

#endif // VRD_CORE_RULES_ENUMREGISTRY_H
