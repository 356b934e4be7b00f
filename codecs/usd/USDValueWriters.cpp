//===- codecs/usd/USDValueWriters.cpp - Arrays, custom attributes and reports ===//
#include "codecs/usd/USDValueWriters.h"

#include "codecs/usd/USDPluginHelpers.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Reports.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <utility>

namespace usd {

namespace {

using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

// The one hook shared by authored and setValueRefusalForTests, created on first use. It holds for
// the whole process and is read without a lock, so it must not be changed while another thread is
// writing.
std::function<bool(const std::string&)>& refusalHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

void appendTuples(std::vector<float>& out, const std::vector<double>& values, size_t arity, const char* arityText) {
  // Checked before anything is appended, so a throw leaves out unchanged. With arity 3, 6 values
  // add two points, while 7 are refused.
  if (values.size() % arity != 0)
    throw std::invalid_argument(std::string("input vector size must be multiple of ") + arityText);
  // Callers that reserved room for several meshes skip this; others get a single allocation for
  // the whole input.
  if (out.capacity() < out.size() + values.size())
    out.reserve(out.size() + values.size());
  for (const double v : values)
    out.push_back(static_cast<float>(v));
}

// Compares code points rather than asking the locale, so digits of other scripts do not count and
// the resulting names are the same on every system.
bool isAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool isLegalCharacter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || isAsciiDigit(c) || c == L'_';
}

// All typed writers below end here. The elements {"a", "b"} name the attribute "a:b", while a
// failure is reported for "/a/b". Errors surface as the std::invalid_argument that authored
// throws.
void writeValue(const usdio::Prim& prim, const Namespace& elements, const std::string& typeName,
                usdio::Value value) {
  const std::string what = slashJoined(elements);
  authored(what, [&] {
    usdio::AttributeSpec& attribute =
        prim.createAttribute(joinNamespace(elements, ":"), typeName, true, usdio::Variability::Uniform);
    usdio::setDefault(attribute, std::move(value));
  });
}

// One report key and kind: its values in report order.
template <typename T> struct Group {
  std::wstring key;
  std::vector<T> values;
};

// Groups \p entries by key text, in the order the keys first appear.
template <typename T, typename Entries, typename Convert>
std::vector<Group<T>> groupByText(const Entries& entries, Convert convert) {
  std::vector<Group<T>> groups;
  std::map<std::wstring, size_t> positions;
  for (const auto& entry : entries) {
    const std::wstring key = entry.first ? *entry.first : std::wstring();
    // The candidate position is the index the group would get if it were new. For a known key
    // emplace keeps the old position and reports false, so the keys b, a, b give group b with the
    // first and third values, then group a with the second.
    const auto found = positions.emplace(key, groups.size());
    if (found.second)
      groups.push_back(Group<T>{key, {}});
    groups[found.first->second].values.push_back(convert(entry.second));
  }
  return groups;
}

} // namespace

void appendPoints(std::vector<float>& points, const std::vector<double>& values) {
  appendTuples(points, values, 3, "3");
}

void appendUVs(std::vector<float>& uvs, const std::vector<double>& values) { appendTuples(uvs, values, 2, "2"); }

std::string setValueFailure(const std::string& what) {
  return "Failed to set value or connect source for '" + what + "'";
}

std::string slashJoined(const Namespace& elements) {
  std::string text;
  for (const std::string& element : elements)
    text += "/" + element;
  return text;
}

// Turns every std::exception from author into one std::invalid_argument that names the value; the
// original reason is dropped. A refusal by the hook throws the same message without running author
// at all. Exceptions of other types pass through unchanged.
void authored(const std::string& what, const std::function<void()>& author) {
  const std::function<bool(const std::string&)>& refuses = refusalHook();
  if (refuses && refuses(what))
    throw std::invalid_argument(setValueFailure(what));
  try {
    author();
  } catch (const std::exception&) {
    throw std::invalid_argument(setValueFailure(what));
  }
}

// An empty function switches refusals off again.
void setValueRefusalForTests(std::function<bool(const std::string& what)> refuses) {
  refusalHook() = std::move(refuses);
}

// Replaces each illegal character by one underscore and puts one before a leading digit: "2nd key"
// becomes "_2nd_key". Different keys can end up equal ("a b" and "a-b" both give "a_b"), which
// uniqueAttributeNames resolves. An empty key stays empty.
std::string legalAttributeName(const std::wstring& key) {
  std::wstring legal;
  legal.reserve(key.size() + 1);
  if (!key.empty() && isAsciiDigit(key[0]))
    legal.push_back(L'_');
  for (const wchar_t c : key)
    legal.push_back(isLegalCharacter(c) ? c : L'_');
  return toNarrow(legal);
}

// Returns one name per key, at the key's own position. An empty name marks a key that cannot be
// written, and the caller has to skip it.
std::vector<std::string> uniqueAttributeNames(const usdio::Prim& prim, const Namespace& nameSpace,
                                              const std::vector<std::wstring>& keys) {
  std::vector<std::string> names(keys.size());
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Suffixes are handed out in key order, so for different keys they do not depend on the input
  // order. For {"a-b", "a b"} the space sorts first: "a b" gets "a_b", "a-b" gets "a_b_1", and the
  // result is {"a_b_1", "a_b"}. Equal keys keep their input order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::set<std::string> taken;
  const auto isTaken = [&](const std::string& name) {
    // A name is also taken when the prim already has that property in the namespace, so earlier
    // attributes are not overwritten.
    return taken.count(name) != 0 || prim.spec().findProperty(joinNamespace(withName(nameSpace, name), ":")) != nullptr;
  };
  for (const size_t k : order) {
    const std::string legal = legalAttributeName(keys[k]);
    if (legal.empty())
      continue;
    std::string name = legal;
    // The counter is always added to the legal name, not to the last attempt: "a_b_1", then
    // "a_b_2".
    for (uint64_t counter = 1; isTaken(name); ++counter)
      name = legal + "_" + std::to_string(counter);
    taken.insert(name);
    names[k] = name;
  }
  return names;
}

Namespace withName(const Namespace& nameSpace, const std::string& name) {
  Namespace elements = nameSpace;
  elements.push_back(name);
  return elements;
}

void writeStringAttribute(const usdio::Prim& prim, const Namespace& elements, const wchar_t* value) {
  writeValue(prim, elements, "string", usdio::Value::fromString(value != nullptr ? toNarrow(value) : std::string()));
}

void writeDoubleAttribute(const usdio::Prim& prim, const Namespace& elements, double value) {
  writeValue(prim, elements, "double", usdio::Value::fromDouble(value));
}

void writeBoolAttribute(const usdio::Prim& prim, const Namespace& elements, bool value) {
  writeValue(prim, elements, "bool", usdio::Value::fromBool(value));
}

void writeIntAttribute(const usdio::Prim& prim, const Namespace& elements, int32_t value) {
  writeValue(prim, elements, "int", usdio::Value::fromInt(value));
}

void writeIntArrayAttribute(const usdio::Prim& prim, const Namespace& elements, const int32_t* values, size_t count) {
  writeValue(prim, elements, "int[]", usdio::Value::make("int[]", std::vector<int64_t>(values, values + count)));
}

void writeDoubleArrayAttribute(const usdio::Prim& prim, const Namespace& elements, const double* values,
                               size_t count) {
  writeValue(prim, elements, "double[]",
             usdio::Value::make("double[]", std::vector<double>(values, values + count)));
}

void writeBoolArrayAttribute(const usdio::Prim& prim, const Namespace& elements, const std::vector<bool>& values) {
  writeValue(prim, elements, "bool[]",
             usdio::Value::make("bool[]", std::vector<int64_t>(values.begin(), values.end())));
}

void writeStringArrayAttribute(const usdio::Prim& prim, const Namespace& elements,
                               const std::vector<std::string>& values) {
  writeValue(prim, elements, "string[]", usdio::Value::make("string[]", values));
}

std::vector<std::string> toUTF8Strings(const wchar_t* const* values, size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  // A null array still yields count empty strings, so the length matches what the caller
  // announced.
  for (size_t i = 0; i < count; ++i)
    out.push_back(values != nullptr && values[i] != nullptr ? toNarrow(values[i]) : std::string());
  return out;
}

// Gathers the values by key within each kind, then names all three kinds together. A key "Area"
// used for both a string and a float gives "Area" and "Area_1" if the prim has neither yet. A
// failed write throws out of here, and the remaining groups are not written.
void writeReports(const usdio::Prim& prim, const vrdx::Reports& reports) {
  const auto strings = groupByText<std::string>(
      reports.mStrings, [](const vrdx::ReportText& v) { return v ? toNarrow(*v) : std::string(); });
  const auto floats = groupByText<double>(reports.mFloats, [](double v) { return v; });
  const auto bools = groupByText<bool>(reports.mBools, [](bool v) { return v; });
  std::vector<std::wstring> keys;
  for (const auto& g : strings)
    keys.push_back(g.key);
  for (const auto& g : floats)
    keys.push_back(g.key);
  for (const auto& g : bools)
    keys.push_back(g.key);
  const std::vector<std::string> names = uniqueAttributeNames(prim, reportsNamespace(), keys);
  // Runs on across the three calls of each below, which must therefore go through strings, floats
  // and bools in the order in which the keys were collected.
  size_t k = 0;
  const auto each = [&](const auto& groups, const auto& write) {
    for (const auto& group : groups) {
      // Advances even when the group is skipped; otherwise every later group would take its
      // neighbour's name.
      const std::string& name = names[k++];
      if (name.empty()) {
        warnAttributeIgnored(name, "the attribute name is empty");
        continue;
      }
      write(withName(reportsNamespace(), name), group.values);
    }
  };
  each(strings, [&](const Namespace& e, const std::vector<std::string>& v) { writeStringArrayAttribute(prim, e, v); });
  each(floats, [&](const Namespace& e, const std::vector<double>& v) {
    writeDoubleArrayAttribute(prim, e, v.data(), v.size());
  });
  each(bools, [&](const Namespace& e, const std::vector<bool>& v) { writeBoolArrayAttribute(prim, e, v); });
}

// Only logs; leaving the attribute out is up to the caller.
void warnAttributeIgnored(const std::string& name, const std::string& reason) {
  WarningLog("Caught exception while writing USD attribute %s: %s (will be ignored)") % name % reason;
}

} // namespace usd
