//===- vrdx/EncodeOptionsAnnotator.h - Annotations of encoder options -----===//
#ifndef VRDX_ENCODEOPTIONSANNOTATOR_H
#define VRDX_ENCODEOPTIONSANNOTATOR_H

#include "vrd/Export.h"
#include "vrdx/AnnotationBuilder.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StringEnum.h"

#include <string>

namespace vrdx {

/// Adds the annotations from which hosts build option dialogs ("@Label",
/// "@Order", "@Range", ...) to a description under construction. Every
/// operation throws what EncoderInfoBuilder::addAnnotation throws for a key
/// the description does not know, and then adds nothing.
class VRD_API EncodeOptionsAnnotator {
public:
  /// Annotations of one option, chained:
  /// annotator.option(key).setLabel(L"Name").setOrder(1.0).
  class VRD_API OptionAnnotator {
  public:
    /// Both must outlive the option annotator.
    OptionAnnotator(EncodeOptionsAnnotator& annotator, const std::wstring& key);
    OptionAnnotator(const OptionAnnotator& other);
    OptionAnnotator& operator=(const OptionAnnotator&) = delete;

    OptionAnnotator& setLabel(const std::wstring& label);
    OptionAnnotator& setDescription(const std::wstring& description);
    OptionAnnotator& setOrder(double order);
    OptionAnnotator& setGroup(const std::wstring& name, double order);
    OptionAnnotator& setRange(double minimum, double maximum);
    OptionAnnotator& setEnumerants(const StringEnum& enumerants);
    OptionAnnotator& flagAsPoint2D();
    OptionAnnotator& flagAsPoint3D();
    OptionAnnotator& flagAsHidden();
    OptionAnnotator& flagAsMandatory();

  private:
    EncodeOptionsAnnotator& mAnnotator;
    const std::wstring& mKey;
  };

  /// \p builder must outlive the annotator.
  explicit EncodeOptionsAnnotator(EncoderInfoBuilder& builder);
  EncodeOptionsAnnotator(const EncodeOptionsAnnotator&) = delete;
  EncodeOptionsAnnotator& operator=(const EncodeOptionsAnnotator&) = delete;
  ~EncodeOptionsAnnotator();

  /// "@Label" with the string argument "" = \p label; nothing for an empty
  /// label.
  void setLabel(const std::wstring& key, const std::wstring& label);
  /// "@Description" with the string argument "" = \p description; nothing
  /// for an empty text.
  void setDescription(const std::wstring& key, const std::wstring& description);
  /// "@Order" with the float argument "" = \p order.
  void setOrder(const std::wstring& key, double order);
  /// "@Group" with the string argument "name" and the float argument "order".
  void setGroup(const std::wstring& key, const std::wstring& name, double order);
  /// "@Range" with the float arguments "0" = \p minimum and "1" = \p maximum.
  void setRange(const std::wstring& key, double minimum, double maximum);
  /// "@Range" with one string argument per item, in item order: key = the
  /// item's value, value = its label.
  void setEnumerants(const std::wstring& key, const StringEnum& enumerants);
  /// "@Point2D", "@Point3D", "@Hidden", "@Mandatory", without arguments.
  void flagAsPoint2D(const std::wstring& key);
  void flagAsPoint3D(const std::wstring& key);
  void flagAsHidden(const std::wstring& key);
  void flagAsMandatory(const std::wstring& key);
  /// "@PerLayer" with the argument "layerDefault" of the default's type; an
  /// int default is stored as a float.
  void flagAsPerLayer(const std::wstring& key, const std::wstring& layerDefault);
  /// A string default; keeps a literal from turning into a bool.
  void flagAsPerLayer(const std::wstring& key, const wchar_t* layerDefault);
  void flagAsPerLayer(const std::wstring& key, bool layerDefault);
  void flagAsPerLayer(const std::wstring& key, double layerDefault);
  void flagAsPerLayer(const std::wstring& key, int layerDefault);

  /// Annotations of \p key (which must outlive the result), chained.
  OptionAnnotator option(const std::wstring& key);

private:
  void add(const std::wstring& key, const vrd::Annotation* annotation);
  void addFlag(const std::wstring& key, const wchar_t* name);

  EncoderInfoBuilder& mBuilder;
  AnnotationBuilder mAnnotationBuilder;
};

} // namespace vrdx

#endif // VRDX_ENCODEOPTIONSANNOTATOR_H
