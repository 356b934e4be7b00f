//===- vrdx/AnnotationBuilder.h - Builder of annotations ------------------===//
#ifndef VRDX_ANNOTATIONBUILDER_H
#define VRDX_ANNOTATIONBUILDER_H

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/Export.h"
#include "vrdx/Builder.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {

/// Builds annotations (a name and arguments in order) for encoder
/// descriptions. Used by one thread at a time.
class VRD_API AnnotationBuilder : public Builder<const vrd::Annotation> {
public:
  /// Empty name, no arguments.
  AnnotationBuilder();
  AnnotationBuilder(const AnnotationBuilder&) = delete;
  AnnotationBuilder& operator=(const AnnotationBuilder&) = delete;

  /// A new annotation with the name and copies of the arguments, owned by
  /// the caller.
  const vrd::Annotation* create(std::wstring* warnings = nullptr) const override;
  /// As create(), then the name is emptied and the arguments are dropped.
  const vrd::Annotation* createAndReset(std::wstring* warnings = nullptr) override;
  virtual ~AnnotationBuilder();

  void setName(const std::wstring& name);
  /// Appends \p argument and takes ownership of it (it is released with
  /// destroy()); null is ignored.
  void addArgument(const vrd::AnnotationArgument* argument);
  /// Append a new string, float or bool argument under \p key.
  void addString(const std::wstring& key, const std::wstring& value);
  void addFloat(const std::wstring& key, double value);
  void addBool(const std::wstring& key, bool value);

  /// New annotations owned by the caller: without arguments, or with one
  /// argument of the value's type under \p key.
  static const vrd::Annotation* createAnnotation(const std::wstring& name);
  static const vrd::Annotation* createAnnotation(const std::wstring& name, const std::wstring& key,
                                                 const std::wstring& value);
  /// A string argument; keeps a literal from turning into a bool.
  static const vrd::Annotation* createAnnotation(const std::wstring& name, const std::wstring& key,
                                                 const wchar_t* value);
  static const vrd::Annotation* createAnnotation(const std::wstring& name, const std::wstring& key, double value);
  static const vrd::Annotation* createAnnotation(const std::wstring& name, const std::wstring& key, bool value);

private:
  struct Arguments;
  std::wstring mName;
  std::unique_ptr<Arguments> mArguments;
};

} // namespace vrdx

#endif // VRDX_ANNOTATIONBUILDER_H
