//===- tests/core/attributes/BuiltinKeyData.h - Expected built-in keys ----===//
#ifndef VRD_TESTS_CORE_ATTRIBUTES_BUILTINKEYDATA_H
#define VRD_TESTS_CORE_ATTRIBUTES_BUILTINKEYDATA_H

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrd_test {

/// One line of data/builtin-keys.txt: the expected tables, typed in by hand.
struct ExpectedKey {
  std::string table; // internal, initialShape, material, shape, special
  int code;          // -1 identity, 0 string, 1 float, 2 bool
  std::string name;
};

inline const std::vector<ExpectedKey>& expectedKeys() {
  static const std::vector<ExpectedKey> keys = [] {
    std::ifstream in(VRD_TEST_SOURCE_DIR "/core/attributes/data/builtin-keys.txt");
    if (!in)
      throw std::runtime_error("cannot read builtin-keys.txt");
    std::vector<ExpectedKey> k;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
        continue;
      std::istringstream fields(line);
      fields.imbue(std::locale::classic());
      ExpectedKey key;
      fields >> key.table >> key.code >> key.name;
      k.push_back(key);
    }
    return k;
  }();
  return keys;
}

inline std::wstring widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

/// The getter name of a key: each "." written "_".
inline std::string getterName(std::string key) {
  std::replace(key.begin(), key.end(), '.', '_');
  return key;
}

inline constexpr const char* materialPrefix = "material.";

/// The keys a material answers (prefix dropped, "color.rgb" left out) with
/// the given type code, in table order.
inline std::vector<std::string> materialKeysOfCode(int code) {
  std::vector<std::string> keys;
  for (const auto& k : expectedKeys())
    if (k.table == "material" && k.code == code && k.name != "material.color.rgb")
      keys.push_back(k.name.substr(std::string(materialPrefix).size()));
  return keys;
}

/// The full keys a shape answers with the given type code, in file order.
inline std::vector<std::string> shapeKeysOfCode(int code) {
  std::vector<std::string> keys;
  for (const auto& k : expectedKeys())
    if ((k.table == "initialShape" || k.table == "material" || k.table == "shape") && k.code == code)
      keys.push_back(k.name);
  return keys;
}

} // namespace vrd_test

#endif // VRD_TESTS_CORE_ATTRIBUTES_BUILTINKEYDATA_H
