//===- core/components/ComponentRows.cpp - Builtin rows of components ----===//
//
// The rows of the component operations: comp and its value forms, the
// component queries of pred functions, the face queries and the edge
// attributes as tags.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentRows.h"

#include "core/builtins/FaceSelectors.h"
#include "core/components/CompBlindData.h"
#include "core/components/CompSplit.h"
#include "core/components/EdgeAttributeTags.h"
#include "core/components/FaceQueries.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagUtils.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/splits/SplitNode.h"

namespace components {

namespace {

void selectedArea(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  r.mFloat = getSelectedFaceArea(p, GC::componentOfAreaSelector(a.i(0)));
}

void isOriented(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  r.mInt = hasSelectedFace(p, GC::componentOfOrientationSelector(a.i(0))) ? 1 : 0;
}

/// ScopeAlignment zUp; noAlign is 1.
constexpr int32_t kAlignZUp = 0;

/// Rows 44 (CompSelector, SplitNode) and 43 (CompSelector, ScopeAlignment,
/// SplitNode). Anything but a component pattern root does nothing.
template <bool GivenAlignment> void comp(Processor& p, BuiltinArguments& a, BuiltinResult&) {
  const std::shared_ptr<GC::SplitNode> keep = a.as<GC::SplitNode>(GivenAlignment ? 2 : 1);
  const auto* root = dynamic_cast<const GC::CSplitNode*>(keep.get());
  if (root == nullptr || root->mSelector != -1)
    return;
  compSplit(p, a.i(0), GivenAlignment ? a.i(1) == kAlignZUp : true, *root);
}

/// Rows 536-541: _$compBool, _$compFloat, _$compStr, with and without
/// ScopeAlignment. Anything but a component pattern root answers an empty
/// array.
template <typename Query, bool GivenAlignment>
void compQuery(Processor& p, BuiltinArguments& a, BuiltinResult& r, Query query, StackObject empty) {
  const std::shared_ptr<GC::SplitNode> keep = a.as<GC::SplitNode>(GivenAlignment ? 2 : 1);
  const auto* root = dynamic_cast<const GC::CSplitNode*>(keep.get());
  if (root == nullptr || root->mSelector != -1) {
    r.mObject = std::move(empty);
    return;
  }
  r.mObject = query(p, a.i(0), GivenAlignment ? a.i(1) == kAlignZUp : true, *root);
}

template <bool GivenAlignment> void compBool(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  compQuery<decltype(&compBoolArray), GivenAlignment>(p, a, r, &compBoolArray,
                                                      GC::makeArray(std::make_shared<std::vector<unsigned char>>(), 0));
}

template <bool GivenAlignment> void compFloat(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  compQuery<decltype(&compFloatArray), GivenAlignment>(p, a, r, &compFloatArray,
                                                       GC::makeArray(std::make_shared<std::vector<double>>(), 0));
}

template <bool GivenAlignment> void compString(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  compQuery<decltype(&compStringArray), GivenAlignment>(
      p, a, r, &compStringArray, GC::makeArray(std::make_shared<std::vector<GC::StringPtr>>(), 0));
}

/// The component a pred function was handed, or null when its index lies
/// outside the list (also for an empty list).
Component* componentOf(const GC::CompBlindData* blind) {
  if (blind == nullptr || !blind->mData || blind->mIndex < 0)
    return nullptr;
  const std::vector<std::unique_ptr<Component>>& list = blind->mData->mComponents;
  return static_cast<size_t>(blind->mIndex) < list.size() ? list[static_cast<size_t>(blind->mIndex)].get() : nullptr;
}

/// Row 533 (CompBlindData, Comp).
void componentIsOriented(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  const std::shared_ptr<GC::CompBlindData> blind = a.as<GC::CompBlindData>(0);
  Component* component = componentOf(blind.get());
  r.mInt = component != nullptr && component->matches(p, a.i(1)) ? 1 : 0;
}

/// Row 535 (CompBlindData, query text, SubcomponentSelector): a component,
/// or a face edge of the setback family when there are no components.
void componentIsTagged(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  const std::shared_ptr<GC::CompBlindData> blind = a.as<GC::CompBlindData>(0);
  const std::shared_ptr<std::wstring> text = a.as<std::wstring>(1);
  util::TagQuery query;
  std::wstring warning;
  TagUtils::filterTagQuery(p.mDerivationContext->getAutoTags(), text ? *text : std::wstring(), query, &warning);
  if (!warning.empty())
    p.reportWarning(warning);
  r.mInt = 0;
  if (!blind || !blind->mData || blind->mIndex < 0)
    return;
  const size_t index = static_cast<size_t>(blind->mIndex);
  if (!blind->mData->mComponents.empty()) {
    if (Component* component = componentOf(blind.get()))
      r.mInt = component->isTagged(p, query, a.i(2)) ? 1 : 0;
  } else if (index < blind->mData->mEdges.size()) {
    r.mInt = blind->mData->mEdges[index].isTagged(p, query, a.i(2)) ? 1 : 0;
  }
}

/// Row 459.
void setTagsFromEdgeAttrs(Processor& p, BuiltinArguments&, BuiltinResult&) { ::setTagsFromEdgeAttrs(p); }

} // namespace

void installComponentRows() {
  BuiltinDispatch::install("_$componentIsOriented", "CompBlindData,Comp", componentIsOriented);
  BuiltinDispatch::install("_$componentIsTagged", "CompBlindData,string,SubcomponentSelector", componentIsTagged);
  BuiltinDispatch::install("_$compBool", "CompSelector,ScopeAlignment,SplitNode", compBool<true>);
  BuiltinDispatch::install("_$compBool", "CompSelector,SplitNode", compBool<false>);
  BuiltinDispatch::install("_$compFloat", "CompSelector,ScopeAlignment,SplitNode", compFloat<true>);
  BuiltinDispatch::install("_$compFloat", "CompSelector,SplitNode", compFloat<false>);
  BuiltinDispatch::install("_$compStr", "CompSelector,ScopeAlignment,SplitNode", compString<true>);
  BuiltinDispatch::install("_$compStr", "CompSelector,SplitNode", compString<false>);
  BuiltinDispatch::install("comp", "CompSelector,ScopeAlignment,SplitNode", comp<true>);
  BuiltinDispatch::install("comp", "CompSelector,SplitNode", comp<false>);
  BuiltinDispatch::install("geometry$area", "AreaSelector", selectedArea);
  BuiltinDispatch::install("geometry$isOriented", "OrientationSelector", isOriented);
  BuiltinDispatch::install("setTagsFromEdgeAttrs", "", setTagsFromEdgeAttrs);
}

} // namespace components
