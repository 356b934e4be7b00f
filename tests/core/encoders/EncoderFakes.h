//===- tests/core/encoders/EncoderFakes.h - Shapes and hosts for encoders -===//
#ifndef VRD_TESTS_CORE_ENCODERS_ENCODERFAKES_H
#define VRD_TESTS_CORE_ENCODERS_ENCODERFAKES_H

#include "core/encoders/CoreEncoderServices.h"
#include "support/RefusingAttributable.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/AssetError.h"
#include "vrdx/SRLError.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"

#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

/// A shape that holds only what the core encoders read: id, errors, print
/// text and reports. Everything else refuses.
class FakeShape : public RefusingAttributable<vrdx::Shape> {
public:
  explicit FakeShape(int32_t id) : mID(id) {}

  int32_t getID() const override { return mID; }
  // Like the getters below, this answers a reference to a member, so it is valid only while the
  // shape lives and shows entries added later.
  const std::vector<std::shared_ptr<vrdx::SRLError>>& getErrors() const override { return mErrors; }
  const std::wstring& getPrintOutput() const override { return mPrint; }
  const vrdx::BoolReportEntries& getBoolReports() const override { return mBools; }
  const vrdx::FloatReportEntries& getFloatReports() const override { return mFloats; }
  const vrdx::StringReportEntries& getStringReports() const override { return mStrings; }

  // The setters return the shape so that calls can be chained, as in error(1, 7, 12,
  // L"x").print(L"y"). The level is a plain integer, cast without a range check. Errors add up in
  // call order.
  FakeShape& error(int32_t level, int32_t methodId, int32_t pc, const std::wstring& message) {
    mErrors.push_back(std::make_shared<vrdx::SRLError>(
        vrdx::SRLError{static_cast<vrd::SRLErrorLevel>(level), methodId, pc, message}));
    return *this;
  }
  // Replaces the text, unlike error and report, which append.
  FakeShape& print(const std::wstring& text) {
    mPrint = text;
    return *this;
  }
  // The type of the value picks the overload. Pass strings as std::wstring: a bare wide literal
  // converts to bool more readily and would land here. An int is ambiguous between bool and double
  // and does not compile.
  FakeShape& report(const std::wstring& key, bool value) {
    mBools.emplace_back(text(key), value);
    return *this;
  }
  FakeShape& report(const std::wstring& key, double value) {
    mFloats.emplace_back(text(key), value);
    return *this;
  }
  // Key and value are each wrapped in a new shared string, so the caller's strings need not
  // outlive the call.
  FakeShape& report(const std::wstring& key, const std::wstring& value) {
    mStrings.emplace_back(text(key), text(value));
    return *this;
  }

  // The overrides from here on exist only to make the class concrete. Calling one throws, so a
  // test fails loudly if an encoder starts to read more of a shape.
  int32_t getParentID() const override { return unused<int32_t>(); }
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return unused<std::shared_ptr<vrdx::Geometry>>(); }
  std::shared_ptr<vrdx::Material> getMaterial() const override { return unused<std::shared_ptr<vrdx::Material>>(); }
  int64_t getShapeSymbol() const override { return unused<int64_t>(); }
  const std::vector<std::shared_ptr<vrdx::TrimPlane>>& getTrimPlanes() const override {
    return unused<const std::vector<std::shared_ptr<vrdx::TrimPlane>>&>();
  }

protected:
// Writes one throwing getter. The macros below fix its return type, and the key lists then supply
// the names. They are undefined again right after use so that they don't leak out of this header.
#define VRD_UNUSED_GETTER(type, id)                                                                                    \
  type id() const override {                                                                                           \
    return unused<type>();                                                                                             \
  }
#define VRD_UNUSED_BOOL(id) VRD_UNUSED_GETTER(bool, id)
// Pastes the prefix before passing the name on, so an id x yields the getter material_x.
#define VRD_UNUSED_MATERIAL_BOOL(id) VRD_UNUSED_BOOL(material_##id)
#define VRD_UNUSED_FLOAT(id) VRD_UNUSED_GETTER(double, id)
#define VRD_UNUSED_MATERIAL_FLOAT(id) VRD_UNUSED_FLOAT(material_##id)
#define VRD_UNUSED_STRING(id) VRD_UNUSED_GETTER(const std::wstring&, id)
#define VRD_UNUSED_MATERIAL_STRING(id) VRD_UNUSED_STRING(material_##id)
  // Each list is given two macros, one for plain keys and one for material keys, and expands to an
  // override per key. The getters therefore follow the lists without being written out here.
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_UNUSED_BOOL, VRD_UNUSED_MATERIAL_BOOL)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_UNUSED_FLOAT, VRD_UNUSED_MATERIAL_FLOAT)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_UNUSED_STRING, VRD_UNUSED_MATERIAL_STRING)
#undef VRD_UNUSED_MATERIAL_STRING
#undef VRD_UNUSED_STRING
#undef VRD_UNUSED_MATERIAL_FLOAT
#undef VRD_UNUSED_FLOAT
#undef VRD_UNUSED_MATERIAL_BOOL
#undef VRD_UNUSED_BOOL
#undef VRD_UNUSED_GETTER

private:
  // T must be named by the caller because nothing can deduce it. As the function only throws, T
  // may even be a reference type, with no object needed to bind it to.
  template <typename T> [[noreturn]] static T unused() {
    throw std::logic_error("not used by the core encoders");
  }
  static vrdx::ReportText text(const std::wstring& value) {
    return std::make_shared<const std::wstring>(value);
  }

  int32_t mID;
  std::vector<std::shared_ptr<vrdx::SRLError>> mErrors;
  std::wstring mPrint;
  // One list per value type: order is kept within a list, but not between, say, a bool and a float
  // report.
  vrdx::BoolReportEntries mBools;
  vrdx::FloatReportEntries mFloats;
  vrdx::StringReportEntries mStrings;
};

/// Hands out a fixed list of shapes.
class FakeShapeIterator final : public vrdx::SRLErrorIterator {
public:
  FakeShapeIterator(std::vector<std::shared_ptr<vrdx::Shape>> shapes,
                    std::vector<std::shared_ptr<vrdx::AssetError>> assetErrors)
      : mShapes(std::move(shapes)), mAssetErrors(std::move(assetErrors)) {}
  // Answers null at the end and on every later call, since mNext stops at the size: two shapes
  // give first, second, null, null. A null entry in the list would look like the end. There is no
  // rewind.
  std::shared_ptr<vrdx::Shape> getNext() override { return mNext < mShapes.size() ? mShapes[mNext++] : nullptr; }
  // Overwrites what the caller's vector held, and does not depend on how far the shapes have been
  // read.
  void getAssetErrors(std::vector<std::shared_ptr<vrdx::AssetError>>& errors) override { errors = mAssetErrors; }

private:
  std::vector<std::shared_ptr<vrdx::Shape>> mShapes;
  std::vector<std::shared_ptr<vrdx::AssetError>> mAssetErrors;
  size_t mNext = 0;
};

/// Rule attribute values of a fake initial shape: a store order, a rule
/// attribute table and the values present.
struct FakeAttributes final : vrdx::RuleAttributeValues {
  // Independent of the table and the value maps, so tests can list a name that has no type, or
  // give a name a type but no value.
  std::vector<std::wstring> names;
  std::map<std::wstring, vrdx::RuleAttributeType> table;
  std::map<std::wstring, bool> bools;
  std::map<std::wstring, double> floats;
  std::map<std::wstring, std::wstring> strings;
  std::map<std::wstring, vrdx::RuleAttributeArray<bool>> boolArrays;
  std::map<std::wstring, vrdx::RuleAttributeArray<double>> floatArrays;
  std::map<std::wstring, vrdx::RuleAttributeArray<std::wstring>> stringArrays;

  std::vector<std::wstring> copyAttributeNames() const override { return names; }
  vrdx::RuleAttributeType getType(const std::wstring& name) const override {
    auto it = table.find(name);
    // A name outside the table is no error; it is reported as NONE.
    return it == table.end() ? vrdx::RuleAttributeType::NONE : it->second;
  }
  bool findBool(const std::wstring& name, bool& value) const override { return find(bools, name, value); }
  bool findFloat(const std::wstring& name, double& value) const override { return find(floats, name, value); }
  bool findString(const std::wstring& name, std::wstring& value) const override { return find(strings, name, value); }
  bool findBoolArray(const std::wstring& name, vrdx::RuleAttributeArray<bool>& value) const override {
    return find(boolArrays, name, value);
  }
  bool findFloatArray(const std::wstring& name, vrdx::RuleAttributeArray<double>& value) const override {
    return find(floatArrays, name, value);
  }
  bool findStringArray(const std::wstring& name, vrdx::RuleAttributeArray<std::wstring>& value) const override {
    return find(stringArrays, name, value);
  }

private:
  // The lookup behind all six typed finders. When the name is missing it returns false and leaves
  // value untouched; otherwise it copies the stored value out.
  template <typename M, typename V> static bool find(const M& map, const std::wstring& name, V& value) {
    auto it = map.find(name);
    if (it == map.end())
      return false;
    value = it->second;
    return true;
  }
};

/// What the fake services hand out for one initial shape.
struct FakeInitialShapeData {
  // Ready made with id 1, which is the second number in journal lines such as "attrFloat 0 1
  // height=12.5". Entries should not share a shape, because the attribute lookup goes by its
  // address and takes the first match.
  std::shared_ptr<FakeShape> initialShape = std::make_shared<FakeShape>(1);
  std::vector<std::shared_ptr<vrdx::Shape>> errorShapes;
  std::vector<std::shared_ptr<vrdx::AssetError>> assetErrors;
  std::vector<std::shared_ptr<vrdx::Shape>> printShapes;
  std::vector<std::shared_ptr<vrdx::Shape>> reportShapes;
  FakeAttributes attributes;
  /// What collectOccluders does: answer a handle or throw.
  std::function<uint64_t(const std::wstring& name)> collect;
};

/// Services over fake data per initial-shape index; journals the occluder
/// collections.
class FakeServices final : public vrdx::CoreEncoderServices {
public:
  // Indexing with [] creates an entry with the defaults above, while asking the services for an
  // index that has no entry throws.
  std::map<size_t, FakeInitialShapeData> shapes;
  // Holds lines of index and name, such as "0 lot". Mutable because collectOccluders is const and
  // still has to record.
  mutable std::vector<std::wstring> collected;
  // The address of the set passed last, for comparison only; it is not owned and is null until the
  // first collection.
  mutable const vrd::OcclusionSet* lastSet = nullptr;

  std::shared_ptr<vrdx::ShapeIterator> createInitialShapeIterator(vrdx::GenerateContext&, size_t i) const override {
    return iterator({data(i).initialShape});
  }
  // The one iterator that is given asset errors; the others get an empty list.
  std::shared_ptr<vrdx::SRLErrorIterator> createSRLErrorIterator(vrdx::GenerateContext&, size_t i) const override {
    return iterator(data(i).errorShapes, data(i).assetErrors);
  }
  std::shared_ptr<vrdx::ShapeIterator> createSRLPrintIterator(vrdx::GenerateContext&, size_t i) const override {
    return iterator(data(i).printShapes);
  }
  std::shared_ptr<vrdx::ShapeIterator> createSRLReportIterator(vrdx::GenerateContext&, size_t i) const override {
    return iterator(data(i).reportShapes);
  }
  // Finds the entry by the shape's address, so it must be the very object handed out as initial
  // shape, not an equal one. The caller gets a copy of the attributes, which later changes to the
  // fake data do not reach.
  std::unique_ptr<vrdx::RuleAttributeValues> getRuleAttributeValues(const vrdx::Shape& shape) const override {
    for (const auto& entry : shapes) {
      if (entry.second.initialShape.get() == &shape)
        return std::make_unique<FakeAttributes>(entry.second.attributes);
    }
    throw std::logic_error("not an initial shape of the fake services");
  }
  uint64_t collectOccluders(vrdx::GenerateContext&, size_t i, vrd::OcclusionSet& set,
                            const std::wstring& name) const override {
    // Recorded before the data is looked up, so a collection that throws still leaves its trace.
    lastSet = &set;
    collected.push_back(std::to_wstring(i) + L" " + name);
    return data(i).collect ? data(i).collect(name) : 0;
  }

private:
  const FakeInitialShapeData& data(size_t i) const {
    auto it = shapes.find(i);
    if (it == shapes.end())
      throw std::logic_error("no fake data for this initial shape");
    return it->second;
  }
  // Takes the lists by value, so each iterator starts at the beginning with its own position,
  // while the shapes themselves are shared with the fake data.
  static std::shared_ptr<FakeShapeIterator> iterator(std::vector<std::shared_ptr<vrdx::Shape>> list,
                                                     std::vector<std::shared_ptr<vrdx::AssetError>> assets = {}) {
    return std::make_shared<FakeShapeIterator>(std::move(list), std::move(assets));
  }
};

/// Puts services in place of the real ones for the scope.
class ScopedServices {
public:
  explicit ScopedServices(std::shared_ptr<const vrdx::CoreEncoderServices> services) {
    vrdx::CoreEncoderServices::replace(std::move(services));
  }
  // Puts null in place; this class does not remember what was set before it, so scopes are not
  // meant to be nested.
  ~ScopedServices() { vrdx::CoreEncoderServices::replace(nullptr); }
  // A copy would run the destructor twice and remove the services while the other object's scope
  // still relies on them.
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;
};

/// Callbacks (of the kind \p Base) that journal every record as one line of
/// text; the callback whose line starts with failOn (when not empty) answers
/// failStatus.
template <typename Base> class JournalCallbacksOf : public Base {
public:
  using Continuation = vrd::Callbacks::Continuation;
  std::vector<std::wstring> journal;
  // Matched as a prefix: L"attrString" also hits attrStringArray lines, whereas L"attrString "
  // with a blank does not. A longer prefix can single out one index, shape or key.
  std::wstring failOn;
  vrd::Status failStatus = vrd::STATUS_FILE_WRITE_FAILED;

  vrd::Status generateError(size_t i, vrd::Status status, const wchar_t* message) override {
    return add(L"generateError " + std::to_wstring(i) + L" " + std::to_wstring(status) + L" " + message);
  }
  // The brackets keep an empty URI visible as "[]" between key and message.
  vrd::Status assetError(size_t i, int32_t level, const wchar_t* key, const wchar_t* uri,
                         const wchar_t* message) override {
    return add(L"assetError " + std::to_wstring(i) + L" " + std::to_wstring(level) + L" " + key + L" [" + uri + L"] " +
               message);
  }
  // The numbers are index, shape, level, method and pc, in that order: "srlError 0 5 1 7 12 text".
  vrd::Status srlError(size_t i, int32_t shape, vrd::SRLErrorLevel level, int32_t methodId, int32_t pc,
                       const wchar_t* message) override {
    return add(L"srlError " + std::to_wstring(i) + L" " + std::to_wstring(shape) + L" " + std::to_wstring(level) +
               L" " + std::to_wstring(methodId) + L" " + std::to_wstring(pc) + L" " + message);
  }
  vrd::Status srlPrint(size_t i, int32_t shape, const wchar_t* text) override {
    return add(L"srlPrint " + std::to_wstring(i) + L" " + std::to_wstring(shape) + L" " + text);
  }
  vrd::Status srlReportBool(size_t i, int32_t shape, const wchar_t* key, bool value) override {
    return add(L"srlReportBool " + head(i, shape, key) + (value ? L"true" : L"false"));
  }
  vrd::Status srlReportFloat(size_t i, int32_t shape, const wchar_t* key, double value) override {
    return add(L"srlReportFloat " + head(i, shape, key) + number(value));
  }
  vrd::Status srlReportString(size_t i, int32_t shape, const wchar_t* key, const wchar_t* value) override {
    return add(L"srlReportString " + head(i, shape, key) + value);
  }
  vrd::Status attrBool(size_t i, int32_t shape, const wchar_t* key, bool value) override {
    return add(L"attrBool " + head(i, shape, key) + (value ? L"true" : L"false"));
  }
  vrd::Status attrFloat(size_t i, int32_t shape, const wchar_t* key, double value) override {
    return add(L"attrFloat " + head(i, shape, key) + number(value));
  }
  vrd::Status attrString(size_t i, int32_t shape, const wchar_t* key, const wchar_t* value) override {
    return add(L"attrString " + head(i, shape, key) + value);
  }
  // Elements are written as digits without separators, so true, false, true in one row becomes
  // "101 (3/1)".
  vrd::Status attrBoolArray(size_t i, int32_t shape, const wchar_t* key, const bool* values, size_t count,
                            size_t rows) override {
    std::wstring text;
    for (size_t k = 0; k < count; ++k)
      text += values[k] ? L"1" : L"0";
    return add(L"attrBoolArray " + head(i, shape, key) + text + arrayShape(count, rows));
  }
  vrd::Status attrFloatArray(size_t i, int32_t shape, const wchar_t* key, const double* values, size_t count,
                             size_t rows) override {
    std::wstring text;
    // The comma goes before every element but the first, so no elements give empty text. The count
    // is the total over all rows: four values in two rows end in "(4/2)".
    for (size_t k = 0; k < count; ++k)
      text += (k > 0 ? L"," : L"") + number(values[k]);
    return add(L"attrFloatArray " + head(i, shape, key) + text + arrayShape(count, rows));
  }
  vrd::Status attrStringArray(size_t i, int32_t shape, const wchar_t* key, const wchar_t* const* values, size_t count,
                              size_t rows) override {
    std::wstring text;
    // The std::wstring is needed because two raw character pointers cannot be added.
    for (size_t k = 0; k < count; ++k)
      text += (k > 0 ? L"," : L"") + std::wstring(values[k]);
    return add(L"attrStringArray " + head(i, shape, key) + text + arrayShape(count, rows));
  }
  // Leaves no journal line, so progress calls do not disturb expectations on the records.
  Continuation progress(float) override { return vrd::Callbacks::CONTINUE; }

protected:
  // Records first and then picks the status, so the failing call is in the journal too. The check
  // for an empty failOn is needed because an empty prefix would match every line.
  vrd::Status add(const std::wstring& line) {
    journal.push_back(line);
    return !failOn.empty() && line.compare(0, failOn.size(), failOn) == 0 ? failStatus : vrd::STATUS_OK;
  }

private:
  static std::wstring head(size_t i, int32_t shape, const wchar_t* key) {
    return std::to_wstring(i) + L" " + std::to_wstring(shape) + L" " + key + L"=";
  }
  // The classic locale keeps the decimal point whatever the global locale is. Stream defaults
  // apply, with six significant digits: 12.5 gives "12.5", 1.0 gives "1" and 1234567.0 gives
  // "1.23457e+06".
  static std::wstring number(double value) {
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
  }
  static std::wstring arrayShape(size_t count, size_t rows) {
    return L" (" + std::to_wstring(count) + L"/" + std::to_wstring(rows) + L")";
  }
};

using JournalCallbacks = JournalCallbacksOf<vrd::Callbacks>;

/// Simple output callbacks that also journal the opening and closing of the
/// rule text outputs; opening answers openStatus.
class JournalSimpleCallbacks final : public JournalCallbacksOf<vrd::SimpleOutputCallbacks> {
public:
  vrd::Status openStatus = vrd::STATUS_OK;

  bool canSeek() override { return false; }
  // The general stream functions are inert: they answer fixed values, leave the status pointers
  // alone and write nothing to the journal.
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode, vrd::Status*) override {
    return 0;
  }
  vrd::Status write(uint64_t, const uint8_t*, size_t) override { return vrd::STATUS_OK; }
  vrd::Status write(uint64_t, const wchar_t*) override { return vrd::STATUS_OK; }
  vrd::Status seek(uint64_t, int64_t, SeekOrigin) override { return vrd::STATUS_OK; }
  int64_t tell(uint64_t, vrd::Status*) override { return 0; }
  vrd::Status close(uint64_t, const size_t*, size_t) override { return vrd::STATUS_OK; }
  vrd::Status openSRLErrorOutput(const wchar_t* name) override { return opened(L"openSRLErrorOutput ", name); }
  vrd::Status openSRLPrintOutput(const wchar_t* name) override { return opened(L"openSRLPrintOutput ", name); }
  vrd::Status openSRLReportOutput(const wchar_t* name) override { return opened(L"openSRLReportOutput ", name); }
  vrd::Status closeSRLErrorOutput() override { return closed(L"closeSRLErrorOutput"); }
  vrd::Status closeSRLPrintOutput() override { return closed(L"closeSRLPrintOutput"); }
  vrd::Status closeSRLReportOutput() override { return closed(L"closeSRLReportOutput"); }

private:
  // The result of add is dropped on purpose: failOn has no effect on opening, and only openStatus
  // decides the answer. The attempt is journaled even when it fails.
  vrd::Status opened(const std::wstring& what, const wchar_t* name) {
    (void)add(what + name);
    return openStatus;
  }
  // Closing does go through failOn, so L"closeSRLPrintOutput" makes just that close answer
  // failStatus.
  vrd::Status closed(const std::wstring& what) { return add(what); }
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_ENCODERS_ENCODERFAKES_H
