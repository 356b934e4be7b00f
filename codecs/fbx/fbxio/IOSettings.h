//===- codecs/fbx/fbxio/IOSettings.h - Import and export switches ----------===//
#ifndef VRD_CODECS_FBX_FBXIO_IOSETTINGS_H
#define VRD_CODECS_FBX_FBXIO_IOSETTINGS_H

#include <map>
#include <string>
#include <string_view>

namespace fbxio {

/// Boolean switches by their path texts. The exporter reads
/// "Export|AdvOptGrp|Fbx|" Material, Texture, EMBEDDED, AsciiFbx, Shape,
/// Gobo, Animation and Global_Settings; the importer
/// "Import|AdvOptGrp|FileFormat|Fbx|" Gobo and Animation. Unset paths read
/// their defaults: everything true except EMBEDDED and AsciiFbx.
class IOSettings {
public:
  static constexpr std::string_view EXPORT_MATERIAL = "Export|AdvOptGrp|Fbx|Material";
  static constexpr std::string_view EXPORT_TEXTURE = "Export|AdvOptGrp|Fbx|Texture";
  static constexpr std::string_view EXPORT_EMBEDDED = "Export|AdvOptGrp|Fbx|EMBEDDED";
  static constexpr std::string_view EXPORT_ASCII = "Export|AdvOptGrp|Fbx|AsciiFbx";
  static constexpr std::string_view EXPORT_SHAPE = "Export|AdvOptGrp|Fbx|Shape";
  static constexpr std::string_view EXPORT_GOBO = "Export|AdvOptGrp|Fbx|Gobo";
  static constexpr std::string_view EXPORT_ANIMATION = "Export|AdvOptGrp|Fbx|Animation";
  static constexpr std::string_view EXPORT_GLOBAL_SETTINGS = "Export|AdvOptGrp|Fbx|Global_Settings";
  static constexpr std::string_view IMPORT_GOBO = "Import|AdvOptGrp|FileFormat|Fbx|Gobo";
  static constexpr std::string_view IMPORT_ANIMATION = "Import|AdvOptGrp|FileFormat|Fbx|Animation";

  explicit IOSettings(std::string name = "IOSRoot") : mName(std::move(name)) {}

  const std::string& name() const { return mName; }
  void setBool(std::string_view path, bool value) { mValues[std::string(path)] = value; }
  bool getBool(std::string_view path) const;

private:
  std::string mName;
  std::map<std::string, bool, std::less<>> mValues;
};

} // namespace fbxio

#endif
