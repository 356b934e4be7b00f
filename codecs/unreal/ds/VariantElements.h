//===- codecs/unreal/ds/VariantElements.h - Switchable scene states -------===//
//
// Level variant sets hold variant sets, a variant set holds variants, a
// variant binds actors, and a binding records property values of its actor
// (only visibility, here) that the variant switches to.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_DS_VARIANTELEMENTS_H
#define VRD_CODECS_UNREAL_DS_VARIANTELEMENTS_H

#include "codecs/unreal/ds/ActorElement.h"
#include "codecs/unreal/ds/Element.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace unreal::ds {

/// Which property of an actor a capture records.
enum class EDatasmithPropertyCategory : uint32_t { Undefined = 0, Visibility = 16 };

namespace detail {

// A list of shared elements that refuses empty ones.
template <typename T> class ElementList {
public:
  void add(const TSharedPtr<T>& element, const char* what) {
    if (!element)
      throw std::invalid_argument(std::string(what) + ": empty element");
    mElements.push_back(element);
  }
  int32_t count() const { return static_cast<int32_t>(mElements.size()); }
  const TSharedPtr<T>& at(int32_t index) const { return mElements.at(static_cast<std::size_t>(index)); }

private:
  std::vector<TSharedPtr<T>> mElements;
};

} // namespace detail

/// One recorded property value: its category and its bytes (for visibility
/// one byte, 1 visible, 0 hidden). A new capture is Undefined with no data.
class IDatasmithPropertyCaptureElement {
public:
  EDatasmithPropertyCategory GetCategory() const { return mCategory; }
  void SetCategory(EDatasmithPropertyCategory category) { mCategory = category; }
  /// Copies \p count bytes of \p data (none for a null pointer or a count
  /// below 1).
  void SetRecordedData(const uint8_t* data, int32_t count) {
    mData.clear();
    if (data != nullptr && count > 0)
      mData.assign(data, data + count);
  }
  const std::vector<uint8_t>& GetRecordedData() const { return mData; }

private:
  EDatasmithPropertyCategory mCategory = EDatasmithPropertyCategory::Undefined;
  std::vector<uint8_t> mData;
};

/// The captures of one actor in one variant, in adding order.
class IDatasmithActorBindingElement {
public:
  const TSharedPtr<IDatasmithActorElement>& GetActor() const { return mActor; }
  void SetActor(const TSharedPtr<IDatasmithActorElement>& actor) { mActor = actor; }
  /// Throws std::invalid_argument for an empty capture.
  void AddPropertyCapture(const TSharedPtr<IDatasmithPropertyCaptureElement>& capture) {
    mCaptures.add(capture, "AddPropertyCapture");
  }
  int32_t GetPropertyCapturesCount() const { return mCaptures.count(); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithPropertyCaptureElement>& GetPropertyCapture(int32_t index) const {
    return mCaptures.at(index);
  }

private:
  TSharedPtr<IDatasmithActorElement> mActor;
  detail::ElementList<IDatasmithPropertyCaptureElement> mCaptures;
};

/// One state of a variant set: its actor bindings in adding order.
class IDatasmithVariantElement : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;
  /// Throws std::invalid_argument for an empty binding.
  void AddActorBinding(const TSharedPtr<IDatasmithActorBindingElement>& binding) {
    mBindings.add(binding, "AddActorBinding");
  }
  int32_t GetActorBindingsCount() const { return mBindings.count(); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithActorBindingElement>& GetActorBinding(int32_t index) const { return mBindings.at(index); }

private:
  detail::ElementList<IDatasmithActorBindingElement> mBindings;
};

/// Variants of which one is shown at a time, in adding order.
class IDatasmithVariantSetElement : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;
  /// Throws std::invalid_argument for an empty variant.
  void AddVariant(const TSharedPtr<IDatasmithVariantElement>& variant) { mVariants.add(variant, "AddVariant"); }
  int32_t GetVariantsCount() const { return mVariants.count(); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithVariantElement>& GetVariant(int32_t index) const { return mVariants.at(index); }

private:
  detail::ElementList<IDatasmithVariantElement> mVariants;
};

/// The variant sets of a level, in adding order.
class IDatasmithLevelVariantSetsElement : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;
  /// Throws std::invalid_argument for an empty set.
  void AddVariantSet(const TSharedPtr<IDatasmithVariantSetElement>& set) { mSets.add(set, "AddVariantSet"); }
  int32_t GetVariantSetsCount() const { return mSets.count(); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithVariantSetElement>& GetVariantSet(int32_t index) const { return mSets.at(index); }

private:
  detail::ElementList<IDatasmithVariantSetElement> mSets;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_VARIANTELEMENTS_H
