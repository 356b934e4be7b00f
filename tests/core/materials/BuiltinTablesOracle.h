//===- tests/core/materials/BuiltinTablesOracle.h - Built-in tables in Python ===//
//
// An independent Python transcription of the built-in shader's keys and
// defaults and of the material attribute names. Tests append lines that print
// what they compare.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_MATERIALS_BUILTINTABLESORACLE_H
#define VRD_TESTS_CORE_MATERIALS_BUILTINTABLESORACLE_H

namespace vrdtest {

// Returns Python source that prints nothing itself; it ends in a newline, so appended lines start
// as fresh statements. KEYS must stay in id order, since a key's position is its id, and each ROWS
// entry points at one element of a key's defaults: color.b reads diffuseColor element 2, which is
// 1.0 and prints as "1". The assert stops the script if a table gains or loses an entry.
// value_text tests True before 1.0 because Python holds them equal. full_form walks ROWS once per
// type, so order is by type, then row; it skips color.a, which shares opacity's element, and
// appends shader by hand, as its type 0 matches no pass.
inline const char* builtinTablesOracle() {
  return R"(
# (name, key type, element count, default values) in id order
TRAFO_DEFAULT = [1.0, 1.0, 0.0, 0.0, 0.0]
KEYS = [
    ('bumpValue', 2, 1, [1.0]), ('metallic', 2, 1, [0.0]), ('opacity', 2, 1, [1.0]),
    ('opacityMap.cutoff', 2, 1, [0.5]), ('reflectivity', 2, 1, [0.0]), ('roughness', 2, 1, [1.0]),
    ('shininess', 2, 1, [1.0]), ('ambientColor', 2, 3, [0.0] * 3), ('diffuseColor', 2, 3, [1.0] * 3),
    ('emissiveColor', 2, 3, [0.0] * 3), ('specularColor', 2, 3, [0.0] * 3), ('doubleSided', 1, 1, [True]),
] + [(m + 'mapTrafo', 2, 5, TRAFO_DEFAULT) for m in
     ['bump', 'color', 'dirt', 'emissive', 'metallic', 'normal', 'occlusion', 'opacity', 'roughness', 'specular']] + [
    ('name', 3, 1, ['PlenwickMaterial']), ('opacityMap.mode', 3, 1, ['blend']),
    ('bumpMap', 4, 1, ['']), ('diffuseMap', 4, 2, ['', '']), ('emissiveMap', 4, 1, ['']),
    ('metallicMap', 4, 1, ['']), ('normalMap', 4, 1, ['']), ('occlusionMap', 4, 1, ['']),
    ('opacityMap', 4, 1, ['']), ('roughnessMap', 4, 1, ['']), ('specularMap', 4, 1, ['']),
]
DEFAULTS = {k[0]: k[3] for k in KEYS}
def channels(prefix, key):
    return [(prefix + '.' + c, 4, key, e) for c, e in (('b', 2), ('g', 1), ('r', 0))]
def trafo(prefix):
    return [(prefix + '.' + c, 4, prefix + 'Trafo', e)
            for c, e in (('rw', 4), ('su', 0), ('sv', 1), ('tu', 2), ('tv', 3))]
# (attribute, type, key, element) by row
ROWS = (channels('ambient', 'ambientColor') + [('bumpValue', 3, 'bumpValue', 0)] + trafo('bumpmap')
        + [('color.a', 3, 'opacity', 0)] + channels('color', 'diffuseColor') + trafo('colormap') + trafo('dirtmap')
        + channels('emissive', 'emissiveColor') + trafo('emissivemap') + [('metallic', 3, 'metallic', 0)]
        + trafo('metallicmap') + trafo('normalmap') + trafo('occlusionmap')
        + [('opacity', 3, 'opacity', 0), ('opacitymap.cutoff', 3, 'opacityMap.cutoff', 0)] + trafo('opacitymap')
        + [('reflectivity', 3, 'reflectivity', 0), ('roughness', 3, 'roughness', 0)] + trafo('roughnessmap')
        + [('shininess', 3, 'shininess', 0)] + channels('specular', 'specularColor') + trafo('specularmap')
        + [('doubleSided', 1, 'doubleSided', 0), ('bumpmap', 7, 'bumpMap', 0), ('colormap', 7, 'diffuseMap', 0),
           ('dirtmap', 7, 'diffuseMap', 1), ('emissivemap', 7, 'emissiveMap', 0),
           ('metallicmap', 7, 'metallicMap', 0), ('name', 5, 'name', 0), ('normalmap', 7, 'normalMap', 0),
           ('occlusionmap', 7, 'occlusionMap', 0), ('opacitymap', 7, 'opacityMap', 0),
           ('opacitymap.mode', 5, 'opacityMap.mode', 0), ('roughnessmap', 7, 'roughnessMap', 0),
           ('shader', 0, '', 0), ('specularmap', 7, 'specularMap', 0)])
assert len(ROWS) == 84 and len(KEYS) == 33
def value_text(v):
    if v is True: return 'true'
    if v is False: return 'false'
    if isinstance(v, str): return v
    if v == 0.0: return '0'
    if v == 1.0: return '1'
    return repr(v)
def full_form():
    texts = []
    for kind in (3, 4, 1, 5, 7):
        for name, t, key, e in ROWS:
            if t == kind and name != 'color.a':
                texts += [name, value_text(DEFAULTS[key][e])]
    return texts + ['shader', 'PlenwickShader']
)";
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_MATERIALS_BUILTINTABLESORACLE_H
