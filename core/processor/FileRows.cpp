//===- core/processor/FileRows.cpp - Builtin rows of files and tables -----===//
//
// fileExists, the key searches and the readers of text files and tables.
// Names are resolved in the project of the asking rule; loading, caching and
// the replacement values of missing files are the asset access's, and what
// it loaded is handed to the rule without copying.
//
//===----------------------------------------------------------------------===//
#include "core/processor/KernelRows.h"

#include "core/assets/BuiltinAssets.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/resolvemap/ResolveMapImpl.h"
#include "core/values/Array.h"
#include "core/values/Constants.h"

#include "util/StringConversion.h"
#include "vrdx/CTString.h"
#include "vrdx/Table.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <exception>
#include <stdexcept>

namespace {

const std::wstring& projectOf(const Processor& p, std::shared_ptr<const std::wstring>& holder) {
  static const std::wstring kMainProject;
  holder = p.getImportPrefix();
  return holder ? *holder : kMainProject;
}

bool fileExists(Processor& p, const std::wstring& name) {
  std::shared_ptr<const std::wstring> holder;
  const std::wstring& project = projectOf(p, holder);
  std::wstring key;
  const std::shared_ptr<vrdx::URI> uri =
      AssetAccess::resolveKeyInProject(p.mDerivationContext->mResolveMap, name, project, key);
  if (uri != nullptr && uri->isValid())
    return true;
  static const std::wstring kBuiltinScheme = L"builtin:";
  if (name.compare(0, kBuiltinScheme.size(), kBuiltinScheme) != 0)
    return false;
  const std::shared_ptr<vrdx::URI> builtin = vrdx::URIUtils::createBuiltinURI(name.substr(kBuiltinScheme.size()));
  if (vrdx::BuiltinAssets::findBuiltinTexture(builtin) != nullptr)
    return true;
  // A geometry name with an unreadable or oversized count names nothing;
  // the question whether it exists must not end the rule.
  try {
    return vrdx::BuiltinAssets::isBuiltinGeometry(builtin);
  } catch (const std::exception&) {
    return false;
  }
}

/// The key search of the context's resolve map; a context without one (or
/// with a map of another kind) searches nothing.
bool searchKeys(Processor& p, const std::wstring& query, vrdx::KeySearchResult& result) {
  const auto* map = dynamic_cast<const vrdx::ResolveMapImpl*>(p.mDerivationContext->mResolveMap);
  if (map == nullptr)
    return false;
  std::shared_ptr<const std::wstring> holder;
  result = map->searchKeys(projectOf(p, holder), query);
  return true;
}

GC::StringPtr fileSearch(Processor& p, const std::wstring& query) {
  try {
    vrdx::KeySearchResult result;
    if (!searchKeys(p, query, result) || result.mJoined == nullptr || result.mJoined->empty())
      return GC::emptyString();
    // The search cache keeps the text and never changes it; rule strings are
    // never changed either.
    return std::const_pointer_cast<std::wstring>(result.mJoined);
  } catch (const std::exception& e) {
    p.reportError(L"failed, returning ''. Exception caught: '" + util::toUTF16FromOSNarrow(e.what()) + L"'");
  } catch (...) {
    p.reportError(L"failed, returning ''.");
  }
  return GC::emptyString();
}

GC::StringArrayPtr filesSearch(Processor& p, const std::wstring& query) {
  try {
    auto keys = std::make_shared<std::vector<GC::StringPtr>>();
    vrdx::KeySearchResult result;
    if (searchKeys(p, query, result) && result.mKeys != nullptr) {
      keys->reserve(result.mKeys->size());
      for (const std::shared_ptr<const std::wstring>& key : *result.mKeys)
        keys->push_back(std::const_pointer_cast<std::wstring>(key));
    }
    return GC::makeArray(std::move(keys), 1);
  } catch (const std::exception& e) {
    // "emtpy" as the system has always written it: hosts match the text.
    p.reportError(L"failed, returning emtpy array. Exception caught: '" + util::toUTF16FromOSNarrow(e.what()) + L"'");
  } catch (...) {
    p.reportError(L"failed, returning empty array.");
  }
  return GC::emptyStringArray();
}

GC::StringPtr readTextFile(Processor& p, const std::wstring& name) {
  DerivationContext& context = *p.mDerivationContext;
  DataBackendAssets backend(context.mCache, context.mResolveMap);
  const std::shared_ptr<vrdx::CTString> text = AssetAccess::loadTextFile(context.mAssetCaches, backend, p, name);
  // The loaded content's own string: cached content never changes.
  return std::const_pointer_cast<std::wstring>(text->getString());
}

std::shared_ptr<vrdx::Table> loadTable(Processor& p, const std::wstring& name) {
  DerivationContext& context = *p.mDerivationContext;
  DataBackendAssets backend(context.mCache, context.mResolveMap);
  return AssetAccess::loadTable(context.mAssetCaches, backend, p, name);
}

GC::StringArrayPtr readStringTable(Processor& p, const std::wstring& name) {
  const std::shared_ptr<vrdx::Table> table = loadTable(p, name);
  const vrdx::Table::StringCellsPtr cells = table->getStringCells();
  // The table's cells are immutable strings and the rule's are mutable ones,
  // so the cell vector is rebuilt over the same strings (no text is copied).
  auto elements = std::make_shared<std::vector<GC::StringPtr>>();
  elements->reserve(cells->size());
  for (const vrdx::Table::CellPtr& cell : *cells)
    elements->push_back(std::const_pointer_cast<std::wstring>(cell));
  return GC::makeArray(std::move(elements), table->getNumRows());
}

GC::FloatArrayPtr readFloatTable(Processor& p, const std::wstring& name) {
  const std::shared_ptr<vrdx::Table> table = loadTable(p, name);
  // Made once under the table's lock and shared; rule arrays never change
  // their elements.
  auto cells = std::const_pointer_cast<std::vector<double>>(table->getFloatCells());
  return GC::makeArray(std::move(cells), table->getNumRows());
}

const std::wstring& name(const BuiltinArguments& a) {
  return *a.as<std::wstring>(0);
}

const KernelRow kFileRows[] = {
    VRD_ROW("fileExists", "string", r.mInt = fileExists(p, name(a)) ? 1 : 0),
    VRD_ROW("fileSearch", "string", r.mObject = fileSearch(p, name(a))),
    VRD_ROW("filesSearch", "string", r.mObject = filesSearch(p, name(a))),
    VRD_ROW("readTextFile", "string", r.mObject = readTextFile(p, name(a))),
    VRD_ROW("readStringTable", "string", r.mObject = readStringTable(p, name(a))),
    VRD_ROW("readFloatTable", "string", r.mObject = readFloatTable(p, name(a))),
};

} // namespace

void installFileRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  installRowTable(rows, kFileRows);
}
