//===- core/rules/BuiltinRegistry.cpp - Builtins by name and descriptor ---===//
#include "core/rules/BuiltinRegistry.h"

#include <atomic>
#include <memory>
#include <stdexcept>

// Maps a builtin's name and descriptor to its table index through one process-wide hash map. The
// first instance() call enters all table rows and then the aliases, which borrow the index of a
// row already entered; later calls return the same map. getName goes the other way, from index to
// name.
static std::atomic<int> gRegistryBuildCount{0};

static void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Searching resumes behind the inserted text, so a replacement is never itself expanded.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

static BuiltinRegistry::Map* buildRegistryMap() {
  auto map = std::make_unique<BuiltinRegistry::Map>();
  map->reserve(BuiltinRegistry::ROW_COUNT + BuiltinRegistry::ALIAS_COUNT);
  for (int i = 0; i < BuiltinRegistry::ROW_COUNT; ++i) {
    const BuiltinRegistry::Row& row = BuiltinRegistry::builtinTable[i];
    // emplace keeps the first entry, so of two rows with equal keys the lower index would win.
    map->emplace(std::string(row.name) + row.descriptor, i);
  }
  // Needs the rows in place: an alias with "[Z" is respelled with the BoolArray class, and that
  // key must already exist.
  for (const char* alias : BuiltinRegistry::builtinArrayAliases) {
    std::string key = alias;
    replaceAll(key, "[D", "Lcom/ostrell/gc/FloatArray;");
    replaceAll(key, "[Z", "Lcom/ostrell/gc/BoolArray;");
    replaceAll(key, "[Ljava/lang/String;", "Lcom/ostrell/gc/StringArray;");
    const auto found = map->find(key);
    if (found == map->end())
      throw std::logic_error("builtin alias without its row: " + std::string(alias));
    map->emplace(alias, found->second);
  }
  gRegistryBuildCount.fetch_add(1, std::memory_order_relaxed);
  return map.release();
}

const BuiltinRegistry::Map& BuiltinRegistry::instance() {
  // Never destroyed: callers may still use it while statics go away. A build
  // that throws leaves the next call to try again.
  static const Map* const map = buildRegistryMap();
  return *map;
}

int BuiltinRegistry::findIndex(const Map& map, const std::string& name, const std::string& descriptor) {
  std::string key;
  key.reserve(name.size() + descriptor.size());
  key.append(name).append(descriptor);
  const auto found = map.find(key);
  return found == map.end() ? -1 : found->second;
}

std::wstring BuiltinRegistry::getName(int index) {
  // The upper bound also catches NO_BUILTIN, which equals ROW_COUNT and has no row to read.
  if (index < 0 || index >= ROW_COUNT)
    return {};
  const char* name = builtinTable[index].name;
  std::wstring result;
  for (const char* c = name; *c; ++c)
    result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
  return result;
}

int BuiltinRegistry::getBuildCount() {
  return gRegistryBuildCount.load(std::memory_order_relaxed);
}
