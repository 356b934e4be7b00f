//===- fuzz/KeySearchFuzzer.cpp - Key search queries over a fixed map -----===//
//
// Input: the project, a line feed, then the query (bytes widened one per
// wchar_t; without a line feed everything is the query). The host API's
// searchKey never throws: every outcome is a status.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrd/Status.h"

#include <memory>
#include <vector>

// Keys of the shapes the search language cares about: folders, extensions,
// letter case, absolute and relative keys, workspace keys.
static const vrd::ResolveMap& fixedMap() {
  static const vrd::ResolveMap* const map = [] {
    vrd::ResolveMapBuilder* builder = vrd::ResolveMapBuilder::create();
    const wchar_t* keys[] = {L"bin/city.srb",
                             L"assets/tree.obj",
                             L"assets/Tree.OBJ",
                             L"/Project/assets/a.jpg",
                             L"/Other/textures/b.png",
                             L"rules/main.srl",
                             L"data/table.csv",
                             L"x",
                             L"house*.obj",
                             L"a.b.c",
                             L"$weird[key]",
                             L""};
    for (const wchar_t* key : keys)
      static_cast<void>(builder->addEntry(key, L"file:/tmp/never-opened.bin", true));
    const vrd::ResolveMap* made = builder->createResolveMap();
    builder->destroy();
    return made;
  }();
  return *map;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring input = vrdfuzz::widenBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t newline = input.find(L'\n');
  const std::wstring project = newline == std::wstring::npos ? std::wstring() : input.substr(0, newline);
  const std::wstring query = newline == std::wstring::npos ? input : input.substr(newline + 1);
  // The host API reads NUL-terminated texts.
  const std::wstring projectText(project.c_str());
  const std::wstring queryText(query.c_str());
  std::vector<wchar_t> result(64);
  size_t resultSize = result.size();
  vrd::Status status = vrd::STATUS_OK;
  fixedMap().searchKey(projectText.c_str(), queryText.c_str(), result.data(), &resultSize, &status);
  if (status == vrd::STATUS_OK && resultSize > result.size()) {
    result.resize(resultSize);
    fixedMap().searchKey(projectText.c_str(), queryText.c_str(), result.data(), &resultSize, &status);
  }
  return 0;
}
