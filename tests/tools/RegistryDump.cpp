//===- tests/tools/RegistryDump.cpp - Print the registry table ------------===//
//
// Prints the core's builtin and enum registries as the TAB-separated registry
// table that gen_stubs.py and srbtool.py read:
//   builtin INDEX NAME DESCRIPTOR | alias INDEX KEY | enum ENUM CONSTANT VALUE
//
//===----------------------------------------------------------------------===//
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/EnumRegistry.h"

#include "util/StringConversion.h"

#include <cstdio>
#include <string>

int main() {
  const auto& builtins = BuiltinRegistry::instance();
  std::string out = "# Registry table printed by vrd_registry_dump from the core's builtin and enum registries.\n"
                    "# builtin INDEX NAME DESCRIPTOR | alias INDEX KEY | enum ENUM CONSTANT VALUE (TAB-separated)\n";
  for (int i = 0; i < BuiltinRegistry::ROW_COUNT; ++i) {
    const auto& row = BuiltinRegistry::builtinTable[i];
    out += "builtin\t" + std::to_string(BuiltinRegistry::findIndex(builtins, row.name, row.descriptor)) + "\t" +
           row.name + "\t" + row.descriptor + "\n";
  }
  for (const char* alias : BuiltinRegistry::builtinArrayAliases)
    out += "alias\t" + std::to_string(builtins.at(alias)) + "\t" + alias + "\n";
  const auto& enums = EnumRegistry::instance();
  for (const auto& row : EnumRegistry::enumTable) {
    const int32_t value =
        enums.getValue(util::toUTF16FromOSNarrow(row.enumName), util::toUTF16FromOSNarrow(row.constantName));
    out += std::string("enum\t") + row.enumName + "\t" + row.constantName + "\t" + std::to_string(value) + "\n";
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
