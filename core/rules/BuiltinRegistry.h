//===- core/rules/BuiltinRegistry.h - Builtins by name and descriptor -----===//
//
// Every built-in function of the rule language has a fixed index, the
// position of its row in the builtin table. Compiled rule files name a
// builtin by its name followed directly by its method descriptor.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_BUILTINREGISTRY_H
#define VRD_CORE_RULES_BUILTINREGISTRY_H

#include <string>
#include <unordered_map>

class BuiltinRegistry {
public:
  /// Key (name followed by descriptor) to builtin index.
  using Map = std::unordered_map<std::string, int>;

  /// One row of the builtin table: narrow ASCII name and method descriptor.
  struct Row {
    const char* name;
    const char* descriptor;
  };

  static constexpr int ROW_COUNT = 725;
  static constexpr int ALIAS_COUNT = 23;
  /// The index that means "no builtin".
  static constexpr int NO_BUILTIN = ROW_COUNT;

  /// The process's registry map, built by the first call (other callers wait
  /// for it). Read-only and valid until the process ends.
  static const Map& instance();

  /// The index stored under \p name followed by \p descriptor, compared byte
  /// for byte; -1 when the key is missing.
  static int findIndex(const Map& map, const std::string& name, const std::string& descriptor);

  /// The row's name, one wide character per byte; empty for NO_BUILTIN.
  /// \p index must lie in 0..NO_BUILTIN.
  static std::wstring getName(int index);

  /// How many times the map has been built in this process (test hook).
  static int getBuildCount();

  static const Row builtinTable[ROW_COUNT];
  /// Keys written with primitive-array descriptors that stand for the row
  /// written with the array classes.
  static const char* const builtinArrayAliases[ALIAS_COUNT];
};

#endif // VRD_CORE_RULES_BUILTINREGISTRY_H
