"""The normalised layer model that usda_grammar.py and crate_reader.py both
produce, so that a text layer and a crate layer of the same content compare
equal as JSON: specs by path, each {"spec": kind, "fields": {...}}.

Values are [type, data] with the crate's type names ("Vec3f", "Float[]");
reals are repr() texts after rounding to the type's own precision, so a float
0.1 and the float bits of 0.1 give the same text.
"""
import math
import struct

# USDA scalar type name -> (crate type name, component kind, components).
TYPES = {
    "bool": ("Bool", "bool", 1), "uchar": ("UChar", "int", 1), "int": ("Int", "int", 1),
    "uint": ("UInt", "int", 1), "int64": ("Int64", "int", 1), "uint64": ("UInt64", "int", 1),
    "half": ("Half", "half", 1), "float": ("Float", "float", 1), "double": ("Double", "double", 1),
    "string": ("String", "str", 1), "token": ("Token", "str", 1), "asset": ("AssetPath", "str", 1),
    "half2": ("Vec2h", "half", 2), "half3": ("Vec3h", "half", 3), "half4": ("Vec4h", "half", 4),
    "float2": ("Vec2f", "float", 2), "float3": ("Vec3f", "float", 3), "float4": ("Vec4f", "float", 4),
    "double2": ("Vec2d", "double", 2), "double3": ("Vec3d", "double", 3), "double4": ("Vec4d", "double", 4),
    "int2": ("Vec2i", "int", 2), "int3": ("Vec3i", "int", 3), "int4": ("Vec4i", "int", 4),
    "quath": ("Quath", "half", 4), "quatf": ("Quatf", "float", 4), "quatd": ("Quatd", "double", 4),
    "matrix2d": ("Matrix2d", "double", 4), "matrix3d": ("Matrix3d", "double", 9),
    "matrix4d": ("Matrix4d", "double", 16),
    "point3f": ("Vec3f", "float", 3), "point3d": ("Vec3d", "double", 3),
    "normal3f": ("Vec3f", "float", 3), "normal3d": ("Vec3d", "double", 3),
    "vector3f": ("Vec3f", "float", 3), "vector3d": ("Vec3d", "double", 3),
    "color3f": ("Vec3f", "float", 3), "color3d": ("Vec3d", "double", 3),
    "color4f": ("Vec4f", "float", 4), "color4d": ("Vec4d", "double", 4),
    "texCoord2f": ("Vec2f", "float", 2), "texCoord2d": ("Vec2d", "double", 2),
    "texCoord3f": ("Vec3f", "float", 3), "texCoord3d": ("Vec3d", "double", 3),
    "frame4d": ("Matrix4d", "double", 16),
}

# Crate type name -> (component kind, components), from the same table.
CRATE_TYPES = {}
for _usda, (_crate, _kind, _n) in TYPES.items():
    CRATE_TYPES.setdefault(_crate, (_kind, _n))


def real(x, kind):
    """The canonical text of a real of \\p kind ("half", "float", "double")."""
    x = float(x)
    if kind == "half":
        x = struct.unpack("<e", struct.pack("<e", x))[0]
    elif kind == "float":
        x = struct.unpack("<f", struct.pack("<f", x))[0]
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    return repr(x)


def component(x, kind):
    if kind in ("half", "float", "double"):
        return real(x, kind)
    if kind == "bool":
        return bool(x)
    if kind == "int":
        return int(x)
    return x


def list_op(lists):
    """{"explicit"|"add"|"prepend"|"append"|"delete"|"reorder": items}, empty
    lists left out except an explicit one."""
    return {k: v for k, v in lists.items() if v or k == "explicit"}
