//===- tests/core/processor/InterpreterFixtures.h - Hand-made rule models -===//
//
// Linked models built directly: a constant pool, fields and methods with
// hand-written code, so that each test shows exactly the bytes it runs.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_PROCESSOR_INTERPRETERFIXTURES_H
#define VRD_TESTS_CORE_PROCESSOR_INTERPRETERFIXTURES_H

#include "ProcessorFixtures.h"

#include "core/processor/Processor.h"
#include "core/rules/BytecodeVerifier.h"
#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vrdinterp {

using Code = std::vector<uint8_t>;

/// A model under construction; entry 0 of the pool stays empty.
class ModelBuilder {
public:
  ModelBuilder() : mModel(std::make_shared<SRB>()) {
    mModel->mCPEntries.emplace_back();
    mModel->mCompilerVersion = util::Version{2, 10};
    mThis = addClass(SRB::ClassRef::RULE_CLASS, L"Main", mModel.get());
    mModel->mThisClassIndex = mThis;
  }

  uint16_t add(int32_t kind, void* payload) {
    mModel->mCPEntries.push_back(std::make_unique<SRB::CPEntry>(kind, payload));
    return static_cast<uint16_t>(mModel->mCPEntries.size() - 1);
  }
  uint16_t addInt(int32_t v) { return add(SRB::CPEntry::INT, new int32_t(v)); }
  uint16_t addBuiltin(int32_t v) { return add(SRB::CPEntry::BUILTIN, new int32_t(v)); }
  uint16_t addDouble(double v) { return add(SRB::CPEntry::DOUBLE, new double(v)); }
  uint16_t addString(const std::wstring& v) {
    return add(SRB::CPEntry::STRING, new std::shared_ptr<std::wstring>(std::make_shared<std::wstring>(v)));
  }
  uint16_t addClass(int32_t kind, const std::wstring& name, SRB* resolved = nullptr) {
    auto* ref = new SRB::ClassRef;
    ref->mKind = kind;
    ref->mName = name;
    ref->mResolved = resolved;
    return add(SRB::CPEntry::CLASS, ref);
  }
  uint16_t addEnumConstant(int32_t value) {
    auto constant = std::make_shared<SRB::Enum>();
    constant->mValue = value;
    return add(SRB::CPEntry::ENUM_CONSTANT, new std::shared_ptr<SRB::Enum>(constant));
  }
  uint16_t addCreateShape(bool special = false) {
    return add(special ? SRB::CPEntry::CREATE_SHAPE_SPECIAL : SRB::CPEntry::CREATE_SHAPE, nullptr);
  }
  /// A field reference; \p field null leaves it unresolved.
  uint16_t addFieldRef(const std::wstring& name, SRB::Field* field) {
    auto* ref = new SRB::FieldRef;
    ref->mOwner = &mModel->mCPEntries[mThis]->classRef();
    ref->mName = name;
    ref->mResolved = field;
    return add(SRB::CPEntry::FIELD, ref);
  }
  uint16_t addMethodRef(uint16_t owner, const std::wstring& name, const std::wstring& descriptor,
                        SRB::Method* resolved) {
    auto* ref = new SRB::MethodRef;
    ref->mOwner = &mModel->mCPEntries[owner]->classRef();
    ref->mName = name;
    ref->mDescriptor = descriptor;
    ref->mKey = name + descriptor;
    ref->mResolved = resolved;
    return add(SRB::CPEntry::METHOD, ref);
  }

  SRB::Field* field(const std::wstring& name, int32_t kind, bool isStatic = false) {
    auto field = std::make_unique<SRB::Field>();
    field->mName = name;
    field->mKind = kind;
    field->mIsStatic = isStatic;
    mModel->mFieldIndex[name] = static_cast<int32_t>(mModel->mFields.size());
    mModel->mFields.push_back(std::move(field));
    return mModel->mFields.back().get();
  }

  /// A method with locals of \p kinds (0 int, 1 double, 2 reference), the
  /// first \p arguments of them arguments.
  SRB::Method* method(const std::wstring& name, const std::wstring& descriptor, Code code, int32_t arguments = 0,
                      std::vector<int32_t> kinds = {}) {
    auto method = std::make_unique<SRB::Method>();
    method->mName = name;
    method->mBaseName = methodBaseName(name);
    method->mDescriptor = descriptor;
    method->mArgumentCount = arguments;
    int32_t slots = 0;
    for (int32_t k : kinds)
      slots += k == 1 ? 2 : 1;
    method->mLocalKinds = std::move(kinds);
    method->mLocalSlotCount = slots;
    method->mCode = std::move(code);
    method->mOwner = mModel.get();
    method->mIndex = static_cast<int32_t>(mModel->mMethods.size());
    method->mClassFileIndex = method->mIndex;
    mModel->mMethodIndex[name + descriptor] = method->mIndex;
    mModel->mMethods.push_back(std::move(method));
    return mModel->mMethods.back().get();
  }

  std::shared_ptr<SRB> mModel;
  uint16_t mThis;
};

inline uint8_t hi(int32_t v) {
  return static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline uint8_t lo(int32_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}

/// The stack as text from the bottom: I<int>, D<double>, N (empty
/// reference), S (any other object).
inline std::string stackText(const OperandStack& stack) {
  std::ostringstream out;
  std::size_t i = 0, d = 0, o = 0;
  for (int32_t tag : stack.tags()) {
    if (out.tellp() > 0)
      out << ' ';
    if (tag == OperandStack::INT)
      out << 'I' << stack.ints()[i++];
    else if (tag == OperandStack::DOUBLE)
      out << 'D' << stack.doubles()[d++];
    else
      out << (stack.objects()[o++].empty() ? "N" : "S");
  }
  return out.str();
}

/// Whether the models run unverified, on the interpreter's checked loop:
/// the second registration of the interpreter tests asks for it.
inline bool runUnverified() {
  static const bool unverified = std::getenv("VRD_TEST_UNVERIFIED_LOOP") != nullptr;
  return unverified;
}

/// Prepares \p method and the methods its pool names as linking does for
/// rule files: derives their call layouts and, unless \p verify is false,
/// verifies them (a method the verifier refuses runs on the checked loop).
inline void prepareCallTree(const SRB::Method& method, std::set<const SRB::Method*>& seen, bool verify) {
  if (!seen.insert(&method).second)
    return;
  SRB::Method& record = const_cast<SRB::Method&>(method);
  record.deriveCallLayout();
  if (verify)
    BytecodeVerifier::verify(record);
  if (method.mOwner == nullptr)
    return;
  for (const auto& entry : method.mOwner->mCPEntries) {
    if (!entry || entry->mKind != SRB::CPEntry::METHOD)
      continue;
    const SRB::MethodRef& ref = entry->methodRef();
    if (ref.mResolved != nullptr)
      prepareCallTree(*ref.mResolved, seen, verify);
    if (ref.mOwner != nullptr && ref.mOwner->mResolved != nullptr)
      if (const SRB::Method* found = ref.mOwner->mResolved->findMethod(ref.mKey))
        prepareCallTree(*found, seen, verify);
  }
}

/// Calls \p method over the arguments already on \p processor's stack and
/// runs the interpreter.
inline void invoke(Processor& processor, const SRB::Method& method) {
  std::set<const SRB::Method*> seen;
  prepareCallTree(method, seen, !runUnverified());
  processor.callMethod(method);
  processor.interpret();
}

} // namespace vrdinterp

#endif // VRD_TESTS_CORE_PROCESSOR_INTERPRETERFIXTURES_H
