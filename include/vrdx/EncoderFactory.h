//===- vrdx/EncoderFactory.h - Base of factories of encoders --------------===//
#ifndef VRDX_ENCODERFACTORY_H
#define VRDX_ENCODERFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"

#include <string>

namespace vrd {
class AttributeMap;
class Callbacks;
class EncoderInfo;
} // namespace vrd

namespace vrdx {

class Encoder;

/// Base of the factories of encoders. The factory owns its encoder's
/// description and answers id, name, description text and content type from
/// it. Encoders are made only through the public create(options, callbacks).
class VRD_API EncoderFactory : public ExtensionFactory {
public:
  /// Destroys the description.
  ~EncoderFactory() override;

  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  vrd::ContentType getContentType() const override;
  Extension::ExtensionType getExtensionType() const override { return Extension::ET_ENCODER; }
  /// Every URI: encoders are chosen by id.
  bool canHandleURI(std::shared_ptr<URI> uri) const override;

  /// A new encoder owned by the caller, keeping \p options and \p callbacks
  /// (not owned) for its life; its id is this factory's id.
  virtual Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const = 0;

  /// A new copy of the description, released by the caller with destroy().
  vrd::EncoderInfo* createEncoderInfo() const;
  /// Whether the keys of \p options are exactly the description's option
  /// keys; false for null.
  bool checkOptionKeys(const vrd::AttributeMap* options) const;

protected:
  /// Takes ownership of \p info, a description made by
  /// vrdx::EncoderInfoBuilder; id, name, description text and content type
  /// are read from it once.
  explicit EncoderFactory(const vrd::EncoderInfo* info);
  EncoderFactory(const EncoderFactory&) = delete;
  EncoderFactory& operator=(const EncoderFactory&) = delete;

private:
  /// Refuses: throws std::runtime_error; encoders need their options.
  Extension* create() const override;

  const vrd::EncoderInfo* mInfo;
  // Copies of the description's texts, which getID and its kin answer by
  // reference.
  std::wstring mID;
  std::wstring mName;
  std::wstring mDescription;
};

} // namespace vrdx

#endif // VRDX_ENCODERFACTORY_H
