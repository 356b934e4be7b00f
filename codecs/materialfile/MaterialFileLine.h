//===- codecs/materialfile/MaterialFileLine.h - One record of a material file ===//
#ifndef VRD_CODECS_MATERIALFILE_MATERIALFILELINE_H
#define VRD_CODECS_MATERIALFILE_MATERIALFILELINE_H

#include <string>

namespace materialfile {

/// The record line of one attribute: the name, ",", the value and a line
/// feed. Material files are read back by the CSV table decoder, which picks
/// its delimiter among ",", ";", tab, blank and "=" by counting them outside
/// quotes; a value holding any of them or a double quote is therefore
/// written in double quotes with its quotes doubled, and a line break in a
/// value (which would end the record) becomes a blank.
std::wstring formatMaterialFileLine(const std::wstring& name, const std::wstring& value);

/// Whether a record's attribute names a texture map: its name ends with
/// "map" (case-sensitive), and its value is a texture path.
bool isTextureMapName(const std::wstring& name);

} // namespace materialfile

#endif // VRD_CODECS_MATERIALFILE_MATERIALFILELINE_H
