//===- core/rules/SRB.cpp - Linked rule-file model, loader and queries ----===//
#include "core/rules/SRB.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFwd.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <stdexcept>

// Links a main rule file with the files it imports and answers lookups on the resulting graph of
// models. Loading creates the loader, then resolveImports walks the constant pool of the main
// model and of the models it reaches, turning class, field and method references into plain
// pointers to objects that the models own. Only then are the imported descriptions counted against
// the limits and merged into the main one under dotted prefixes. Later queries climb the
// superclass chain through those pointers, so they depend on loading having finished. The import
// root queries fill their caches on first use and share one mutex for that.
SRB::CPEntry::~CPEntry() = default;

SRB::SRB() = default;

SRB::~SRB() {
  // The loader's models may point into this one; they go first.
  mLoader.reset();
  // The payload is an untyped pointer, so each kind has to be deleted as exactly the type it was
  // stored as. A new kind with a payload needs its own case here.
  for (auto& entry : mCPEntries) {
    if (!entry)
      continue;
    switch (entry->mKind) {
    case CPEntry::STRING: delete static_cast<std::shared_ptr<std::wstring>*>(entry->mPayload); break;
    case CPEntry::DOUBLE: delete static_cast<double*>(entry->mPayload); break;
    case CPEntry::INT:
    case CPEntry::BUILTIN:
    case CPEntry::ENUM_VALUE_OF: delete static_cast<int32_t*>(entry->mPayload); break;
    case CPEntry::CLASS: delete static_cast<ClassRef*>(entry->mPayload); break;
    case CPEntry::FIELD: delete static_cast<FieldRef*>(entry->mPayload); break;
    case CPEntry::METHOD: delete static_cast<MethodRef*>(entry->mPayload); break;
    case CPEntry::ENUM_CONSTANT: delete static_cast<std::shared_ptr<Enum>*>(entry->mPayload); break;
    // The two CREATE_SHAPE kinds carry no payload, so there is nothing to release.
    default: break;
    }
  }
}

SRBLoader::~SRBLoader() = default;

// Class chains are acyclic in sane files; the bound keeps a looping one finite.
static constexpr size_t kMaxChainLength = 4096;

// One shared instance for "no import root". The root caches read a null pointer as "not computed
// yet", so an empty result must still be a non-null pointer.
static const std::shared_ptr<const std::wstring>& sharedEmptyText() {
  static const std::shared_ptr<const std::wstring> empty = std::make_shared<const std::wstring>();
  return empty;
}

// "Default$imp$Parcel" gives "Default"; a name that starts with '$' gives an empty string, just
// like one without any.
std::wstring methodBaseName(const std::wstring& name) {
  const size_t dollar = name.find(L'$');
  return dollar == std::wstring::npos ? std::wstring() : name.substr(0, dollar);
}

// Unset class indices are -1, so a negative index is an ordinary case that ends in null before the
// vector is touched.
SRB::CPEntry* SRB::entryOfKind(int32_t index, int32_t kind) const {
  const auto i = static_cast<size_t>(index);
  if (index < 0 || i >= mCPEntries.size() || !mCPEntries[i] || mCPEntries[i]->mKind != kind)
    return nullptr;
  return mCPEntries[i].get();
}

// Null has several causes: there is no superclass entry, the entry is not a rule class, or
// resolveImports has not reached it yet. Chain walks done before resolution therefore stop early.
SRB* SRB::getSuperModel() const {
  const CPEntry* entry = entryOfKind(mSuperClassIndex, CPEntry::CLASS);
  return entry == nullptr ? nullptr : entry->classRef().mResolved;
}

// Stops at a model without a superclass or one that names itself. In a longer loop the walk ends
// after kMaxChainLength steps, on whichever model it has reached.
const SRB* SRB::getTopOfChain() const {
  const SRB* model = this;
  for (size_t steps = 0; steps < kMaxChainLength; ++steps) {
    const SRB* next = model->getSuperModel();
    if (next == nullptr || next == model)
      break;
    model = next;
  }
  return model;
}

SRB* SRB::getTopOfChain() {
  return const_cast<SRB*>(static_cast<const SRB*>(this)->getTopOfChain());
}

// The first non-null answer of \p lookup along the class chain of \p model.
template <typename T, typename Lookup> static T* findAlongChain(const SRB* model, Lookup lookup) {
  // The starting model is asked first, so a declaration in a subclass hides one of the same name
  // further up.
  for (size_t steps = 0; model != nullptr && steps < kMaxChainLength; ++steps, model = model->getSuperModel())
    if (T* found = lookup(*model))
      return found;
  return nullptr;
}

// The index maps a key to a position in mMethods. Stubs added by resolveImports are in that index
// too, so the result may be a stub.
SRB::Method* SRB::findMethod(const std::wstring& key) const {
  return findAlongChain<Method>(this, [&](const SRB& model) -> Method* {
    const auto found = model.mMethodIndex.find(key);
    return found == model.mMethodIndex.end() ? nullptr : model.mMethods[static_cast<size_t>(found->second)].get();
  });
}

SRB::Field* SRB::findField(const std::wstring& name) const {
  return findAlongChain<Field>(this, [&](const SRB& model) -> Field* {
    const auto found = model.mFieldIndex.find(name);
    return found == model.mFieldIndex.end() ? nullptr : model.mFields[static_cast<size_t>(found->second)].get();
  });
}

// Precondition: the index names an existing entry whose payload is an int32_t, that is INT,
// BUILTIN or ENUM_VALUE_OF. Unlike getEnumConstant, this does not test the kind.
int32_t SRB::getIntConstant(int32_t index) const {
  return mCPEntries[static_cast<size_t>(index)]->intValue();
}

std::shared_ptr<SRB::Enum> SRB::getEnumConstant(int32_t index) const {
  const CPEntry* entry = entryOfKind(index, CPEntry::ENUM_CONSTANT);
  return entry == nullptr ? nullptr : entry->enumValue();
}

std::wstring SRB::getClassName() const {
  const CPEntry* entry = entryOfKind(mThisClassIndex, CPEntry::CLASS);
  return entry == nullptr ? std::wstring() : entry->classRef().mName;
}

// ---------------------------------------------------------------------------
// Loading

// The top of the superclass chain of an import field's class: the imported
// file proper. Null for other fields and before the superclass is resolved.
static const SRB* importedTopOf(const SRB::Field& field) {
  if (field.mKind != 0 || field.mImportClass == nullptr || field.mImportClass->getSuperModel() == nullptr)
    return nullptr;
  return field.mImportClass->getSuperModel()->getTopOfChain();
}

void SRB::load(const std::wstring& key, const vrdx::ResolveMap* resolveMap) {
  // A second call has no effect, even with another key or resolve map.
  if (mImportsResolved)
    return;
  // From compiler version 2.0 on, a '$' in the class name marks a file that cannot serve as the
  // main one.
  if (!(mCompilerVersion < util::Version{2, 0}) && getClassName().find(L'$') != std::wstring::npos)
    throw std::invalid_argument("Detected invalid SRB. Only main SRB can be generated.");
  mLoader = std::make_unique<SRBLoader>(this, key, resolveMap);
  // The main model takes id 1, so the loader numbers its imports from 2 in the order they are
  // linked.
  mLoadId = 1;
  mLoader->mNextLoadId = 2;
  resolveImports(*mLoader);

  // The totals start with the main file's own entries, so the entry limit covers the whole merged
  // description and the reserve below fits it.
  uint64_t attributeCount = mRuleFileInfo->getNumAttributes();
  uint64_t ruleCount = mRuleFileInfo->getNumRules();
  // The main model is on the path from the start, so an import that leads back to it is skipped.
  // Counting pops what it pushes, which lets the merge reuse the same path.
  std::vector<const SRB*> path{this};
  uint64_t instanceCount = 0;
  for (const auto& field : mFields)
    if (const SRB* import = importedTopOf(*field))
      import->countImportedEntries(attributeCount, ruleCount, &path, &instanceCount);
  mRuleFileInfo->reserve(attributeCount, ruleCount);
  for (const auto& field : mFields)
    if (const SRB* import = importedTopOf(*field))
      mergeImportedInfo(*import, field->mName + L".", field->mHidden, field->mHiddenNames, &path);
  for (const auto& loaded : mLoader->mLoaded)
    mWarnings.insert(mWarnings.end(), loaded.second->mWarnings.begin(), loaded.second->mWarnings.end());
  // The imports' descriptions can go only after the merge is complete, because one model may be
  // merged several times under different prefixes.
  for (auto& loaded : mLoader->mLoaded) {
    SRB& model = *loaded.second;
    model.mRuleFileInfo.reset();
    model.mAttributeTypes.clear();
    model.mWarnings.clear();
  }
}

// A model on \p path is being counted or merged around this call: files that
// import each other would otherwise recurse without end.
static bool enterPath(std::vector<const SRB*>& path, const SRB* model) {
  // The path is a stack of the models being visited, not a set of those already seen. A library
  // reached through two separate fields is therefore entered twice, once per prefix.
  if (std::find(path.begin(), path.end(), model) != path.end())
    return false;
  path.push_back(model);
  return true;
}

void SRB::countImportedEntries(uint64_t& attributeCount, uint64_t& ruleCount, std::vector<const SRB*>* path,
                               uint64_t* instanceCount) const {
  std::vector<const SRB*> ownPath;
  std::vector<const SRB*>& p = path != nullptr ? *path : ownPath;
  if (!enterPath(p, this))
    return;
  // The count is raised before the test, so instance 65536 still passes and the next one throws.
  if (instanceCount != nullptr && ++*instanceCount > kMaxImportInstances)
    throw std::runtime_error(
        "Too many imports: the merged rule file description would hold more than 65536 import instances.");
  if (mRuleFileInfo) {
    attributeCount += mRuleFileInfo->getNumAttributes();
    ruleCount += mRuleFileInfo->getNumRules();
  }
  // Tested after each model rather than at the end, so a rapidly multiplying import tree stops
  // early.
  if (attributeCount + ruleCount > kMaxMergedEntries)
    throw std::runtime_error(
        "Too many imports: the merged rule file description would hold more than 1000000 attributes and rules.");
  for (const auto& field : mFields)
    if (const SRB* import = importedTopOf(*field))
      import->countImportedEntries(attributeCount, ruleCount, &p, instanceCount);
  // Leaving the path lets a sibling field enter the same model again.
  p.pop_back();
}

void SRB::mergeImportedInfo(const SRB& import, const std::wstring& prefix, bool hidden,
                            const std::set<std::wstring>& hiddenNames, std::vector<const SRB*>* path) {
  std::vector<const SRB*> ownPath;
  std::vector<const SRB*>& p = path != nullptr ? *path : ownPath;
  if (!enterPath(p, &import))
    return;
  if (import.mRuleFileInfo)
    mRuleFileInfo->appendImported(*import.mRuleFileInfo, prefix, hidden, hiddenNames);
  // Assignment by prefixed name: if the name is already in the table, the later type replaces it.
  for (const auto& type : import.mAttributeTypes)
    mAttributeTypes[withImportPrefix(type.first, prefix)] = type.second;
  // Prefixes grow with depth: field "sub" inside an import merged under "imp." gives "imp.sub.".
  // Hiding passes down to nested imports, while the set of hidden names comes from the nearest
  // field alone.
  for (const auto& field : import.mFields)
    if (const SRB* next = importedTopOf(*field))
      mergeImportedInfo(*next, prefix + field->mName + L".", hidden || field->mHidden, field->mHiddenNames, &p);
  p.pop_back();
}

void SRB::resolveImports(SRBLoader& loader) {
  if (mImportsResolved)
    return;
  // Set before the recursion below, so that files importing each other end here instead of calling
  // back and forth without end.
  mImportsResolved = true;
  for (auto& entry : mCPEntries) {
    if (!entry || entry->mKind != CPEntry::CLASS || entry->classRef().mKind != ClassRef::RULE_CLASS)
      continue;
    ClassRef& ref = entry->classRef();
    // loadClass returns a model or throws, so the pointer can be used right away. A reference to
    // the file's own class yields this same model.
    ref.mResolved = loader.loadClass(ref.mName);
    ref.mResolved->resolveImports(loader);
    if (ref.mResolved->mUsesDynamicImportCounts)
      mUsesDynamicImportCounts = true;
  }
  // Fields and methods need separate passes after the classes: their owners are class entries of
  // the pool, which may stand at any position and must have their models first.
  for (auto& entry : mCPEntries) {
    if (!entry || entry->mKind != CPEntry::FIELD)
      continue;
    FieldRef& ref = entry->fieldRef();
    ref.mResolved = ref.mOwner->mResolved != nullptr ? ref.mOwner->mResolved->findField(ref.mName) : nullptr;
  }
  for (auto& entry : mCPEntries) {
    if (!entry || entry->mKind != CPEntry::METHOD)
      continue;
    MethodRef& ref = entry->methodRef();
    SRB* owner = ref.mOwner->mResolved;
    // Strings and arrays have no model to search: such a method stays unresolved.
    if (ref.mOwner->mKind == ClassRef::OBJECT || owner == nullptr)
      continue;
    ref.mResolved = owner->findMethod(ref.mKey);
    if (ref.mResolved != nullptr)
      continue;
    // The stub goes to the top of the chain under the reference's key. Later references with that
    // key, from any class below that top, find it through findMethod and share it instead of
    // adding another.
    SRB* top = owner->getTopOfChain();
    auto stub = std::make_unique<Method>();
    stub->mIsStub = true;
    stub->mName = ref.mName;
    stub->mDescriptor = ref.mDescriptor;
    stub->mBaseName = methodBaseName(ref.mName);
    stub->mOwner = owner;
    stub->deriveCallLayout();
    // The index is the position the stub is about to take, so it must be read before the
    // push_back.
    stub->mIndex = static_cast<int32_t>(top->mMethods.size());
    top->mMethodIndex[ref.mKey] = stub->mIndex;
    // The raw pointer is taken before ownership moves. It stays valid when mMethods grows, since
    // the vector holds pointers and not the methods themselves.
    ref.mResolved = stub.get();
    top->mMethods.push_back(std::move(stub));
  }
  for (auto& field : mFields) {
    if (field->mKind != 0)
      continue;
    const std::wstring& d = field->mDescriptor;
    // Drops the first and last character of the descriptor: "LImp;" names class "Imp". A
    // descriptor shorter than two characters gives an empty name.
    field->mImportClass = loader.loadClass(d.size() >= 2 ? d.substr(1, d.size() - 2) : std::wstring());
  }
}

// ---------------------------------------------------------------------------
// Loading one import

static StreamAdaptorSource& streamAdaptorSource() {
  // Built on first use, so it does not depend on the order of static initialisation. No lock
  // guards it; replace the source only while no load is running.
  static StreamAdaptorSource source;
  return source;
}

void SRBLoader::setStreamAdaptorSource(StreamAdaptorSource source) {
  streamAdaptorSource() = std::move(source);
}

static std::shared_ptr<vrdx::StreamAdaptor> openStreamAdaptor(const std::shared_ptr<vrdx::URI>& uri) {
  if (streamAdaptorSource())
    return streamAdaptorSource()(uri);
  return vrdx::ExtensionManager::instance().createStreamAdaptor(uri);
}

std::string percentEncodeUnreserved(const std::string& bytes) {
  const std::string& digits = util::getHexDigits();
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // A plain char may be negative for bytes from 0x80 on, which would spoil the comparisons and
    // the digit index. As an example, '$' (0x24) becomes "%24".
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(digits[b >> 4]);
      out.push_back(digits[b & 15]);
    }
  }
  return out;
}

SRB* SRBLoader::loadClass(const std::wstring& name) {
  // The main model is not in mLoaded, so it has to be matched by name first.
  if (name == mMain->getClassName())
    return mMain;
  const auto loaded = mLoaded.find(name);
  if (loaded != mLoaded.end())
    return loaded->second.get();

  // Imports take the main file's extension, including the dot: key "dir/main.x" gives ".x".
  const std::wstring extension = mKey.substr(mKey.rfind(L'.')); // npos: std::out_of_range
  // A memory URI has no directory to look in. The test comes after the lookups above, so a main
  // file that refers only to itself can still be loaded from memory.
  if (mKey.compare(0, 9, L"memory://") == 0)
    throw std::invalid_argument("Cannot resolve SRB from memory URI of main SRB.");
  std::wstring directory = mKey;
  for (auto& c : directory)
    if (c == L'\\')
      c = L'/';
  // The directory keeps its trailing slash: "C:\rules\main.x" gives "C:/rules/". A key without a
  // slash gives an empty directory.
  const size_t slash = directory.rfind(L'/');
  directory = slash == std::wstring::npos ? std::wstring() : directory.substr(0, slash + 1);

  std::shared_ptr<vrdx::URI> uri;
  // The resolve map is asked with the plain class name; percent-encoding applies only to the
  // fallback URI below.
  if (mResolveMap != nullptr)
    uri = mResolveMap->resolveKey(directory + name + extension);
  if (!uri) {
    // Encoding works on bytes, hence the detour through the narrow string. Only the name is
    // encoded; the directory and extension are used as they stand in the key.
    const std::wstring encoded = util::toUTF16FromOSNarrow(percentEncodeUnreserved(util::toOSNarrowFromUTF16(name)));
    uri = vrdx::URI::create(directory + encoded + extension);
  }
  const auto adaptor = openStreamAdaptor(uri);
  std::istream* stream = adaptor->createStream(uri);
  if (stream == nullptr || !stream->good()) {
    // A stream that was created but is not readable must still go back to its adaptor before the
    // throw.
    if (stream != nullptr)
      adaptor->destroyStream(stream);
    const std::string text = "StreamAdaptor::resolve() : invalid stream, cannot decode uri '" + uri->string() + "'";
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string("%1%")) % text;
    throw std::runtime_error(text);
  }
  auto model = std::make_unique<SRB>();
  try {
    model->link(*stream, &mMain->mCompilerVersion);
    // Models are cached under the requested name, so a file that declares another class must be
    // rejected before it is stored.
    const std::wstring className = model->getClassName();
    if (className != name)
      throw std::invalid_argument("Detected invalid class name '" + util::toOSNarrowFromUTF16(className) +
                                  "'. Expected '" + util::toOSNarrowFromUTF16(name) + "'.");
  } catch (...) {
    // The adaptor created the stream and has to destroy it on the failure path too; the
    // half-linked model is freed by its unique_ptr.
    adaptor->destroyStream(stream);
    throw;
  }
  model->mLoadId = mNextLoadId++;
  SRB* result = model.get();
  // Stored before the caller resolves the model's own imports, so a reference back to this class
  // finds the entry instead of loading the file again.
  mLoaded.emplace(name, std::move(model));
  adaptor->destroyStream(stream);
  return result;
}

// ---------------------------------------------------------------------------
// Start rules and import prefixes

std::shared_ptr<void> Object::getSharedValue(const SRB::Field* field) const {
  const auto found = mReferences.find(field);
  return found == mReferences.end() ? nullptr : found->second;
}

int32_t Object::getBoolValue(const SRB::Field* field) const {
  const auto found = mBools.find(field);
  return found == mBools.end() ? 0 : found->second;
}

double Object::getFloatValue(const SRB::Field* field) const {
  const auto found = mFloats.find(field);
  return found == mFloats.end() ? 0.0 : found->second;
}

void Object::setSharedValue(const SRB::Field* field, std::shared_ptr<void> value) {
  // The value is stored without its type. Readers cast it by the field's kind, for example Object
  // for kind 0 and std::wstring for kind 3, so the caller must store a matching one.
  mReferences.insert_or_assign(field, std::move(value));
}

void Object::setFloatValue(const SRB::Field* field, double value) {
  mFloats.insert_or_assign(field, value);
}

void Object::setBoolValue(const SRB::Field* field, int32_t value) {
  mBools.insert_or_assign(field, value);
}

std::pair<std::shared_ptr<Object>, SRB::Method*> SRB::findStartRule(const std::shared_ptr<Object>& object,
                                                                    const std::wstring& ruleName) const {
  if (ruleName.empty())
    return {nullptr, nullptr};
  // Files from before version 2.0 are searched in this model's own index only, without its
  // superclasses, and the object part of the answer stays null.
  if (mCompilerVersion < util::Version{2, 0}) {
    const auto found = mMethodIndex.find(ruleName + L"()V");
    return {nullptr, found == mMethodIndex.end() ? nullptr : mMethods[static_cast<size_t>(found->second)].get()};
  }
  return findImportedStartRule(object, ruleName);
}

// Follows import fields from object to object. "Default$imp$Parcel" splits into head "Default$"
// and rest "imp$Parcel"; once "imp" yields an object, the rest is "Parcel" and "Default$Parcel()V"
// is looked up in that object's class.
std::pair<std::shared_ptr<Object>, SRB::Method*> SRB::findImportedStartRule(const std::shared_ptr<Object>& object,
                                                                            const std::wstring& ruleName) const {
  const size_t dollar = ruleName.find(L'$');
  const std::wstring head = dollar == std::wstring::npos ? std::wstring() : ruleName.substr(0, dollar + 1);
  std::wstring rest = dollar == std::wstring::npos ? ruleName : ruleName.substr(dollar + 1);
  std::shared_ptr<Object> current = object;
  for (size_t next = rest.find(L'$'); next != std::wstring::npos && current; next = rest.find(L'$')) {
    const SRB::Field* field = current->mClass != nullptr ? current->mClass->findField(rest.substr(0, next)) : nullptr;
    std::shared_ptr<void> value = field != nullptr && field->mKind == 0 ? current->getSharedValue(field) : nullptr;
    // A segment that is no import field, or holds no object, stays in the name, so the lookup
    // below uses it unshortened in the class reached so far.
    if (!value)
      break;
    current = std::static_pointer_cast<Object>(value);
    rest = rest.substr(next + 1);
  }
  const SRB* model = current && current->mClass != nullptr ? current->mClass : this;
  // The object is returned even when the method is null, so callers must test the method.
  return {current, model->findMethod(head + rest + L"()V")};
}

std::shared_ptr<std::wstring> getImportPrefix(const Object& object) {
  const SRB::Field* field = object.mClass != nullptr ? object.mClass->findField(L"_$importPrefix") : nullptr;
  // Kind 3 is a string field, which is what makes the cast below valid.
  if (field == nullptr || field->mKind != 3)
    return nullptr;
  return std::static_pointer_cast<std::wstring>(object.getSharedValue(field));
}

void applyImportPrefix(const Object& object, std::wstring& name) {
  const auto prefix = getImportPrefix(object);
  if (prefix)
    name = withImportPrefix(name, *prefix);
}

std::wstring stripDynamicImportCounts(const std::wstring& prefix) {
  std::wstring s = prefix;
  if (s.empty())
    return s;
  // "a-1.b-22.c" first becomes "a.b-22.c", then "a.b.c". After each cut the '.' sits at position
  // d, so the search goes on just behind it.
  for (size_t d = s.find(L'-'); d != std::wstring::npos; d = s.find(L'-', d + 1)) {
    const size_t dot = s.find(L'.', d + 1);
    s = s.substr(0, d) + s.substr(dot); // no later '.': std::out_of_range
  }
  return s;
}

std::shared_ptr<const std::wstring> SRB::importRootForPrefix(const std::wstring& prefix, const RuleFileInfoImpl& info) {
  // The match carries over to later arguments and annotations: the first "path" that follows the
  // matching "fullPrefix" wins, so their order in the annotations matters.
  bool matched = false;
  const std::wstring* path = nullptr;
  for (size_t a = 0; a < info.mAnnotations.size() && path == nullptr; ++a) {
    const AnnotationImpl& annotation = info.mAnnotations[a];
    if (annotation.mName != L"_$IMPORTS")
      continue;
    for (const auto& argument : annotation.mArguments) {
      if (!matched && argument.mKey == L"fullPrefix" && argument.mString == prefix) {
        matched = true;
      } else if (matched && argument.mKey == L"path") {
        path = &argument.mString;
        break;
      }
    }
  }
  if (path == nullptr)
    throw util::RuntimeErrorST("SPU: internal error - import path not found!");
  // Only a path of the form "/lib/sub" has a root, here "lib". A relative path, or one with a
  // single leading slash such as "/sub", gives the empty text.
  if (path->empty() || (*path)[0] != L'/')
    return sharedEmptyText();
  const size_t second = path->find(L'/', 1);
  if (second == std::wstring::npos)
    return sharedEmptyText();
  return std::make_shared<const std::wstring>(path->substr(1, second - 1));
}

std::shared_ptr<const std::wstring> SRB::importRootForObject(const Object& object, const RuleFileInfoImpl& info) {
  std::lock_guard<std::mutex> lock(mImportRootMutex);
  // The root is cached per model, not per object: the first object asked about decides the answer
  // for later ones.
  if (mImportRoot)
    return mImportRoot;
  const auto prefix = getImportPrefix(object);
  std::shared_ptr<const std::wstring> root;
  if (!prefix || prefix->empty()) {
    root = sharedEmptyText();
  } else {
    const std::wstring stripped = stripDynamicImportCounts(*prefix);
    if (getSuperModel() == nullptr) {
      // Cuts the trailing dot, as "fullPrefix" is compared without it: "a.b." is looked up as
      // "a.b".
      root = importRootForPrefix(stripped.substr(0, stripped.size() - 1), info);
    } else {
      // With a superclass the last segment is dropped as well: "a.b." is looked up as "a", while
      // "a." has no outer import and gives the empty text. The search starts before the trailing
      // dot so that it does not find that one.
      const size_t dot = stripped.size() >= 2 ? stripped.rfind(L'.', stripped.size() - 2) : std::wstring::npos;
      root = dot == std::wstring::npos ? sharedEmptyText() : importRootForPrefix(stripped.substr(0, dot), info);
    }
  }
  mImportRoot = root;
  return root;
}

std::shared_ptr<const std::wstring> SRB::importRootForMethod(int32_t methodPosition) {
  std::lock_guard<std::mutex> lock(mImportRootMutex);
  const auto position = static_cast<size_t>(methodPosition);
  // resolveImports may have added stubs to mMethods, so the cache is sized to the current count at
  // the time of the call.
  if (mMethodImportRoots.size() < mMethods.size())
    mMethodImportRoots.resize(mMethods.size());
  if (position < mMethodImportRoots.size() && mMethodImportRoots[position])
    return mMethodImportRoots[position];
  // at() throws std::out_of_range for a position outside mMethods, which includes a negative one
  // after the cast.
  const std::wstring& name = mMethods.at(position)->mName;
  const size_t first = name.find(L'$');
  const size_t last = name.rfind(L'$');
  std::shared_ptr<const std::wstring> root;
  // The import path lies between the first and the last '$', so a name with fewer than two has
  // none.
  if (first == std::wstring::npos || first == last) {
    root = sharedEmptyText();
  } else {
    std::wstring text = name.substr(first + 1, last - first - 1);
    bool empty = false;
    if (text.size() >= 4 && (text.compare(0, 4, L"_$r_") == 0 || text.compare(0, 4, L"_$f_") == 0)) {
      // After either marker the last segment is dropped too: "_$r_a$b" gives "a". If the only '$'
      // is the marker's own at position 1, no import path remains.
      const size_t lastDollar = text.rfind(L'$');
      if (lastDollar == 1)
        empty = true;
      else
        text = text.substr(4, lastDollar - 4);
    }
    if (empty) {
      root = sharedEmptyText();
    } else {
      // Method names separate imports with '$', the annotations with '.': "Default$a$b$Rule" is
      // looked up as "a.b".
      for (auto& c : text)
        if (c == L'$')
          c = L'.';
      // Needs this model's description, which load releases for imported models, so a name with an
      // import path can be resolved only on a model that still has one.
      root = importRootForPrefix(text, *mRuleFileInfo);
    }
  }
  // Reached only on success; if the lookup throws, the slot stays null and the next call tries
  // again.
  mMethodImportRoots[position] = root;
  return root;
}
