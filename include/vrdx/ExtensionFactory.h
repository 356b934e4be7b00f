//===- vrdx/ExtensionFactory.h - Base of extension factories --------------===//
#ifndef VRDX_EXTENSIONFACTORY_H
#define VRDX_EXTENSIONFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Extension.h"

#include <memory>
#include <string>

namespace vrdx {

class URI;

/// Describes one extension and makes instances of it. The extension manager
/// owns every registered factory and keeps one per id; when several factories
/// can handle a URI, the one with the greatest merit is chosen.
class VRD_API ExtensionFactory {
public:
  virtual ~ExtensionFactory();

  /// A new extension owned by the caller.
  virtual Extension* create() const = 0;
  virtual const std::wstring& getID() const = 0;
  virtual const std::wstring& getName() const = 0;
  virtual const std::wstring& getDescription() const = 0;
  virtual vrd::ContentType getContentType() const = 0;
  virtual Extension::ExtensionType getExtensionType() const = 0;
  /// The preference among factories that can handle the same URI; the
  /// default answers getDefaultMerit().
  virtual float getMerit() const;
  virtual bool canHandleURI(std::shared_ptr<URI> uri) const = 0;

  /// The merit of a factory that does not override getMerit: 1.0.
  static float getDefaultMerit();

protected:
  ExtensionFactory() = default;
  ExtensionFactory(const ExtensionFactory&) = default;
  ExtensionFactory& operator=(const ExtensionFactory&) = default;
};

} // namespace vrdx

#endif // VRDX_EXTENSIONFACTORY_H
