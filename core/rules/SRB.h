//===- core/rules/SRB.h - Linked model of a compiled rule file ------------===//
//
// One rule class linked against the builtin and enum registries, with its
// imports loaded and linked by the loader of the main file. Shared by all
// worker threads after decoding; read without locks except for the two
// caches that name their own mutexes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_SRB_H
#define VRD_CORE_RULES_SRB_H

#include "core/rules/CallLayout.h"
#include "core/rules/QuickCode.h"
#include "core/rules/RuleFileInfoImpl.h"

#include "util/Version.h"

#include <tsl/ordered_map.h>

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {
class ResolveMap;
class StreamAdaptor;
class URI;
} // namespace vrdx

class Object;
class SRBLoader;

class SRB {
public:
  /// Bounds of one main file's merged description: every import instance
  /// (each import field of each imported file) and every attribute and rule
  /// of them is one entry. Real rule sets stay far below both.
  static constexpr uint64_t kMaxImportInstances = uint64_t(1) << 16;
  static constexpr uint64_t kMaxMergedEntries = 1000000;

  struct Method;
  struct Field;

  /// A class constant of a recognised class.
  struct ClassRef {
    enum Kind : int32_t { RULE_CLASS = 0, OBJECT = 1, STRING = 2, FLOAT_ARRAY = 3, BOOL_ARRAY = 4, STRING_ARRAY = 5 };
    int32_t mKind = RULE_CLASS;
    std::wstring mName;
    SRB* mResolved = nullptr; ///< model of a rule class, set by the loader; not owned
  };

  /// A field reference to a rule class.
  struct FieldRef {
    ClassRef* mOwner = nullptr; ///< payload of the reference's class entry; not owned
    std::wstring mName;
    std::wstring mDescriptor;
    Field* mResolved = nullptr; ///< set by the loader; null when no model of the chain declares it
  };

  /// A method reference to a rule method.
  struct MethodRef {
    ClassRef* mOwner = nullptr; ///< not owned
    std::wstring mName;
    std::wstring mDescriptor;
    std::wstring mKey; ///< name followed directly by the descriptor
    Method* mResolved = nullptr;
  };

  /// An enumeration constant: its registry value and "Enum.constant".
  struct Enum {
    int32_t mValue = -1;
    std::wstring mName;
  };

  /// One linked constant-pool entry. The payload belongs to the model, which
  /// releases it by kind.
  class CPEntry {
  public:
    enum Kind : int32_t {
      STRING = 0,               ///< std::shared_ptr<std::wstring>
      DOUBLE = 1,               ///< double
      INT = 2,                  ///< int32_t
      CLASS = 3,                ///< ClassRef
      FIELD = 4,                ///< FieldRef
      METHOD = 5,               ///< MethodRef
      BUILTIN = 6,              ///< int32_t builtin index
      CREATE_SHAPE = 7,         ///< none
      CREATE_SHAPE_SPECIAL = 8, ///< none
      ENUM_VALUE_OF = 9,        ///< int32_t index into mEnumTypeNames
      ENUM_CONSTANT = 10        ///< std::shared_ptr<Enum>
    };
    CPEntry(int32_t kind, void* payload) : mKind(kind), mPayload(payload) {}
    CPEntry(const CPEntry&) = delete;
    CPEntry& operator=(const CPEntry&) = delete;
    /// Does not release the payload.
    virtual ~CPEntry();

    const ClassRef& classRef() const { return *static_cast<const ClassRef*>(mPayload); }
    ClassRef& classRef() { return *static_cast<ClassRef*>(mPayload); }
    FieldRef& fieldRef() const { return *static_cast<FieldRef*>(mPayload); }
    MethodRef& methodRef() const { return *static_cast<MethodRef*>(mPayload); }
    int32_t intValue() const { return *static_cast<const int32_t*>(mPayload); }
    double doubleValue() const { return *static_cast<const double*>(mPayload); }
    const std::shared_ptr<std::wstring>& stringValue() const {
      return *static_cast<const std::shared_ptr<std::wstring>*>(mPayload);
    }
    const std::shared_ptr<Enum>& enumValue() const { return *static_cast<const std::shared_ptr<Enum>*>(mPayload); }

    int32_t mKind;
    void* mPayload;
  };

  /// A method read from the class file, or a stub for a method that no model
  /// of a chain declares.
  struct Method {
    int32_t mIndex = -1;
    int32_t mClassFileIndex = -1;
    bool mIsStub = false;
    int32_t mMaxStack = -1;
    int32_t mArgumentCount = 0;
    int32_t mLocalSlotCount = 0;
    std::vector<int32_t> mLocalKinds;        ///< 0 int/bool, 1 double, 2 reference
    std::vector<int32_t> mArrayElementKinds; ///< -1 none, 0 bool, 1 float, 2 string
    std::vector<uint8_t> mCode;
    bool mIsPublic = true;
    bool mIsStatic = true;
    std::wstring mName;
    std::wstring mBaseName; ///< name before its first '$'; empty without '$'
    std::wstring mDescriptor;
    SRB* mOwner = nullptr; ///< not owned
    /// Filled by the bytecode verifier (core/rules/BytecodeVerifier.h): set
    /// when the operand-stack shape of every reachable instruction is proved.
    bool mVerified = false;
    /// Most entries the code keeps above its frame's stack base.
    int32_t mVerifiedMaxDepth = 0;
    /// Per code offset: the entries above the stack base where a reachable
    /// instruction starts, -1 elsewhere.
    std::vector<int32_t> mVerifiedDepth;
    /// Per code offset: the kind of the top entry there (0 int, 1 double,
    /// 2 reference), -1 when there is none.
    std::vector<int8_t> mVerifiedTopKind;
    /// The verified code decoded once for the interpreter; empty otherwise.
    QuickCode mQuickCode;
    /// Where a call puts the locals, derived from mArgumentCount,
    /// mLocalKinds and mLocalSlotCount when the method is linked; a record
    /// changed afterwards derives it again. A call of a record without one
    /// derives it for that call.
    CallLayout mCallLayout;

    void deriveCallLayout() { mCallLayout.derive(mArgumentCount, mLocalKinds, mLocalSlotCount); }
  };

  struct Field {
    int32_t mKind = 0; ///< 0 import, 1 bool, 2 float, 3 string, 4-6 arrays, 7 split node
    bool mIsStatic = false;
    std::wstring mName;
    std::wstring mDescriptor;
    bool mHidden = false;
    std::set<std::wstring> mHiddenNames;
    SRB* mImportClass = nullptr; ///< kind 0: the loaded model; not owned
  };

  using NameIndex = tsl::ordered_map<std::wstring, int32_t>;

  SRB();
  SRB(const SRB&) = delete;
  SRB& operator=(const SRB&) = delete;
  virtual ~SRB();

  /// Fills this empty model from one class file. \p mainCompilerVersion is
  /// null for the main file; an import must have exactly that version.
  /// Throws on every failure; what was linked so far stays, and
  /// mRuleFileInfo is always set afterwards.
  void link(std::istream& in, const util::Version* mainCompilerVersion);

  /// Loads and links the imports of this main model under \p key and merges
  /// their descriptions into this one. Throws on failure.
  void load(const std::wstring& key, const vrdx::ResolveMap* resolveMap);

  void resolveImports(SRBLoader& loader);
  /// Adds the attribute and rule counts of this model and of its imports.
  /// \p path holds the models being counted around this call: a model
  /// already on it (files importing each other) is not counted again. Each
  /// model counted is one import instance of the merged description, added to
  /// \p instanceCount when given. Throws std::runtime_error as soon as the
  /// merged description would exceed kMaxImportInstances instances or
  /// kMaxMergedEntries attributes and rules, so that a library reached
  /// through several import fields at every level (each doubling the merge)
  /// fails before its description is built.
  void countImportedEntries(uint64_t& attributeCount, uint64_t& ruleCount, std::vector<const SRB*>* path = nullptr,
                            uint64_t* instanceCount = nullptr) const;
  /// Appends the description and attribute types of \p import and its
  /// imports under \p prefix; a model already on \p path is left out.
  void mergeImportedInfo(const SRB& import, const std::wstring& prefix, bool hidden,
                         const std::set<std::wstring>& hiddenNames, std::vector<const SRB*>* path = nullptr);

  /// The object and method that run the start rule \p ruleName (for example
  /// "Default$imp$Parcel"); null parts when there is none.
  std::pair<std::shared_ptr<Object>, Method*> findStartRule(const std::shared_ptr<Object>& object,
                                                            const std::wstring& ruleName) const;
  std::pair<std::shared_ptr<Object>, Method*> findImportedStartRule(const std::shared_ptr<Object>& object,
                                                                    const std::wstring& ruleName) const;

  /// The method of \p key in the first model of the class chain that has it.
  Method* findMethod(const std::wstring& key) const;
  /// The field named \p name in the first model of the class chain that has it.
  Field* findField(const std::wstring& name) const;
  int32_t getIntConstant(int32_t index) const;
  /// The entry's enum, or an empty pointer when it is no ENUM_CONSTANT.
  std::shared_ptr<Enum> getEnumConstant(int32_t index) const;
  std::wstring getClassName() const;
  /// The model of the superclass entry, or null at the top of the chain.
  SRB* getSuperModel() const;
  /// The last model of the class chain that starts here.
  const SRB* getTopOfChain() const;
  SRB* getTopOfChain();

  /// The first path segment of the imported file of \p prefix, found in the
  /// "_$IMPORTS" annotations of \p info. Throws util::RuntimeErrorST when the
  /// prefix has no path.
  static std::shared_ptr<const std::wstring> importRootForPrefix(const std::wstring& prefix,
                                                                 const RuleFileInfoImpl& info);
  std::shared_ptr<const std::wstring> importRootForObject(const Object& object, const RuleFileInfoImpl& info);
  std::shared_ptr<const std::wstring> importRootForMethod(int32_t methodPosition);

  std::vector<std::unique_ptr<CPEntry>> mCPEntries;
  std::vector<std::wstring> mEnumTypeNames;
  std::vector<int32_t> mHandleCallSites;
  std::unique_ptr<RuleFileInfoImpl> mRuleFileInfo;
  NameIndex mFieldIndex;
  std::vector<std::unique_ptr<Field>> mFields;
  NameIndex mMethodIndex;
  std::vector<std::unique_ptr<Method>> mMethods;
  util::Version mCompilerVersion{0, 0};
  util::Version mLanguageVersion{0, 0};
  std::wstring mDecodeError;
  std::vector<std::wstring> mWarnings;
  AttributeTypeTable mAttributeTypes;
  int32_t mThisClassIndex = -1;
  int32_t mSuperClassIndex = -1;
  int32_t mLoadId = -1;
  bool mUsesDynamicImportCounts = false;
  bool mImportsResolved = false;
  std::unique_ptr<SRBLoader> mLoader;
  std::shared_ptr<const std::wstring> mImportRoot;
  std::vector<std::shared_ptr<const std::wstring>> mMethodImportRoots;
  std::mutex mImportRootMutex;
  std::unique_ptr<std::set<const Method*>> mInitCalledMethods;
  std::mutex mInitCalledMethodsMutex;

private:
  void setEntry(size_t index, int32_t kind, void* payload);
  /// The entry at \p index when there is one of \p kind, else null.
  CPEntry* entryOfKind(int32_t index, int32_t kind) const;
};

/// A rule-set instance.
class Object {
public:
  explicit Object(SRB* model) : mClass(model) {}
  /// The value of a field of kind 0 or 3..6; null when absent.
  std::shared_ptr<void> getSharedValue(const SRB::Field* field) const;
  /// The value of a bool field; 0 when never written.
  int32_t getBoolValue(const SRB::Field* field) const;
  /// The value of a float field; 0.0 when never written.
  double getFloatValue(const SRB::Field* field) const;
  /// Insert or replace the field's value.
  void setSharedValue(const SRB::Field* field, std::shared_ptr<void> value);
  void setFloatValue(const SRB::Field* field, double value);
  void setBoolValue(const SRB::Field* field, int32_t value);

  SRB* mClass; ///< not owned
  tsl::ordered_map<const SRB::Field*, std::shared_ptr<void>> mReferences;
  tsl::ordered_map<const SRB::Field*, double> mFloats;
  tsl::ordered_map<const SRB::Field*, int32_t> mBools;
};

/// The part of a method name before its first '$'; empty without '$'.
std::wstring methodBaseName(const std::wstring& name);

/// The import prefix held in the object's "_$importPrefix" field, or null.
std::shared_ptr<std::wstring> getImportPrefix(const Object& object);
/// Inserts the object's import prefix right after the first '$' of \p name
/// (in front when it has none); no prefix leaves \p name unchanged.
void applyImportPrefix(const Object& object, std::wstring& name);
/// Removes every '-' of an import prefix together with the text up to the
/// next '.' ("a-1.b-22.c" gives "a.b.c"); throws std::out_of_range for a '-'
/// without a later '.'.
std::wstring stripDynamicImportCounts(const std::wstring& prefix);

/// Opens an import's URI: answers a stream adaptor that can read it. The
/// default asks the process's extension manager.
using StreamAdaptorSource = std::function<std::shared_ptr<vrdx::StreamAdaptor>(const std::shared_ptr<vrdx::URI>&)>;

/// Loads the imported files of one main model; owns their models.
class SRBLoader {
public:
  SRBLoader(SRB* main, const std::wstring& key, const vrdx::ResolveMap* resolveMap)
      : mMain(main), mKey(key), mResolveMap(resolveMap) {}
  SRBLoader(const SRBLoader&) = delete;
  SRBLoader& operator=(const SRBLoader&) = delete;
  virtual ~SRBLoader();

  /// The model of rule class \p name: the main model, a loaded one, or a new
  /// one linked from the import's file. Throws on failure.
  SRB* loadClass(const std::wstring& name);

  /// Replaces how imports are opened (tests); an empty function restores the
  /// extension manager.
  static void setStreamAdaptorSource(StreamAdaptorSource source);

  SRB* mMain;
  std::wstring mKey;
  const vrdx::ResolveMap* mResolveMap;
  int32_t mNextLoadId = 1;
  tsl::ordered_map<std::wstring, std::unique_ptr<SRB>> mLoaded;
};

/// Writes every byte outside 'a'-'z', 'A'-'Z', '0'-'9', "-._~" as '%' and two
/// upper-case hex digits.
std::string percentEncodeUnreserved(const std::string& bytes);

#endif // VRD_CORE_RULES_SRB_H
