//===- codecs/usd/USDValueWriters.h - Arrays, custom attributes and reports ===//
//
// The small routines through which the encoder turns the core's values into
// layer values: flat coordinate lists into point and texture-coordinate
// arrays, typed values into custom uniform attributes, and the reports of an
// instance into array attributes.
//
// Attribute names are made of UTF-8 elements (a namespace followed by one
// legal name). A layer of ours must never carry an invalid or doubled
// property: names get "_" before a leading digit, and names that two keys
// share are made unique per prim with "_" and a counter.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDVALUEWRITERS_H
#define VRD_CODECS_USD_USDVALUEWRITERS_H

#include "codecs/usd/USDConstants.h"
#include "codecs/usd/usdio/Stage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Reports;
}

namespace usd {

/// Appends one point (three floats) per three doubles of \p values to the
/// flat \p points; std::invalid_argument "input vector size must be
/// multiple of 3" otherwise, leaving \p points unchanged.
void appendPoints(std::vector<float>& points, const std::vector<double>& values);
/// The same for coordinate pairs ("... multiple of 2").
void appendUVs(std::vector<float>& uvs, const std::vector<double>& values);

/// "Failed to set value or connect source for '<what>'".
std::string setValueFailure(const std::string& what);
/// \p elements each preceded by "/" ("/Plenwick/Reports/area").
std::string slashJoined(const Namespace& elements);

/// Runs \p author; any std::exception from the layer becomes
/// std::invalid_argument setValueFailure(\p what). The refusal hook is
/// asked first.
void authored(const std::string& what, const std::function<void()>& author);

/// For tests: answers true for the \p what of a value the layer shall
/// refuse ("/Plenwick/Reports/area", "points"); empty for none.
void setValueRefusalForTests(std::function<bool(const std::string& what)> refuses);

/// Every character outside A-Z, a-z, 0-9 and "_" becomes "_", and "_" goes
/// before a leading digit; UTF-8. Empty for an empty key.
std::string legalAttributeName(const std::wstring& key);

/// Assigns each of \p keys its legal name, unique among the attributes of
/// \p prim under \p nameSpace and among each other: of keys that give one
/// name, the first by wchar_t order keeps it, the others get "_1", "_2", ….
/// An empty legal name stays empty. The result is parallel to \p keys.
std::vector<std::string> uniqueAttributeNames(const usdio::Prim& prim, const Namespace& nameSpace,
                                              const std::vector<std::wstring>& keys);

/// The elements \p nameSpace followed by \p name.
Namespace withName(const Namespace& nameSpace, const std::string& name);

/// Custom uniform attributes, created from the name elements and set at
/// the default time; a refused value throws setValueFailure of the
/// slash-joined elements.
void writeStringAttribute(const usdio::Prim& prim, const Namespace& elements, const wchar_t* value);
void writeDoubleAttribute(const usdio::Prim& prim, const Namespace& elements, double value);
void writeBoolAttribute(const usdio::Prim& prim, const Namespace& elements, bool value);
void writeIntAttribute(const usdio::Prim& prim, const Namespace& elements, int32_t value);
void writeIntArrayAttribute(const usdio::Prim& prim, const Namespace& elements, const int32_t* values, size_t count);
void writeDoubleArrayAttribute(const usdio::Prim& prim, const Namespace& elements, const double* values,
                               size_t count);
void writeBoolArrayAttribute(const usdio::Prim& prim, const Namespace& elements, const std::vector<bool>& values);
void writeStringArrayAttribute(const usdio::Prim& prim, const Namespace& elements,
                               const std::vector<std::string>& values);

/// UTF-8 of each element; a null or empty one gives "".
std::vector<std::string> toUTF8Strings(const wchar_t* const* values, size_t count);

/// The reports of an instance under Plenwick:Reports: one array attribute
/// per key text and kind, strings first, then floats, then bools, each kind
/// in the order its keys first appear. A refused value propagates; a key
/// without a legal name is skipped with the attribute warning.
void writeReports(const usdio::Prim& prim, const vrdx::Reports& reports);

/// "Caught exception while writing USD attribute <name>: <reason> (will be
/// ignored)" at warning level.
void warnAttributeIgnored(const std::string& name, const std::string& reason);

} // namespace usd

#endif // VRD_CODECS_USD_USDVALUEWRITERS_H
