//===- core/decoders/BuiltinDecoderFactory.h - Core decoder factories -----===//
#ifndef VRD_CORE_DECODERS_BUILTINDECODERFACTORY_H
#define VRD_CORE_DECODERS_BUILTINDECODERFACTORY_H

#include "vrdx/DecoderFactory.h"

#include <string>

namespace vrdx {

/// A factory of one of the core's decoders: its id, name and description are
/// process-wide constants that the getters answer by reference; no icon, no
/// embedded resources, the default merit.
class BuiltinDecoderFactory : public DecoderFactory {
public:
  ~BuiltinDecoderFactory() override;

  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  vrd::ContentType getContentType() const override;

protected:
  /// \p id, \p name and \p description must outlive the factory.
  BuiltinDecoderFactory(vrd::ContentType contentType, const std::wstring& id, const std::wstring& name,
                        const std::wstring& description, const FileExtensions& extensions);

private:
  vrd::ContentType mBuiltinContentType;
  const std::wstring& mBuiltinID;
  const std::wstring& mBuiltinName;
  const std::wstring& mBuiltinDescription;
};

} // namespace vrdx

#endif // VRD_CORE_DECODERS_BUILTINDECODERFACTORY_H
