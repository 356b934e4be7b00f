//===- vrdx/EncoderInfoBuilder.h - Builder of encoder descriptions --------===//
#ifndef VRDX_ENCODERINFOBUILDER_H
#define VRDX_ENCODERINFOBUILDER_H

#include "vrd/Annotation.h"
#include "vrd/AttributeMap.h"
#include "vrd/ContentType.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Export.h"
#include "vrdx/Builder.h"
#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/FileExtensions.h"

#include <memory>
#include <string>

namespace vrd {
class EncoderInfoImpl;
}

namespace vrdx {

/// Fills the description of an encoder, which the encoder's factory keeps
/// (merit 1000.0 and empty option maps until set). Annotations must be added
/// after the options and initial-shape attributes they refer to. Used by one
/// thread at a time.
class VRD_API EncoderInfoBuilder : public Builder<const vrd::EncoderInfo> {
public:
  EncoderInfoBuilder();
  EncoderInfoBuilder(const EncoderInfoBuilder&) = delete;
  EncoderInfoBuilder& operator=(const EncoderInfoBuilder&) = delete;

  /// A new, independent copy of the description, owned by the caller.
  const vrd::EncoderInfo* create(std::wstring* warnings = nullptr) const override;
  /// As create(), then the builder starts a new, empty description.
  const vrd::EncoderInfo* createAndReset(std::wstring* warnings = nullptr) override;
  virtual ~EncoderInfoBuilder();

  void setType(vrd::ContentType type);
  void setID(const std::wstring& id);
  void setName(const std::wstring& name);
  void setDescription(const std::wstring& description);
  void setMerit(double merit);
  /// Makes \p extension the only extension. Throws std::invalid_argument
  /// "file extension must begin with a '.'" (changing nothing) when it does
  /// not begin with ".".
  void setExtension(const std::wstring& extension);
  /// Replaces the extensions by a copy of \p extensions, unchecked.
  void setExtensions(const FileExtensions& extensions);
  /// Makes \p icon (base64 image text) the only icon; null changes nothing.
  void setIcon(const char* icon);
  /// Takes ownership of \p options (released with destroy()) and makes them
  /// the default options, every state ENABLED unless a validator set before
  /// decides the states. Throws std::invalid_argument "default options must
  /// not be null" for null; logs an error and throws vrdx::StatusException 25
  /// for a key beginning with "/enc/" (the map stays stored).
  void setDefaultOptions(const vrd::AttributeMap* options);
  void setValidator(const std::shared_ptr<EncodeOptionsValidator>& validator);
  /// Takes ownership of \p attributes (released with destroy()) and makes
  /// them the per-initial-shape attributes. Logs an error and throws
  /// vrdx::StatusException 25 for the first key that does not begin with
  /// "/enc/" (the map stays stored).
  void setInitialShapeAttributes(const vrd::AttributeMap* attributes);
  /// Appends \p annotation to the annotations of \p key and takes ownership
  /// of it. Throws std::invalid_argument "cannot annotate key '<key>', it was
  /// not found in the options nor in the initial shape attributes." when
  /// neither map holds \p key; the annotation then stays the caller's.
  void addAnnotation(const std::wstring& key, const vrd::Annotation* annotation);

private:
  std::unique_ptr<vrd::EncoderInfoImpl> mInfo;
};

} // namespace vrdx

#endif // VRDX_ENCODERINFOBUILDER_H
