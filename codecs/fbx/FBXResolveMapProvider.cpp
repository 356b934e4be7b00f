//===- codecs/fbx/FBXResolveMapProvider.cpp - Resolve maps of files embedded in FBX files ===//
#include "codecs/fbx/FBXResolveMapProvider.h"

#include "codecs/fbx/FBXURITests.h"
#include "codecs/fbx/FBXUtils.h"

#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

namespace fbx {

// Maps the name of each file embedded in an FBX file to a composite URI that leads into that file.
// A URI that fails isFbxURI gives null, and empty names are passed over.
const vrd::ResolveMap* FBXResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const {
  if (!isFbxURI(uri))
    return nullptr;
  const vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  for (const std::string& name : FBXUtils::collectEmbeddedNames(uri)) {
    if (name.empty())
      continue;
    const std::wstring key = FBXUtils::embeddedFileKey(name);
    // The URI's path needs a leading slash, the key does not: "tex/a.png" stays the key but
    // becomes "/tex/a.png" here.
    const std::wstring path = key.rfind(L'/', 0) == 0 ? key : L"/" + key;
    const auto composite = vrdx::URIUtils::createCompositeURI(uri, L"fbx", vrdx::URIUtils::percentEncode(path), L"", L"");
    (void)builder->addEntry(key.c_str(), composite->wstring().c_str(), true);
  }
  return builder->createResolveMapAndReset();
}

} // namespace fbx
