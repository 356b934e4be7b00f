//===- core/resolvemap/KeySearch.cpp - Searching keys of resolve maps -----===//
#include "core/resolvemap/KeySearch.h"

#include "core/resolvemap/ResolveMapImpl.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFwd.h"
#include "vrdx/URI.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/regex.hpp>

#include <atomic>
#include <locale>

namespace vrdx {

static std::atomic<size_t> gRegexCompilations{0};

size_t keySearchRegexCompilations() {
  return gRegexCompilations.load();
}

static bool isQueryBlank(wchar_t c) {
  return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

std::vector<KeySearchTerm> tokenizeKeySearchQuery(const std::wstring& query) {
  std::vector<KeySearchTerm> terms;
  std::wstring value;
  std::wstring field;
  bool inDouble = false;
  bool inSingle = false;
  auto emit = [&] {
    terms.push_back({field, value});
    field.clear();
    value.clear();
  };
  for (wchar_t c : query) {
    if (isQueryBlank(c)) {
      if (inDouble || inSingle)
        value += c;
      else
        emit();
    } else if (c == L'"') {
      if (inDouble)
        emit();
      inDouble = !inDouble;
    } else if (c == L'\'') {
      if (inSingle)
        emit();
      inSingle = !inSingle;
    } else if (c == L'=') {
      field = value;
      value.clear();
    } else {
      value += c;
    }
  }
  if (!value.empty())
    emit();
  return terms;
}

std::wstring quoteRegex(const std::wstring& text) {
  static const std::wstring special = L"\\^$.|?*+()[]{}";
  std::wstring quoted;
  quoted.reserve(text.size() * 2);
  for (wchar_t c : text) {
    if (special.find(c) != std::wstring::npos)
      quoted += L'\\';
    quoted += c;
  }
  return quoted;
}

void makeKeySearchRegex(const std::wstring& project, std::vector<std::wstring>& expressions, const std::wstring& field,
                        const std::wstring& value) {
  std::wstring r;
  if (!value.empty() && value[0] == L'$') {
    r = value.substr(1);
  } else {
    r = value;
    boost::algorithm::replace_all(r, L".", L"[.]");
    boost::algorithm::replace_all(r, L"*", L".*");
    boost::algorithm::replace_all(r, L"?", L".");
  }
  if (field == L"Path") {
    expressions.push_back(r);
  } else if (field == L"Name") {
    expressions.push_back(L".*/(" + r + L")|(" + r + L")");
  } else if (field == L"Ext") {
    expressions.push_back(L".*[.]" + r);
  } else if (field == L"Project") {
    expressions.push_back(L"/" + r + L"/.*");
  } else if (!project.empty()) {
    const std::wstring p = quoteRegex(project);
    expressions.push_back(L"(/" + p + L"/assets/" + r + L")|(/" + p + L"/" + r + L")|(" + r + L")");
  } else {
    expressions.push_back(L"(assets/" + r + L")|([^/]" + r + L")|(" + r + L")");
  }
}

static bool endsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

static bool isAbsoluteKey(const std::wstring& key) {
  return !key.empty() && key[0] == L'/';
}

void insertSearchResult(KeySearchResultSet& result, const std::wstring& key) {
  if (isAbsoluteKey(key)) {
    for (auto it = result.begin(); it != result.end(); ++it) {
      if (!isAbsoluteKey(*it) && endsWith(key, *it)) {
        result.erase(it);
        break;
      }
    }
    result.insert(key);
    return;
  }
  for (const std::wstring& element : result) {
    if (isAbsoluteKey(element) && endsWith(element, key))
      return;
  }
  result.insert(key);
}

static boost::wregex compileKeySearchRegex(const std::wstring& expression) {
  boost::wregex regex;
  // Classic locale: matching must not change with the host's locale.
  regex.imbue(std::locale::classic());
  regex.assign(expression, boost::regex_constants::perl);
  ++gRegexCompilations;
  return regex;
}

void ResolveMapImpl::searchKeysInto(const std::wstring& project, const std::wstring& query,
                                    KeySearchResultSet& result) const {
  if (mDownstream != nullptr)
    mDownstream->searchKeysInto(project, query, result);

  std::vector<std::wstring> expressions;
  for (const KeySearchTerm& term : tokenizeKeySearchQuery(query))
    makeKeySearchRegex(project, expressions, term.mField, term.mValue);
  std::vector<boost::wregex> regexes;
  regexes.reserve(expressions.size());
  try {
    for (const std::wstring& expression : expressions)
      regexes.push_back(compileKeySearchRegex(expression));
  } catch (const boost::regex_error&) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("The regexp %ls is invalid!") % query;
    throw;
  }

  for (const auto& entry : mEntries) {
    const std::wstring& key = entry.first.get();
    bool matches = true;
    for (const boost::wregex& regex : regexes) {
      if (!boost::regex_match(key, regex)) {
        matches = false;
        break;
      }
    }
    if (matches)
      insertSearchResult(result, key);
  }
}

void ResolveMapImpl::replaceRelativeKeysByURI(KeySearchResultSet& result) const {
  bool anyRelative = false;
  for (const std::wstring& element : result)
    anyRelative = anyRelative || (!element.empty() && !isAbsoluteKey(element));
  if (!anyRelative)
    return;

  KeySearchResultSet replaced;
  std::vector<std::wstring> sharing;
  for (const std::wstring& element : result) {
    if (element.empty() || isAbsoluteKey(element)) {
      replaced.insert(element);
      continue;
    }
    // A relative key whose URI has exactly one other, absolute key that ends
    // with it is reported by that absolute key.
    sharing.clear();
    collectKeysForURI(lookupKey(element), sharing);
    const std::wstring* chosen = &element;
    if (sharing.size() == 2 && !sharing[0].empty() && !sharing[1].empty() &&
        isAbsoluteKey(sharing[0]) != isAbsoluteKey(sharing[1])) {
      const std::wstring& absolute = isAbsoluteKey(sharing[0]) ? sharing[0] : sharing[1];
      const std::wstring& relative = isAbsoluteKey(sharing[0]) ? sharing[1] : sharing[0];
      if (endsWith(absolute, relative))
        chosen = &absolute;
    }
    replaced.insert(*chosen);
  }
  result.swap(replaced);
}

KeySearchResult ResolveMapImpl::searchKeys(const std::wstring& project, const std::wstring& query) const {
  std::lock_guard<std::mutex> lock(mSearchMutex);
  SearchKey key(project, query);
  auto cached = mSearchIndex.find(key);
  if (cached != mSearchIndex.end()) {
    mSearchOrder.splice(mSearchOrder.begin(), mSearchOrder, cached->second);
    return cached->second->mResult;
  }

  KeySearchResultSet found;
  searchKeysInto(project, query, found);
  replaceRelativeKeysByURI(found);

  auto joined = std::make_shared<std::wstring>();
  auto keys = std::make_shared<std::vector<std::shared_ptr<const std::wstring>>>();
  keys->reserve(found.size());
  for (const std::wstring& element : found) {
    joined->append(element).push_back(L';');
    keys->push_back(std::make_shared<const std::wstring>(element));
  }
  KeySearchResult result{std::move(joined), std::move(keys)};

  if (mSearchOrder.size() >= kSearchCacheCapacity) {
    mSearchIndex.erase(mSearchOrder.back().mKey);
    mSearchOrder.pop_back();
  }
  mSearchOrder.push_front(CachedSearch{key, result});
  mSearchIndex.emplace(std::move(key), mSearchOrder.begin());
  return result;
}

std::shared_ptr<const std::wstring> ResolveMapImpl::searchKeysJoined(const std::wstring& project,
                                                                     const std::wstring& query) const {
  return searchKeys(project, query).mJoined;
}

std::wstring ResolveMapImpl::searchKey(const std::wstring& project, const std::wstring& query) const {
  return *searchKeysJoined(project, query);
}

wchar_t* ResolveMapImpl::searchKey(const wchar_t* project, const wchar_t* query, wchar_t* result, size_t* resultSize,
                                   vrd::Status* stat) const {
  try {
    const std::shared_ptr<const std::wstring> joined = searchKeysJoined(project, query);
    // A cut text is no failure here.
    vrd::copyToStringBuffer(*joined, result, resultSize, nullptr);
    if (stat != nullptr)
      *stat = vrd::STATUS_OK;
    return result;
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::searchKey", stat);
    if (*resultSize > 0)
      result[0] = L'\0';
    *resultSize = 1;
    return nullptr;
  }
}

} // namespace vrdx
