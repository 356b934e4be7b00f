//===- core/processor/ProcessorServices.cpp - What builtins ask of a run --===//
#include "core/processor/Processor.h"

#include "core/attributestore/AttribNameUtils.h"
#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/LocalEditValues.h"
#include "core/shapes/Shape.h"
#include "core/values/Constants.h"

#include "util/Mesh.h"
#include "util/StringConversion.h"

#include <mutex>
#include <stdexcept>

// Supplies what builtins and the tracker need from a run: the current rule's name, the import
// prefix in force, checked local edits, mesh repair messages and labelled copies of shapes. The
// prefix lookup walks the frame stack and reads the rule instance from a frame's locals. Local
// edits pass a type check against the attribute store before they reach the setters, and a
// mismatch gives a warning instead of stopping the run.
std::string Processor::getCurrentRuleName() const {
  const SRB::Method* rule = mPredecessorShape != nullptr ? mPredecessorShape->mRule : nullptr;
  if (rule == nullptr)
    return std::string();
  return util::toUTF8FromUTF16(rule->mName + rule->mDescriptor);
}

// Returns null when the frame has no method or owner, when the owner was compiled before 2.0, or
// when the frame has no locals. Callers must treat null as an ordinary answer.
std::shared_ptr<Object> Processor::getImportPrefixArgument(const Frame& frame) const {
  if (frame.mMethod == nullptr || frame.mMethod->mOwner == nullptr ||
      frame.mMethod->mOwner->mCompilerVersion < util::Version{2, 0})
    return nullptr;
  const std::size_t depth = mOperandStack.depth();
  if (frame.mLocalCount == 0 || frame.mStackBase > depth)
    return nullptr;
  // The index grows with the operand depth, so it keeps naming the same local while operands pile
  // up. With depth 10, base 7 and 3 locals it is 10 + 3 - 7 - 1 = 5. The guard above keeps it from
  // going below zero.
  const StackObject object =
      mOperandStack.getObjectAt(static_cast<std::size_t>(depth + frame.mLocalCount - frame.mStackBase - 1));
  // Only an instance carries an import prefix; any other object in that
  // local means the method was not called as a rule.
  if (object.kind() != ObjectKind::RULE_SET)
    return nullptr;
  return object.as<Object>();
}

// Searches from the innermost frame outwards and skips frames without a method or base name. The
// first frame that has both decides: it either returns its prefix or breaks to the empty string,
// and outer frames are not consulted.
std::shared_ptr<const std::wstring> Processor::getImportPrefix() const {
  for (auto it = mFrameStack.rbegin(); it != mFrameStack.rend(); ++it) {
    const SRB::Method* method = (*it)->mMethod;
    if (method == nullptr || method->mBaseName.empty())
      continue;
    SRB* owner = method->mOwner;
    if (owner == nullptr || mRuleClass == nullptr)
      break;
    // Rule classes before 2.0 find the prefix by method index; later ones derive it from the
    // instance held in the frame.
    if (owner->mCompilerVersion < util::Version{2, 0})
      return mRuleClass->importRootForMethod(method->mIndex);
    const std::shared_ptr<Object> instance = getImportPrefixArgument(**it);
    if (instance == nullptr || mRuleClass->mRuleFileInfo == nullptr)
      break;
    return owner->importRootForObject(*instance, *mRuleClass->mRuleFileInfo);
  }
  return GC::emptyString();
}

AttributeStore& Processor::attributeStore() const {
  if (mDerivationContext == nullptr)
    throw std::runtime_error("SPU: no derivation context");
  return mDerivationContext->mAttributeStore;
}

bool Processor::checkLocalEditAttributeType(const AttributeStore& store, const std::wstring& name, int32_t type,
                                            const util::Version& version) {
  int32_t found = store.getAttributeType(name);
  if (found == type)
    return true;
  // Type 0 lets the search go on with rewritten names. Each rewrite starts from the original name,
  // and the search ends at a rewrite that declines or at a name with another nonzero type. If type
  // 3 is wanted and the first rewrite finds 2, the edit is refused.
  if (found == 0) {
    for (AttribNameUtils::Rewrite rewrite : AttribNameUtils::REWRITES) {
      std::wstring rewritten;
      if (!rewrite(name, rewritten, version))
        break;
      found = store.getAttributeType(rewritten);
      if (found == type)
        return true;
      if (found != 0)
        break;
    }
  }
  reportWarning(L"local edits attribute '" + name + L"' has wrong type, ignoring local edit.");
  return false;
}

// Bool edits need type 1, float edits 2 and string edits 3. An edit that fails the check is
// skipped and the rest still apply, in the order bool, float, string.
void Processor::applyLocalEdits(const LocalEditValues& values) {
  const AttributeStore& store = attributeStore();
  const util::Version version = mRuleClass != nullptr ? mRuleClass->mCompilerVersion : util::Version{};
  for (const auto& [name, value] : values.mBoolEdits)
    if (checkLocalEditAttributeType(store, name, 1, version))
      setBoolAttribute(std::make_shared<std::wstring>(name), value != 0);
  for (const auto& [name, value] : values.mFloatEdits)
    if (checkLocalEditAttributeType(store, name, 2, version))
      setFloatAttribute(std::make_shared<std::wstring>(name), value);
  for (const auto& [name, value] : values.mStringEdits)
    if (checkLocalEditAttributeType(store, name, 3, version))
      setStringAttribute(std::make_shared<std::wstring>(name), std::make_shared<std::wstring>(value));
}

void Processor::reportHoleRepairs(util::Mesh& mesh) {
  uint64_t illegal = 0, removed = 0, inverted = 0;
  mesh.fixHoles(illegal, removed, inverted, false, true);
  // A mesh without findings reports nothing. Counts of 0 illegal, 2 removed and 1 inverted give a
  // message with just the last two parts.
  if (illegal == 0 && removed == 0 && inverted == 0)
    return;
  std::wstring message = L"Mesh '" + util::toUTF16FromUTF8(mesh.mName) + L"' contained: ";
  if (illegal != 0)
    message += std::to_wstring(illegal) + L" illegal hole structure entries (removed); ";
  if (removed != 0)
    message += std::to_wstring(removed) + L" hole(s) outside its boundary (removed); ";
  if (inverted != 0)
    message += std::to_wstring(inverted) + L" hole(s) with wrong vertex order (inverted); ";
  reportError(message);
}

void Processor::addLabelledShape(const std::wstring& label) {
  Shape& shape = *mShapeStack.top(true);
  // Returning before the map access keeps a label with only empty shapes from getting an entry.
  // Otherwise a copy is stored, and the current shape stays on the stack.
  if (shape.isGeometryEmpty())
    return;
  mOccluderShapes[label].push_back(std::make_unique<Shape>(shape, false));
}
