//===- core/rules/RuleFileInfoImpl.cpp - Description of a rule file -------===//
#include "core/rules/RuleFileInfoImpl.h"

#include "core/attributestore/AttribNameUtils.h"
#include "core/rules/ClassFileInput.h"
#include "core/rules/ClassInfo.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/xml/XMLWriter.h"

#include "util/StringConversion.h"

#include <algorithm>
#include <charconv>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace vrd {
// Key functions: one vtable and type_info for the host interfaces, in the core.
AnnotationArgument::~AnnotationArgument() = default;
Annotation::~Annotation() = default;
RuleFileInfo::~RuleFileInfo() = default;
RuleFileInfo::Parameter::~Parameter() = default;
RuleFileInfo::Entry::~Entry() = default;
} // namespace vrd

// Written as a class file stores an annotation's type: a leading L, slashes between the parts and
// a closing semicolon. isSRLAnnotation compares the whole string, so a dotted class name would
// match nothing.
static const char* const kSRLAnnotationsType = "Lcom/ostrell/gc/SRLAnnotations;";
// The two markers decide which list a method goes to. markersOf compares them with the whole value
// of a "name" pair, so a longer name that merely contains one does not count.
static const wchar_t* const kAttributeMarker = L"_$ATTR";
static const wchar_t* const kRuleMarker = L"_$RULE";
// Moves a start rule behind the ordinary orders of its group, since compareEntries sorts upwards:
// with two parameters and no $Order its key is -2 + 1000000 = 999998.
static constexpr double kStartRuleOffset = 1000000.0;
// The class file's access flag for a static method. fillEntry needs it because an instance method
// has its receiver ahead of the declared parameters.
static constexpr uint16_t kAccStatic = 0x0008;

//===----------------------------------------------------------------------===//
// Arguments, annotations, parameters, entries
//===----------------------------------------------------------------------===//

AnnotationArgumentImpl::AnnotationArgumentImpl(const std::wstring& key, const std::wstring& value)
    : mType(vrd::AAT_STR), mKey(key), mString(value) {}

AnnotationArgumentImpl::AnnotationArgumentImpl(const std::wstring& key, double value)
    : mType(vrd::AAT_FLOAT), mKey(key), mFloat(value) {}

AnnotationArgumentImpl::AnnotationArgumentImpl(const std::wstring& key, bool value)
    : mType(vrd::AAT_BOOL), mKey(key), mBool(value) {}

// The base is constructed afresh rather than copied; all of the argument's own state comes through
// copyFrom, which the assignment shares. A new field has to be added there to survive either kind
// of copy.
AnnotationArgumentImpl::AnnotationArgumentImpl(const AnnotationArgumentImpl& other) : vrd::AnnotationArgument() {
  copyFrom(other);
}

AnnotationArgumentImpl& AnnotationArgumentImpl::operator=(const AnnotationArgumentImpl& other) {
  copyFrom(other);
  return *this;
}

AnnotationArgumentImpl::~AnnotationArgumentImpl() = default;

// Copies the bool, the number and the string whatever mType says, so a copy stays complete even
// for an argument whose type is unknown.
void AnnotationArgumentImpl::copyFrom(const AnnotationArgumentImpl& source) {
  mType = source.mType;
  mKey = source.mKey;
  mBool = source.mBool;
  mFloat = source.mFloat;
  mString = source.mString;
}

AnnotationImpl::AnnotationImpl(const std::wstring& name, const AnnotationArgumentImpl& argument)
    : mName(name), mArguments{argument} {}

// The arguments are copied by value, so the caller keeps ownership of the pointed-to objects and
// may free them afterwards. No pointer in the list may be null, as each is dereferenced.
AnnotationImpl::AnnotationImpl(const std::wstring& name, const std::vector<const AnnotationArgumentImpl*>& arguments)
    : mName(name) {
  for (const AnnotationArgumentImpl* a : arguments)
    mArguments.push_back(*a);
}

AnnotationImpl::AnnotationImpl(const AnnotationImpl& other)
    : vrd::Annotation(), mName(other.mName), mArguments(other.mArguments) {}

AnnotationImpl& AnnotationImpl::operator=(const AnnotationImpl& other) {
  mName = other.mName;
  mArguments = other.mArguments;
  return *this;
}

AnnotationImpl::~AnnotationImpl() = default;

ParameterImpl::~ParameterImpl() = default;

void ParameterImpl::copyFrom(const ParameterImpl& source) {
  mType = source.mType;
  mName = source.mName;
  mAnnotations = source.mAnnotations;
}

EntryImpl::~EntryImpl() = default;

// Replaces this entry with a copy of the source. A null prefix keeps the name as it is, and an
// entry without a name stays without one. With hidden set, the copy is certain to carry an @Hidden
// annotation.
void EntryImpl::copyFrom(const EntryImpl& source, const std::wstring* prefix, bool hidden) {
  mReturnType = source.mReturnType;
  mName = source.mName;
  if (mName && prefix != nullptr)
    mName = withImportPrefix(*mName, *prefix);
  mParameters = source.mParameters;
  mAnnotations = source.mAnnotations;
  // An entry that already has @Hidden, for instance from an earlier import, does not get a second
  // one. The one added here has no arguments.
  if (hidden && std::none_of(mAnnotations.begin(), mAnnotations.end(),
                             [](const AnnotationImpl& a) { return a.mName == L"@Hidden"; })) {
    mAnnotations.emplace_back();
    mAnnotations.back().mName = L"@Hidden";
  }
  // From here on the copy holds its place only by its index in the array: two copies tie on group
  // and order, and compareEntries would rank them by name alone.
  mSortOrder = DBL_MAX;
  mGroupOrder = DBL_MAX;
  mGroupName.reset();
}

// Puts the prefix behind the first dollar sign, so that what precedes it stays in front:
// "Default$width" with prefix "lib." becomes "Default$lib.width". Without a dollar sign the prefix
// goes to the very start, giving "lib.width".
std::wstring withImportPrefix(const std::wstring& name, const std::wstring& prefix) {
  std::wstring result = name;
  const size_t dollar = name.find(L'$');
  result.insert(dollar == std::wstring::npos ? 0 : dollar + 1, prefix);
  return result;
}

//===----------------------------------------------------------------------===//
// XML
//===----------------------------------------------------------------------===//

const char* valueTypeName(int32_t type) {
  // A type outside the listed ones yields "?" instead of a null pointer, so the result can go
  // straight into a stream.
  switch (type) {
  case vrd::AAT_VOID: return "void";
  case vrd::AAT_BOOL: return "bool";
  case vrd::AAT_FLOAT: return "float";
  case vrd::AAT_STR: return "str";
  case vrd::AAT_BOOL_ARRAY: return "bool_array";
  case vrd::AAT_FLOAT_ARRAY: return "float_array";
  case vrd::AAT_STR_ARRAY: return "str_array";
  default: return "?";
  }
}

// Names and keys come from the compiled file; they are escaped like values
// so that no file can inject markup.
static std::string xmlText(const std::wstring& text) {
  return util::toOSNarrowFromUTF16(escapeXML(text.c_str()));
}

// The key attribute is left out when the argument has no key, while the value attribute is always
// written. Types other than bool, float and str have no single value here and are written as "?".
void writeArgumentXML(std::ostream& os, const AnnotationArgumentImpl& argument) {
  os << "<argument type=\"" << valueTypeName(argument.mType) << "\"";
  if (!argument.mKey.empty())
    os << " key=\"" << xmlText(argument.mKey) << "\"";
  os << " value=\"";
  switch (argument.mType) {
  case vrd::AAT_BOOL: os << (argument.mBool ? "true" : "false"); break;
  case vrd::AAT_FLOAT: {
    // The number gets a stream of its own, so neither the locale nor the precision set on the
    // caller's stream affects it: the decimal separator stays a point. The default precision gives
    // six significant digits, so 0.123456789 is written as 0.123457.
    std::ostringstream number;
    number.imbue(std::locale::classic());
    number << argument.mFloat;
    os << number.str();
    break;
  }
  case vrd::AAT_STR: os << xmlText(argument.mString); break;
  default: os << "?";
  }
  os << "\"/>";
}

void writeAnnotationXML(std::ostream& os, const AnnotationImpl& annotation) {
  os << "<annotation name=\"" << xmlText(annotation.mName) << "\"><arguments>";
  for (const auto& a : annotation.mArguments)
    writeArgumentXML(os, a);
  os << "</arguments></annotation>";
}

void writeAnnotationListXML(std::ostream& os, const std::vector<AnnotationImpl>& annotations) {
  os << "<annotations>\n";
  for (const auto& a : annotations)
    writeAnnotationXML(os, a);
  os << "</annotations>\n";
}

// Parameters come before the entry's own annotations, and every parameter has its own annotation
// list, even an empty one. A missing name is written as "(null)", which keeps the name attribute
// present.
void writeEntryXML(std::ostream& os, const EntryImpl& entry) {
  os << "<entry returntype=\"" << valueTypeName(entry.mReturnType) << "\" name=\""
     << (entry.mName ? xmlText(*entry.mName) : std::string("(null)")) << "\"><parameters>";
  for (const auto& p : entry.mParameters) {
    os << "<parameter type=\"" << valueTypeName(p.mType) << "\" name=\"" << xmlText(p.mName) << "\">";
    writeAnnotationListXML(os, p.mAnnotations);
    os << "</parameter>";
  }
  os << "</parameters>";
  writeAnnotationListXML(os, entry.mAnnotations);
  os << "</entry>";
}

// Shared frame of the toXML methods. The text is built completely before it is handed to
// copyToStringBuffer, so a failure while writing leaves no partial XML in the caller's buffer.
// Exceptions end here and become a status, so that none crosses the host interface.
template <class Writer>
static char* xmlIntoBuffer(const char* context, char* result, size_t* resultSize, vrd::Status* stat, Writer write) {
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    write(os);
    return vrd::copyToStringBuffer(os.str(), result, resultSize, stat);
  } catch (...) {
    vrd::statusFromCurrentException(context, stat);
    return result;
  }
}

char* AnnotationArgumentImpl::toXML(char* result, size_t* resultSize, vrd::Status* stat) const {
  return xmlIntoBuffer("AnnotationArgumentImpl::toXML", result, resultSize, stat,
                       [this](std::ostream& os) { writeArgumentXML(os, *this); });
}

char* AnnotationImpl::toXML(char* result, size_t* resultSize, vrd::Status* stat) const {
  return xmlIntoBuffer("AnnotationImpl::toXML", result, resultSize, stat,
                       [this](std::ostream& os) { writeAnnotationXML(os, *this); });
}

// Loops over the counts, not the array lengths, so entries that were reserved but not yet filled
// do not appear.
char* RuleFileInfoImpl::toXML(char* result, size_t* resultSize, vrd::Status* stat) const {
  return xmlIntoBuffer("RuleFileInfoImpl::toXML", result, resultSize, stat, [this](std::ostream& os) {
    os << "<rulefileinfo><attributes>";
    for (size_t i = 0; i < mAttributeCount; ++i)
      writeEntryXML(os, mAttributes[i]);
    os << "</attributes><rules>";
    for (size_t i = 0; i < mRuleCount; ++i)
      writeEntryXML(os, mRules[i]);
    os << "</rules>";
    writeAnnotationListXML(os, mAnnotations);
    os << "</rulefileinfo>";
  });
}

//===----------------------------------------------------------------------===//
// The description's arrays
//===----------------------------------------------------------------------===//

RuleFileInfoImpl::~RuleFileInfoImpl() = default;

// Makes an independent copy that the caller owns. Until release() the unique_ptr holds it, so an
// exception during copying frees what was built so far.
RuleFileInfoImpl* RuleFileInfoImpl::create() const {
  auto copy = std::make_unique<RuleFileInfoImpl>();
  // Has to come before the loops, which write into the arrays by index. The counts are set last,
  // once all the entries are in place.
  copy->reserve(mAttributeCount, mRuleCount);
  for (size_t i = 0; i < mAttributeCount; ++i)
    copy->mAttributes[i].copyFrom(mAttributes[i], nullptr, false);
  for (size_t i = 0; i < mRuleCount; ++i)
    copy->mRules[i].copyFrom(mRules[i], nullptr, false);
  copy->mAttributeCount = mAttributeCount;
  copy->mRuleCount = mRuleCount;
  copy->mAnnotations = mAnnotations;
  return copy.release();
}

// Three sizes are at work: count entries are in use, length are allocated, and capacity is what
// was last asked for. With count 5, capacity 0 and a request for 3, the new array has 5 elements
// and capacity becomes 3. Growth is exact, without spare room, and pointers to old entries become
// invalid.
static void growEntries(std::unique_ptr<EntryImpl[]>& array, uint64_t& length, uint64_t& capacity, uint64_t count,
                        uint64_t requested) {
  if (requested <= capacity)
    return;
  // Never shorter than the entries in use, which a capacity of 0 allows.
  const uint64_t newLength = std::max(requested, count);
  auto grown = std::make_unique<EntryImpl[]>(newLength);
  for (uint64_t i = 0; i < count; ++i)
    grown[i].copyFrom(array[i], nullptr, false);
  // The old array is replaced only after all copies succeeded, so an exception above leaves the
  // array and its sizes as they were.
  array = std::move(grown);
  length = newLength;
  capacity = requested;
}

// Each list grows on its own, and a request no larger than its present capacity changes nothing,
// so this never shrinks a list.
void RuleFileInfoImpl::reserve(uint64_t attributeCapacity, uint64_t ruleCapacity) {
  growEntries(mAttributes, mAttributeLength, mAttributeCapacity, mAttributeCount, attributeCapacity);
  growEntries(mRules, mRuleLength, mRuleCapacity, mRuleCount, ruleCapacity);
}

// Checked against the allocated length, not the capacity, because createFromClass sets only the
// length. Raising the count exposes the entries as they are, so fill them first; lowering it does
// not clear the ones left behind.
void RuleFileInfoImpl::setAttributeCount(uint64_t count) {
  if (count > mAttributeLength)
    throw std::out_of_range("attribute count beyond the reserved entries");
  mAttributeCount = count;
}

void RuleFileInfoImpl::setRuleCount(uint64_t count) {
  if (count > mRuleLength)
    throw std::out_of_range("rule count beyond the reserved entries");
  mRuleCount = count;
}

void RuleFileInfoImpl::appendImported(const RuleFileInfoImpl& imported, const std::wstring& prefix, bool hidden,
                                      const std::set<std::wstring>& hiddenNames) {
  // Room for everything is made up front, so the loops can write at the current count and
  // setAttributeCount and setRuleCount stay within the length.
  reserve(mAttributeCount + imported.mAttributeCount, mRuleCount + imported.mRuleCount);
  for (uint64_t i = 0; i < imported.mAttributeCount; ++i) {
    const EntryImpl& source = imported.mAttributes[i];
    bool hide = hidden;
    // The hidden names are compared without the part up to the first dollar sign and before the
    // import prefix is added: "Default$width" is looked up as "width". When everything is to be
    // hidden, the lookup is skipped.
    if (!hide && !hiddenNames.empty() && source.mName) {
      const size_t dollar = source.mName->find(L'$');
      hide = hiddenNames.count(dollar == std::wstring::npos ? *source.mName : source.mName->substr(dollar + 1)) != 0;
    }
    mAttributes[mAttributeCount].copyFrom(source, &prefix, hide);
    // The count goes up only after the entry is filled, so an exception in copyFrom leaves no
    // half-written entry inside the counted range.
    setAttributeCount(mAttributeCount + 1);
  }
  for (uint64_t i = 0; i < imported.mRuleCount; ++i) {
    // hidden and hiddenNames act on attributes only. A rule is passed false here, but keeps an
    // @Hidden that it already carries.
    mRules[mRuleCount].copyFrom(imported.mRules[i], &prefix, false);
    setRuleCount(mRuleCount + 1);
  }
}

//===----------------------------------------------------------------------===//
// Reading the SRL annotations
//===----------------------------------------------------------------------===//

static const ConstantPool& poolOf(const AnnotationInfo& info) {
  return *info.classInfo->constant_pool;
}

static std::wstring widen(const std::string& utf8) {
  return util::toUTF16FromOSNarrow(utf8);
}

static bool isSRLAnnotation(const AnnotationInfo& info) {
  return classfile::entryAt(poolOf(info), info.type_index).getString() == kSRLAnnotationsType;
}

// The nested annotations: the '@' elements of the array that is the value of
// the first element pair.
static std::vector<const AnnotationInfo*> nestedAnnotations(const AnnotationInfo& srl) {
  // The pointers borrow from the given annotation and are valid only as long as the ClassInfo it
  // belongs to.
  std::vector<const AnnotationInfo*> nested;
  if (srl.element_value_pairs.empty())
    return nested;
  for (const auto& v : srl.element_value_pairs.front()->values)
    if (v->tag == '@' && v->annotation_value)
      nested.push_back(v->annotation_value.get());
  return nested;
}

static std::string pairName(const ElementValue& pair) {
  return classfile::entryAt(*pair.classInfo->constant_pool, pair.element_name_index).getString();
}

// The arguments are stored as parallel arrays, where position i of each array describes argument
// i. Types 's' and 'f', names "a" and "b", svals "x" and "y" and dvals 0 and 2.5 give a string
// argument a = "x" and a float argument b = 2.5. Pairs with other names are ignored.
void readSRLAnnotation(AnnotationImpl& annotation, const AnnotationInfo& info) {
  const ConstantPool& pool = poolOf(info);
  for (const auto& pair : info.element_value_pairs) {
    const std::string name = pairName(*pair);
    if (name == "name") {
      annotation.mName = widen(classfile::entryAt(pool, pair->const_value_index).getString());
      continue;
    }
    if (name != "types" && name != "names" && name != "bvals" && name != "dvals" && name != "svals")
      continue;
    const auto& values = pair->values;
    // The first non-empty array fixes the number of arguments, whichever of the five it is, so the
    // pairs may come in any order.
    if (annotation.mArguments.empty() && !values.empty())
      annotation.mArguments.resize(values.size());
    // An array longer than the first is cut off, and a shorter one leaves the remaining arguments
    // at their defaults: with 3 types and 2 dvals, the third argument keeps its initial number.
    const size_t n = std::min(values.size(), annotation.mArguments.size());
    for (size_t i = 0; i < n; ++i) {
      AnnotationArgumentImpl& arg = annotation.mArguments[i];
      const ConstantPoolEntry& constant = classfile::entryAt(pool, values[i]->const_value_index);
      if (name == "types") {
        // Class files keep char and boolean annotation values as integer constants, hence the cast
        // to CPEInteger here and for "bvals". A constant of another kind casts to null, and the
        // argument gets the unknown type.
        const auto* c = dynamic_cast<const CPEInteger*>(&constant);
        const int32_t code = c ? c->value : 0;
        arg.mType = code == 'b'   ? vrd::AAT_BOOL
                    : code == 'f' ? vrd::AAT_FLOAT
                    : code == 's' ? vrd::AAT_STR
                                  : vrd::AAT_UNKNOWN;
      } else if (name == "names") {
        arg.mKey = widen(constant.getString());
      } else if (name == "bvals") {
        const auto* c = dynamic_cast<const CPEInteger*>(&constant);
        arg.mBool = c != nullptr && c->value != 0;
      } else if (name == "dvals") {
        const auto* c = dynamic_cast<const CPEDouble*>(&constant);
        arg.mFloat = c ? c->value : 0.0;
      } else if (const auto* c = dynamic_cast<const CPEUtf8*>(&constant)) {
        // Only "svals" gets this far, since the check above let just five names through. A
        // constant that is not a Utf8 entry leaves the string unchanged.
        arg.mString = widen(c->value);
      }
    }
  }
}

// The markers ("_$ATTR", "_$RULE") that the "name" pairs of a nested
// annotation give, in order.
static std::vector<std::wstring> markersOf(const AnnotationInfo& nested) {
  // Both passes of createFromClass call this, so the number of markers counted and the number
  // later used come from the same test. The callers treat whatever is not the attribute marker as
  // a rule, so nothing but the two markers may be returned.
  std::vector<std::wstring> markers;
  for (const auto& pair : nested.element_value_pairs) {
    if (pairName(*pair) != "name")
      continue;
    const std::wstring value = widen(classfile::entryAt(poolOf(nested), pair->const_value_index).getString());
    if (value == kAttributeMarker || value == kRuleMarker)
      markers.push_back(value);
  }
  return markers;
}

// Turns a method name into an entry name: the first dollar sign stays as the separator that
// withImportPrefix and appendImported look for, and the later ones become points. "Default$a$b"
// gives "Default$a.b"; a name without a dollar sign is unchanged.
static std::wstring entryName(const std::string& methodName) {
  std::wstring name = widen(methodName);
  const size_t first = name.find(L'$');
  if (first != std::wstring::npos)
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(first) + 1, name.end(), L'$', L'.');
  return name;
}

static void fillEntry(EntryImpl& entry, const MethodInfo& method, const AnnotationInfo& srl) {
  const ConstantPool& pool = *method.classInfo->constant_pool;
  std::vector<int> codes;
  // codes holds the return type at index 0 and the type of parameter i at index i + 1; n is the
  // number of parameters without the return type.
  const int n = decodeMethodDescriptor(classfile::entryAt(pool, method.descriptor_index).getString(), &codes);
  entry.mName = entryName(classfile::entryAt(pool, method.name_index).getString());
  entry.mReturnType = static_cast<vrd::AnnotationArgumentType>(codes[0]);
  const AttributeCode* code = firstAttributeOf<AttributeCode>(method.attributes);
  const AttributeLocalVariableTable* lvt = code ? code->localVariableTable : nullptr;
  // In an instance method the first local variable is the receiver, so its parameter names begin
  // one position later in the table.
  const size_t firstParameter = (method.access_flags & kAccStatic) ? 0 : 1;
  entry.mParameters.assign(static_cast<size_t>(n), ParameterImpl());
  for (int i = 0; i < n; ++i) {
    ParameterImpl& p = entry.mParameters[static_cast<size_t>(i)];
    p.mType = static_cast<vrd::AnnotationArgumentType>(codes[static_cast<size_t>(i) + 1]);
    // For an instance method with two parameters, positions 1 and 2 of the table are read. Where
    // the table is absent or too short, the name is made from the parameter's own index, so the
    // first one is "param0" in either kind of method.
    const size_t position = static_cast<size_t>(i) + firstParameter;
    if (lvt != nullptr && position < lvt->localVariableTable.size())
      p.mName = widen(classfile::entryAt(pool, lvt->localVariableTable[position]->name_index).getString());
    else
      p.mName = L"param" + std::to_wstring(i);
  }
  entry.mAnnotations.clear();
  // Every nested annotation is kept on the entry, including the one whose name is the marker.
  for (const AnnotationInfo* nested : nestedAnnotations(srl)) {
    entry.mAnnotations.emplace_back();
    readSRLAnnotation(entry.mAnnotations.back(), *nested);
  }
  // Without an $Order, entries with more parameters come first: three parameters give -3, which
  // sorts before -1 for one parameter.
  entry.mSortOrder = -static_cast<double>(n);
  entry.mGroupOrder = DBL_MAX;
  entry.mGroupName.reset();
  // The annotations are applied in their stored order. $Order sets the key, while $StartRule adds
  // to whatever it holds by then, so $Order with 5 followed by $StartRule gives 1000005.
  for (const AnnotationImpl& a : entry.mAnnotations) {
    const auto& args = a.mArguments;
    if (a.mName == L"$Order" && !args.empty() && args.front().mType == vrd::AAT_FLOAT) {
      entry.mSortOrder = args.front().mFloat;
    } else if (a.mName == L"$Group" && !args.empty() && args.back().mType == vrd::AAT_FLOAT) {
      // The last argument of $Group is the order and the strings before it form the name, joined
      // without a separator: "a", "b", 3 gives group "ab" with order 3.
      entry.mGroupOrder = args.back().mFloat;
      std::wstring group;
      for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i].mType == vrd::AAT_STR)
          group += args[i].mString;
      entry.mGroupName = group;
    } else if (a.mName == L"$StartRule" && args.empty()) {
      entry.mSortOrder += kStartRuleOffset;
    }
  }
}

// Compares by group order, then group name, then sort order, then entry name, and answers -1, 0 or
// 1. Entries without a group have the order DBL_MAX and so follow groups with a smaller one. A NaN
// is neither greater nor less, so that key counts as a tie and the next one decides.
int compareEntries(const EntryImpl& a, const EntryImpl& b) {
  if (a.mGroupOrder > b.mGroupOrder)
    return 1;
  if (a.mGroupOrder < b.mGroupOrder)
    return -1;
  // Group names count only when both entries have one; otherwise the decision passes on to the
  // sort order.
  if (a.mGroupName && b.mGroupName) {
    const int c = a.mGroupName->compare(*b.mGroupName);
    if (c != 0)
      return c < 0 ? -1 : 1;
  }
  if (a.mSortOrder > b.mSortOrder)
    return 1;
  if (a.mSortOrder < b.mSortOrder)
    return -1;
  if (a.mName && b.mName) {
    const int c = a.mName->compare(*b.mName);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return 0;
}

// Sorts by compareEntries. Copying an entry drops its sort keys, so the order
// is found on indices first. A stable sort, since the comparison need not be a
// strict weak order (NaN orders) and std::sort could then run past the array.
// Answers how many entries are kept. A malformed file can count more markers
// than its methods fill (markers in a second SRL annotation, several on one
// method); the elements no method was written into are dropped, so every
// entry handed to a host has a name.
static uint64_t sortEntries(std::unique_ptr<EntryImpl[]>& entries, uint64_t count) {
  std::vector<size_t> order;
  order.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (entries[i].mName)
      order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&entries](size_t a, size_t b) { return compareEntries(entries[a], entries[b]) < 0; });
  // Sized by the indices kept, not by count: if the middle one of three entries has no name, order
  // holds 0 and 2 and the new array has two elements.
  auto sorted = std::make_unique<EntryImpl[]>(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    sorted[i].copyFrom(entries[order[i]], nullptr, false);
  entries = std::move(sorted);
  return order.size();
}

// Works in two passes over the methods: the first counts the markers to size both arrays, the
// second fills one entry per marked method. The caller owns the result.
RuleFileInfoImpl* RuleFileInfoImpl::createFromClass(const ClassInfo& classInfo) {
  auto info = std::make_unique<RuleFileInfoImpl>();
  if (const auto* annotations = firstAttributeOf<AttributeRuntimeVisibleAnnotations>(classInfo.attributes)) {
    for (const auto& srl : annotations->annotations) {
      if (!isSRLAnnotation(*srl))
        continue;
      // On the class, each further SRL annotation replaces what an earlier one gave, so the last
      // one stands. For methods, the first one is used.
      info->mAnnotations.clear();
      for (const AnnotationInfo* nested : nestedAnnotations(*srl)) {
        info->mAnnotations.emplace_back();
        readSRLAnnotation(info->mAnnotations.back(), *nested);
      }
    }
  }
  uint64_t attributeCount = 0, ruleCount = 0;
  for (const auto& method : classInfo.methods) {
    const auto* annotations = firstAttributeOf<AttributeRuntimeVisibleAnnotations>(method->attributes);
    if (annotations == nullptr)
      continue;
    for (const auto& srl : annotations->annotations) {
      if (!isSRLAnnotation(*srl))
        continue;
      for (const AnnotationInfo* nested : nestedAnnotations(*srl))
        for (const std::wstring& marker : markersOf(*nested))
          ++(marker == kAttributeMarker ? attributeCount : ruleCount);
    }
  }
  info->mAttributes = std::make_unique<EntryImpl[]>(attributeCount);
  info->mAttributeLength = info->mAttributeCount = attributeCount;
  info->mRules = std::make_unique<EntryImpl[]>(ruleCount);
  info->mRuleLength = info->mRuleCount = ruleCount;
  // These indices cannot run past the arrays: the second pass reads the markers of one SRL
  // annotation per method, while the first counted those of all of them.
  uint64_t nextAttribute = 0, nextRule = 0;
  for (const auto& method : classInfo.methods) {
    const auto* annotations = firstAttributeOf<AttributeRuntimeVisibleAnnotations>(method->attributes);
    if (annotations == nullptr)
      continue;
    const AnnotationInfo* srl = nullptr;
    for (const auto& a : annotations->annotations)
      if (srl == nullptr && isSRLAnnotation(*a))
        srl = a.get();
    if (srl == nullptr)
      continue;
    // Every marker takes an array element, but only the element of the last marker is filled. A
    // method whose SRL annotation has no marker leaves this null and produces no entry.
    EntryImpl* target = nullptr;
    for (const AnnotationInfo* nested : nestedAnnotations(*srl))
      for (const std::wstring& marker : markersOf(*nested))
        target = marker == kAttributeMarker ? &info->mAttributes[nextAttribute++] : &info->mRules[nextRule++];
    if (target != nullptr)
      fillEntry(*target, *method, *srl);
  }
  // The length has to follow the new array, which may be shorter than the counted one, because
  // setAttributeCount and setRuleCount check against it.
  info->mAttributeLength = info->mAttributeCount = sortEntries(info->mAttributes, attributeCount);
  info->mRuleLength = info->mRuleCount = sortEntries(info->mRules, ruleCount);
  return info.release();
}

//===----------------------------------------------------------------------===//
// Versions
//===----------------------------------------------------------------------===//

static std::string versionText(const util::Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor);
}

// "%d.%d." scanning: the first two decimal numbers separated by ".", what does
// not parse stays 0.
static util::Version parseVersion(const std::wstring& wide) {
  // "2013.1.45" gives major 2013 and minor 1, and the rest is ignored. "7.x" gives 7.0.
  const std::string text = util::toOSNarrowFromUTF16(wide);
  util::Version v;
  const char* p = text.data();
  const char* end = p + text.size();
  auto number = [&](uint32_t& out) {
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand to match what "%d" scanning takes.
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
      ++p;
    if (p < end && *p == '+')
      ++p;
    int32_t value = 0;
    auto r = std::from_chars(p, end, value);
    // Text without digits and numbers too large for 32 bits both end here, and the version field
    // keeps its value.
    if (r.ec != std::errc())
      return false;
    out = static_cast<uint32_t>(value);
    p = r.ptr;
    return true;
  };
  if (!number(v.major))
    return v;
  if (p < end && *p == '.') {
    ++p;
    number(v.minor);
  }
  return v;
}

// Returns the compiler version first and the language version second, taken from the string
// arguments "srlc" and "srl" of the first @_VERSION annotation.
std::pair<util::Version, util::Version> RuleFileInfoImpl::readVersions(const RuleFileInfoImpl& info,
                                                                       std::vector<std::wstring>& warnings) {
  std::wstring compiler, language;
  for (const AnnotationImpl& a : info.mAnnotations) {
    if (a.mName != L"@_VERSION")
      continue;
    for (const AnnotationArgumentImpl& arg : a.mArguments) {
      if (arg.mKey == L"srlc")
        compiler = arg.mString;
      else if (arg.mKey == L"srl")
        language = arg.mString;
    }
    break;
  }
  // The assumed versions and the warning apply only when both are missing. If just one is missing,
  // it becomes a default Version and no warning is added.
  if (compiler.empty() && language.empty()) {
    compiler = L"1.0";
    language = L"2013.0";
    warnings.push_back(L"No SRL and SRLC versions found - assuming unreleased SRL " + language + L" and SRLC " +
                       compiler);
  }
  return {compiler.empty() ? util::Version{} : parseVersion(compiler),
          language.empty() ? util::Version{} : parseVersion(language)};
}

// Demands equality of major and minor alike; even an older minor number throws.
void checkSameCompilerVersion(const util::Version& version, const util::Version& mainVersion) {
  if (version != mainVersion)
    throw std::invalid_argument("Unsupported SRLC version " + versionText(version) + ": incompatible with main SRB (" +
                                versionText(mainVersion) + ")");
}

void checkCompilerVersion(const util::Version& version, std::vector<std::wstring>& warnings) {
  const util::Version current = RuleFileInfoImpl::CURRENT_COMPILER_VERSION;
  const std::string text = versionText(version);
  if (version.major > current.major)
    throw std::invalid_argument("Unsupported SRLC version " + text + " : major number larger than current (" +
                                versionText(current) + ")");
  if (version.major < current.major)
    warnings.push_back(util::toUTF16FromOSNarrow("Potentially problematic SRLC version " + text +
                                                 " : major number smaller than current (" + versionText(current) +
                                                 "). Recompiling with current SRL Compiler is recommended."));
  else if (version.minor > current.minor)
    warnings.push_back(util::toUTF16FromOSNarrow("Potentially unsupported SRLC version " + text +
                                                 " : newer than current (" + versionText(current) + ")"));
}

//===----------------------------------------------------------------------===//
// Attribute types and hidden imports
//===----------------------------------------------------------------------===//

void RuleFileInfoImpl::registerAttributeTypes(const RuleFileInfoImpl& info, AttributeTypeTable& table,
                                              const util::Version& compilerVersion) {
  for (size_t i = 0; i < info.mAttributeCount; ++i) {
    const EntryImpl& e = info.mAttributes[i];
    // Comes before the type check, so an attribute function with parameters gets no table entry
    // and its return type cannot cause the exception below.
    if (!e.mParameters.empty())
      continue;
    int32_t type = 0;
    // The table has its own codes from 1 to 6, in which each array type is its element type plus
    // 3. Any other type throws, and the attributes registered before it stay in the table.
    switch (e.mReturnType) {
    case vrd::AAT_BOOL: type = 1; break;
    case vrd::AAT_FLOAT: type = 2; break;
    case vrd::AAT_STR: type = 3; break;
    case vrd::AAT_BOOL_ARRAY: type = 4; break;
    case vrd::AAT_FLOAT_ARRAY: type = 5; break;
    case vrd::AAT_STR_ARRAY: type = 6; break;
    default:
      throw std::invalid_argument("Attribute " + util::toOSNarrowFromUTF16(e.mName ? *e.mName : std::wstring()) +
                                  " has unknown type " + std::to_string(static_cast<int>(e.mReturnType)));
    }
    const std::wstring name = e.mName ? *e.mName : std::wstring();
    table[name] = type;
    // Each rewrite starts from the original name, not from the previous result. The first one that
    // does not apply ends the loop, so the order of REWRITES decides which further names are
    // registered.
    for (AttribNameUtils::Rewrite rewrite : AttribNameUtils::REWRITES) {
      std::wstring rewritten;
      if (!rewrite(name, rewritten, compilerVersion))
        break;
      table[rewritten] = type;
    }
  }
}

// Writes to hideAll and names only when an @Hidden annotation is found, so the caller must
// initialise both. Names are added to those already in the set.
static void readHidden(const std::vector<std::unique_ptr<Attribute>>& attributes, bool& hideAll,
                       std::set<std::wstring>& names) {
  const auto* annotations = firstAttributeOf<AttributeRuntimeVisibleAnnotations>(attributes);
  if (annotations == nullptr)
    return;
  for (const auto& srl : annotations->annotations) {
    if (!isSRLAnnotation(*srl))
      continue;
    for (const AnnotationInfo* nested : nestedAnnotations(*srl)) {
      AnnotationImpl a;
      readSRLAnnotation(a, *nested);
      if (a.mName != L"@Hidden")
        continue;
      for (const AnnotationArgumentImpl& arg : a.mArguments)
        if (arg.mType == vrd::AAT_STR)
          names.insert(arg.mString);
      // @Hidden without arguments hides the whole import. With the string "width" it leaves
      // hideAll false and adds "width" to names, the form that appendImported looks up. The first
      // @Hidden ends the search.
      hideAll = a.mArguments.empty();
      return;
    }
  }
}

void readHiddenAnnotation(const FieldInfo& field, bool& hideAll, std::set<std::wstring>& names) {
  readHidden(field.attributes, hideAll, names);
}

void readHiddenAnnotation(const MethodInfo& method, bool& hideAll, std::set<std::wstring>& names) {
  readHidden(method.attributes, hideAll, names);
}
