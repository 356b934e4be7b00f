//===- codecs/citygml/CityGMLDecoderFactory.h - The CityGML decoder's factory ===//
//
// One instance per load of the plug-in (vrdx::Singleton), handed to the
// extension manager, which deletes it at shut-down; the instance pointer is
// forgotten then, so a later start-up in the same process builds a fresh
// factory.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_CITYGML_CITYGMLDECODERFACTORY_H
#define VRD_CODECS_CITYGML_CITYGMLDECODERFACTORY_H

#include "vrdx/DecoderFactory.h"
#include "vrdx/Singleton.h"

namespace citygml {

/// Geometry from ".gml" files (chosen by the lower-cased file extension);
/// no icon, no embedded resources, merit 1.0.
class CityGMLDecoderFactory : public vrdx::DecoderFactory, public vrdx::Singleton<CityGMLDecoderFactory> {
public:
  vrdx::Extension* create() const override;
  const std::wstring& getID() const override;
  const std::wstring& getName() const override;
  const std::wstring& getDescription() const override;
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

private:
  friend class vrdx::Singleton<CityGMLDecoderFactory>;
  CityGMLDecoderFactory();
};

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLDECODERFACTORY_H
