//===- codecs/unreal/ds/Element.h - Base of every scene element -----------===//
#ifndef VRD_CODECS_UNREAL_DS_ELEMENT_H
#define VRD_CODECS_UNREAL_DS_ELEMENT_H

#include <string>

namespace unreal::ds {

/// A named scene element. The name identifies it in the scene (other
/// elements refer to it by name); the label is the text an editor shows and
/// starts empty.
class IDatasmithElement {
public:
  explicit IDatasmithElement(const wchar_t* name) : mName(name != nullptr ? name : L"") {}
  virtual ~IDatasmithElement() = default;
  IDatasmithElement(const IDatasmithElement&) = delete;
  IDatasmithElement& operator=(const IDatasmithElement&) = delete;

  const wchar_t* GetName() const { return mName.c_str(); }
  void SetName(const wchar_t* name) { mName = name != nullptr ? name : L""; }
  const wchar_t* GetLabel() const { return mLabel.c_str(); }
  void SetLabel(const wchar_t* label) { mLabel = label != nullptr ? label : L""; }

private:
  std::wstring mName;
  std::wstring mLabel;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_ELEMENT_H
