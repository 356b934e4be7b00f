//===- core/rules/SRBLinker.cpp - Linking one compiled rule file ----------===//
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/BytecodeVerifier.h"
#include "core/rules/ClassFileInput.h"
#include "core/rules/ClassInfo.h"
#include "core/rules/EnumRegistry.h"
#include "core/rules/SRB.h"

#include "util/StringConversion.h"
#include "vrdx/LogFwd.h"

#include <stdexcept>

// Turns one compiled rule file into the model the interpreter runs. ClassInfo parses the stream,
// then link() checks versions, builds methods and fields, and fills mCPEntries at the same indexes
// as the class file's constant pool. The order matters: method references need mMethodIndex to
// recognise the file's own methods, and member references need the class entries to find their
// owner. Verification follows once all of that exists. Malformed or unsupported input leaves by
// exception, with whatever was built so far still in the model.
static std::wstring wideOf(const std::string& utf8) {
  return util::toUTF16FromOSNarrow(utf8);
}

// The pool entry at \p index as a T; a wrong kind is a malformed file.
template <typename T> static const T& linkEntryAs(const ConstantPool& pool, int64_t index, const char* what) {
  const auto* e = dynamic_cast<const T*>(&classfile::entryAt(pool, index));
  if (e == nullptr)
    classfile::throwMalformed("constant pool entry " + std::to_string(index) + " is not a " + what);
  return *e;
}

static const std::string& linkUtf8(const ConstantPool& pool, int64_t index) {
  return linkEntryAs<CPEUtf8>(pool, index, "Utf8").value;
}

static const std::string& linkClassName(const ConstantPool& pool, int64_t index) {
  return linkUtf8(pool, linkEntryAs<CPEClass>(pool, index, "Class").name_index);
}

// A string shorter than the prefix is fine here: compare() clips the range to what is there and
// reports a difference.
static bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
// The size test has to come first, because the subtraction would wrap around for a string shorter
// than the suffix and compare() would throw std::out_of_range.
static bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Local variable kind, slot count and array element kind of descriptor \p d.
static void classifyLocal(const std::string& d, int32_t& kind, int32_t& slots, int32_t& elementKind) {
  // -1 means the local is not a recognised array; the array branches below overwrite it with 0 for
  // int or boolean, 1 for double and 2 for string or reference elements.
  elementKind = -1;
  if (d == "I" || d == "Z" || (!d.empty() && d[0] == 'Z')) {
    kind = 0;
    slots = 1;
  } else if (d == "D") {
    // A double occupies two local variable slots in the JVM layout, so slot numbers and table
    // positions drift apart after one.
    kind = 1;
    slots = 2;
  } else if (!d.empty() && d[0] == 'L') {
    kind = 2;
    slots = 1;
    if (d.size() > 1) {
      // Drops the closing semicolon so that the class name ends the string and the suffix tests
      // can match. Other object types pass through with element kind -1.
      const std::string body = d.substr(0, d.size() - 1);
      if (endsWith(body, "com/ostrell/gc/FloatArray"))
        elementKind = 1;
      else if (endsWith(body, "com/ostrell/gc/StringArray"))
        elementKind = 2;
      else if (endsWith(body, "com/ostrell/gc/BoolArray"))
        elementKind = 0;
    }
  } else if (!d.empty() && d[0] == '[') {
    kind = 2;
    slots = 1;
    // The character after the bracket decides: "[D" gives 1, while a lone "[" or a nested "[[D"
    // matches nothing and throws.
    const char element = d.size() > 1 ? d[1] : '\0';
    if (element == 'I' || element == 'Z')
      elementKind = 0;
    else if (element == 'D')
      elementKind = 1;
    else if (element == 'L')
      elementKind = 2;
    else
      throw std::invalid_argument("Unexpected array type '" + d + "' - not supported.");
  } else {
    throw std::invalid_argument("Datatype '" + d + "' not supported.");
  }
}

// Maps a field descriptor to its numeric kind by exact match, apart from the rule class case at
// the end. Types with no kind are refused, so an int field ("I") makes the whole link fail.
static int32_t fieldKindOf(const std::string& d) {
  if (d == "Lcom/ostrell/gc/SplitNode;")
    return 7;
  if (d == "Ljava/lang/String;")
    return 3;
  if (d == "D")
    return 2;
  if (d == "Z")
    return 1;
  if (d == "Lcom/ostrell/gc/FloatArray;")
    return 5;
  if (d == "Lcom/ostrell/gc/BoolArray;")
    return 4;
  if (d == "Lcom/ostrell/gc/StringArray;")
    return 6;
  // A class name without a slash lies in the default package, which is how rule classes are told
  // apart: "LFacade;" gives 0, whereas an unlisted "Lx/y/Facade;" throws.
  if (!d.empty() && d[0] == 'L' && d.find('/') == std::string::npos)
    return 0;
  throw std::invalid_argument("Non-recognized field descriptor '" + d + "'.");
}

// Stores a payload under its pool index, replacing an earlier entry there. Callers pass pointers
// straight from new or release() and keep no claim to them; the kind must match the payload's real
// type, since void* has lost it.
void SRB::setEntry(size_t index, int32_t kind, void* payload) {
  auto entry = std::make_unique<CPEntry>(kind, payload);
  // Grows on demand and leaves gaps null: index 7 in an empty vector gives size 8 with 0 to 6
  // unset. Pool entries that are never linked may therefore be null or lie past the end.
  if (mCPEntries.size() <= index)
    mCPEntries.resize(index + 1);
  mCPEntries[index] = std::move(entry);
}

// Expects a freshly created model, because methods, fields and enum names are appended without
// clearing. A non-null mainCompilerVersion demands that this file's compiler version agree with
// it; with null, the version is checked on its own and may add warnings.
void SRB::link(std::istream& in, const util::Version* mainCompilerVersion) {
  std::unique_ptr<ClassInfo> ci;
  try {
    ci = std::make_unique<ClassInfo>(in);
    mRuleFileInfo.reset(RuleFileInfoImpl::createFromClass(*ci));
  } catch (...) {
    // The model outlives a failed parse, so it gets default file info in place of a null pointer
    // before the error travels on.
    mRuleFileInfo = std::make_unique<RuleFileInfoImpl>();
    throw;
  }
  const ConstantPool& pool = *ci->constant_pool;

  std::vector<std::wstring> warnings;
  const auto versions = RuleFileInfoImpl::readVersions(*mRuleFileInfo, warnings);
  mCompilerVersion = versions.first;
  mLanguageVersion = versions.second;
  if (mainCompilerVersion != nullptr)
    checkSameCompilerVersion(mCompilerVersion, *mainCompilerVersion);
  else
    checkCompilerVersion(mCompilerVersion, warnings);

  // Reserves capacity only; the size still grows through setEntry().
  mCPEntries.reserve(pool.entries.size());
  const bool isVersion112 = mCompilerVersion == util::Version{1, 12};

  // Methods.
  for (size_t position = 0; position < ci->methods.size(); ++position) {
    const MethodInfo& info = *ci->methods[position];
    auto method = std::make_unique<Method>();
    method->mName = wideOf(linkUtf8(pool, info.name_index));
    const std::string descriptor = linkUtf8(pool, info.descriptor_index);
    method->mDescriptor = wideOf(descriptor);
    const auto* code = firstAttributeOf<AttributeCode>(info.attributes);
    if (code == nullptr)
      throw std::invalid_argument("Method '" + util::toOSNarrowFromUTF16(method->mName) + descriptor +
                                  "' has no Code attribute.");
    // Position in the class file's method table, while mIndex below is the position in mMethods.
    method->mClassFileIndex = static_cast<int32_t>(position);
    method->mMaxStack = code->max_stack;
    method->mCode = code->code;
    method->mIsPublic = (info.access_flags & 0x0001) != 0;
    method->mIsStatic = (info.access_flags & 0x0008) != 0;
    method->mBaseName = methodBaseName(method->mName);
    method->mOwner = this;
    const auto* locals = firstAttributeOf<AttributeLocalVariableTable>(code->attributes);
    if (locals != nullptr) {
      // An instance method receives its object as a hidden first argument, hence the extra one.
      // Without a local variable table this count and the local kinds keep their defaults.
      method->mArgumentCount = decodeMethodDescriptor(descriptor, nullptr) + (method->mIsStatic ? 0 : 1);
      // Both vectors have one element per table entry, not per slot. An object, a double and an
      // int give three elements but 1 + 2 + 1 = 4 in mLocalSlotCount.
      method->mLocalKinds.assign(locals->localVariableTable.size(), 0);
      method->mArrayElementKinds.assign(locals->localVariableTable.size(), -1);
      for (size_t i = 0; i < locals->localVariableTable.size(); ++i) {
        int32_t slots = 0;
        classifyLocal(linkUtf8(pool, locals->localVariableTable[i]->descriptor_index), method->mLocalKinds[i], slots,
                      method->mArrayElementKinds[i]);
        method->mLocalSlotCount += slots;
      }
    }
    method->mIndex = static_cast<int32_t>(mMethods.size());
    // The descriptor is part of the key so that overloads stay apart. The pool pass below looks up
    // the same name-plus-descriptor string.
    mMethodIndex[method->mName + method->mDescriptor] = method->mIndex;
    mMethods.push_back(std::move(method));
  }

  // Fields.
  for (const auto& info : ci->fields) {
    auto field = std::make_unique<Field>();
    field->mName = wideOf(linkUtf8(pool, info->name_index));
    const std::string descriptor = linkUtf8(pool, info->descriptor_index);
    field->mDescriptor = wideOf(descriptor);
    field->mKind = fieldKindOf(descriptor);
    field->mIsStatic = (info->access_flags & 0x0008) != 0;
    readHiddenAnnotation(*info, field->mHidden, field->mHiddenNames);
    // Fields are keyed by name alone, so a repeated name would leave the index pointing at the
    // later field.
    mFieldIndex[field->mName] = static_cast<int32_t>(mFields.size());
    mFields.push_back(std::move(field));
  }

  // Class entries.
  int64_t builtinsIndex = -1;
  const std::string builtinsPrefix = "com/ostrell/";
  const std::string builtinsSuffix = "/Builtins";
  for (size_t i = 0; i < pool.entries.size(); ++i) {
    const auto* cls = dynamic_cast<const CPEClass*>(pool.entries[i].get());
    if (cls == nullptr)
      continue;
    const std::string& name = linkUtf8(pool, cls->name_index);
    // A name that leaves this at -1 is tolerated but gets no entry, and ownerOf() then refuses it
    // as an owner. The specific array classes must be tested before the general gc prefix, which
    // would otherwise swallow them.
    int32_t kind = -1;
    // The minus one lets prefix and suffix share a slash: a name with nothing between them has 12
    // + 9 - 1 = 20 characters.
    if (startsWith(name, builtinsPrefix) && endsWith(name, builtinsSuffix) &&
        name.size() >= builtinsPrefix.size() + builtinsSuffix.size() - 1)
      builtinsIndex = static_cast<int64_t>(i);
    else if (name == "java/lang/String")
      kind = ClassRef::STRING;
    else if (name == "com/ostrell/gc/FloatArray")
      kind = ClassRef::FLOAT_ARRAY;
    else if (name == "com/ostrell/gc/BoolArray")
      kind = ClassRef::BOOL_ARRAY;
    else if (name == "com/ostrell/gc/StringArray")
      kind = ClassRef::STRING_ARRAY;
    else if (isVersion112 && (name == "D" || name == "Z") && static_cast<int>(i) != pool.this_class_index)
      ;
    else if (startsWith(name, "com/ostrell/gc/"))
      ;
    else if (name == "java/lang/Object")
      kind = ClassRef::OBJECT;
    else if (name.find('/') != std::string::npos)
      throw std::invalid_argument("Non-recognized class reference '" + name + "'.");
    else
      kind = ClassRef::RULE_CLASS;
    if (kind >= 0) {
      auto ref = std::make_unique<ClassRef>();
      ref->mKind = kind;
      ref->mName = wideOf(name);
      setEntry(i, CPEntry::CLASS, ref.release());
    }
  }
  mThisClassIndex = pool.this_class_index;
  mSuperClassIndex = pool.super_class_index;

  // The class payload of a reference; an entry left unlinked has none.
  auto ownerOf = [&](int classIndex, const std::string& what) -> ClassRef* {
    // The returned pointer does not own the class. It stays valid while setEntry() resizes the
    // vector, since the entries are held through unique_ptr and do not move.
    if (CPEntry* entry = entryOfKind(classIndex, CPEntry::CLASS))
      return &entry->classRef();
    throw std::invalid_argument("Reference '" + what + "' names class '" + linkClassName(pool, classIndex) +
                                "', which cannot own it.");
  };

  // Other entries.
  const auto& builtins = BuiltinRegistry::instance();
  // A second pass is needed because a member reference may name a class at a higher pool index
  // than its own.
  for (size_t i = 0; i < pool.entries.size(); ++i) {
    const ConstantPoolEntry* e = pool.entries[i].get();
    if (e == nullptr)
      continue;
    if (const auto* s = dynamic_cast<const CPEString*>(e)) {
      setEntry(
          i, CPEntry::STRING,
          new std::shared_ptr<std::wstring>(std::make_shared<std::wstring>(wideOf(linkUtf8(pool, s->string_index)))));
    } else if (const auto* d = dynamic_cast<const CPEDouble*>(e)) {
      setEntry(i, CPEntry::DOUBLE, new double(d->value));
    } else if (const auto* n = dynamic_cast<const CPEInteger*>(e)) {
      setEntry(i, CPEntry::INT, new int32_t(n->value));
    } else if (const auto* m = dynamic_cast<const CPEMethodRef*>(e)) {
      const auto& nat = linkEntryAs<CPENameAndType>(pool, m->nameAndTypeIndex, "NameAndType");
      const std::string& name = linkUtf8(pool, nat.name_index);
      const std::string& descriptor = linkUtf8(pool, nat.descriptor_index);
      const std::wstring key = wideOf(name + descriptor);
      // The file's own methods win over builtins and the valueOf case when name and descriptor
      // agree, whichever class the reference names.
      const bool own = mMethodIndex.find(key) != mMethodIndex.end();
      if (!own && m->classIndex == builtinsIndex) {
        const int index = BuiltinRegistry::findIndex(builtins, name, descriptor);
        if (index >= 0) {
          // The payload is the registry position, so the lookup by name happens here and not at
          // each call.
          setEntry(i, CPEntry::BUILTIN, new int32_t(index));
          if (name == "_$getHandle" && descriptor != "(Ljava/lang/String;)D")
            mHandleCallSites.push_back(static_cast<int32_t>(i)); // the pool is walked upwards
          if (name == "_$appendDynamicImportCount")
            mUsesDynamicImportCounts = true;
        } else if (name == "_$createShape") {
          // No payload is needed; the kind alone identifies the operation.
          setEntry(i, CPEntry::CREATE_SHAPE, nullptr);
        } else if (name == "_$createShapeSpecial") {
          setEntry(i, CPEntry::CREATE_SHAPE_SPECIAL, nullptr);
        } else {
          throw std::invalid_argument("Non-recognized builtin method '" + name + descriptor + "'.");
        }
      } else if (!own && name == "valueOf") {
        // Cuts the simple name of the return type out of the descriptor:
        // "(Ljava/lang/String;)Lx/y/Axis;" yields "Axis", from after the last slash up to the
        // closing semicolon. An empty descriptor yields an empty name.
        const size_t slash = descriptor.rfind('/');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        const size_t end = descriptor.empty() ? 0 : descriptor.size() - 1;
        mEnumTypeNames.push_back(wideOf(start < end ? descriptor.substr(start, end - start) : std::string()));
        // The payload indexes mEnumTypeNames, so the name has to be appended first.
        setEntry(i, CPEntry::ENUM_VALUE_OF, new int32_t(static_cast<int32_t>(mEnumTypeNames.size() - 1)));
      } else if (!own && startsWith(linkClassName(pool, m->classIndex), "com/ostrell/gc/")) {
        throw std::invalid_argument("Non-recognized method '" + name + descriptor + "' (classIndex " +
                                    std::to_string(m->classIndex) + ").");
      } else {
        auto ref = std::make_unique<MethodRef>();
        // ownerOf() can throw, so the reference stays in a unique_ptr until setEntry() takes it.
        ref->mOwner = ownerOf(m->classIndex, name + descriptor);
        ref->mName = wideOf(name);
        ref->mDescriptor = wideOf(descriptor);
        ref->mKey = key;
        setEntry(i, CPEntry::METHOD, ref.release());
      }
    } else if (const auto* f = dynamic_cast<const CPEFieldRef*>(e)) {
      const std::string& className = linkClassName(pool, f->classIndex);
      const auto& nat = linkEntryAs<CPENameAndType>(pool, f->nameAndTypeIndex, "NameAndType");
      const std::string& name = linkUtf8(pool, nat.name_index);
      const std::string& descriptor = linkUtf8(pool, nat.descriptor_index);
      if (startsWith(className, "com/ostrell/gc/")) {
        const std::string enumName = className.substr(className.rfind('/') + 1);
        // A field of a gc class is treated as an enum constant and resolved to its number now; a
        // negative result means the name is unknown and stops the link.
        const int32_t value = EnumRegistry::instance().getValue(wideOf(enumName), wideOf(name));
        if (value < 0)
          throw std::invalid_argument("Enum '" + enumName + "' does not have value '" + name + "' in map!");
        auto constant = std::make_shared<Enum>();
        constant->mValue = value;
        constant->mName = wideOf(enumName + "." + name);
        setEntry(i, CPEntry::ENUM_CONSTANT, new std::shared_ptr<Enum>(std::move(constant)));
      } else {
        auto ref = std::make_unique<FieldRef>();
        ref->mOwner = ownerOf(f->classIndex, name);
        ref->mName = wideOf(name);
        ref->mDescriptor = wideOf(descriptor);
        setEntry(i, CPEntry::FIELD, ref.release());
      }
    }
  }

  // Every method's stack shape is proved once here, so the interpreter can
  // run it without per-instruction checks. A method the proof does not cover
  // still links and runs on the checked loop: refusing the whole file would
  // also take away the rules that never reach it. Where each call puts the
  // method's locals is derived here too, rather than at every call.
  for (const auto& method : mMethods) {
    // By this point the entries that the method's instructions refer to by pool index have been
    // linked.
    BytecodeVerifier::verify(*method);
    method->deriveCallLayout();
  }

  RuleFileInfoImpl::registerAttributeTypes(*mRuleFileInfo, mAttributeTypes, mCompilerVersion);
  for (const auto& warning : warnings)
    vrdx::LogFormatter(vrd::LOG_WARNING, std::string("SRB file contains warning '%s'")) % warning;
  // Stored last, so a link that throws leaves mWarnings as it was.
  mWarnings = std::move(warnings);
}
