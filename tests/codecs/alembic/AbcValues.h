//===- codecs/alembic/AbcValues.h - Walked samples as values --------------===//
//
// The walker prints samples as hex bytes; these turn one property's first
// sample back into values, and write a small archive for a test.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_ALEMBIC_ABCVALUES_H
#define VRD_TESTS_CODECS_ALEMBIC_ABCVALUES_H

#include "AbcWalk.h"
#include "codecs/alembic/abcio/Objects.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

inline std::string bytesOf(const nlohmann::json& property) {
  const nlohmann::json& sample = property.at("sampleData").at(0);
  if (sample.value("empty", false))
    return std::string();
  const std::string hex = sample.at("bytes");
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

template <typename T> std::vector<T> valuesOf(const nlohmann::json& property) {
  const std::string bytes = bytesOf(property);
  std::vector<T> values(bytes.size() / sizeof(T));
  if (!values.empty())
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

/// The NUL-terminated texts of a string property's sample.
inline std::vector<std::string> textsOf(const nlohmann::json& property) {
  const std::string bytes = bytesOf(property);
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') {
      texts.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  return texts;
}

inline const nlohmann::json& childObject(const nlohmann::json& object, const std::string& name) {
  for (const auto& c : object.at("children"))
    if (c.at("name") == name)
      return c;
  throw std::runtime_error("no child " + name + " in " + object.value("name", std::string("?")));
}

inline bool hasProperty(const nlohmann::json& properties, const std::string& name) {
  for (const auto& p : properties)
    if (p.at("name") == name)
      return true;
  return false;
}

/// The property at a path of compound names below \p properties.
inline const nlohmann::json& propertyAt(const nlohmann::json& properties, const std::vector<std::string>& path) {
  const nlohmann::json* current = &properties;
  const nlohmann::json* found = nullptr;
  for (const std::string& name : path) {
    found = &walkedProperty(*current, name);
    if (found->contains("properties"))
      current = &found->at("properties");
  }
  return *found;
}

/// The names of the children of a walked compound, in order.
inline std::vector<std::string> propertyNames(const nlohmann::json& properties) {
  std::vector<std::string> names;
  for (const auto& p : properties)
    names.push_back(p.at("name"));
  return names;
}

/// The walked top object of an archive that \p write fills.
inline nlohmann::json writeAndWalk(const std::function<void(const abcio::OObject& top)>& write) {
  std::stringstream stream;
  {
    abcio::OArchive archive(stream);
    write(archive.getTop());
    archive.close();
  }
  return walkArchive(stream.str())["top"];
}

} // namespace vrdtest

#endif
