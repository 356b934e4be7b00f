"""Lists, per polygon of a CityGML 2.0 or 3.0 document, the look the
appearance model gives it: the first front-side texture theme's image and
the exterior ring's texture coordinates, else the first material theme's
X3D values, else "default". Written from the CityGML appearance model;
reads the document from standard input and prints one line per polygon:
"<sorted exterior corners, y-up> | <look>", sorted."""
import sys
from lxml import etree

GML = ('http://www.opengis.net/gml', 'http://www.opengis.net/gml/3.2')
APP = ('http://www.opengis.net/citygml/appearance/2.0', 'http://www.opengis.net/citygml/appearance/3.0')
GMLID = ['{%s}id' % ns for ns in GML]


def local(e):
    return etree.QName(e).localname if isinstance(e.tag, str) else ''


def ns(e):
    return etree.QName(e).namespace if isinstance(e.tag, str) else ''


def gml_id(e):
    for key in GMLID:
        if key in e.attrib:
            return e.attrib[key]
    return None


def ref(text):
    text = (text or '').strip()
    return text[1:] if text.startswith('#') else text


def floats(text):
    return [float(t) for t in (text or '').split()]


def children(e, name):
    return [c for c in e if local(c) == name and ns(c) in APP]


root = etree.fromstring(sys.stdin.buffer.read())
ids = {}
polygons = []
for e in root.iter():
    i = gml_id(e)
    if i is not None:
        ids[i] = e
    if ns(e) in GML and local(e) in ('Polygon', 'PolygonPatch', 'Triangle'):
        polygons.append(e)


def polygons_under(e):
    if ns(e) in GML and local(e) in ('Polygon', 'PolygonPatch', 'Triangle'):
        return [e]
    return [p for p in e.iter() if ns(p) in GML and local(p) in ('Polygon', 'PolygonPatch', 'Triangle')]


looks = {id(p): {'textures': [], 'materials': []} for p in polygons}
for appearance in root.iter():
    if local(appearance) != 'Appearance' or ns(appearance) not in APP:
        continue
    themes = children(appearance, 'theme')
    theme = themes[0].text.strip() if themes and themes[0].text else ''
    for holder in children(appearance, 'surfaceDataMember') + children(appearance, 'surfaceData'):
        for data in holder:
            if ns(data) not in APP:
                continue
            front = children(data, 'isFront')
            if front and (front[0].text or '').strip() in ('false', '0'):
                continue
            if local(data) == 'X3DMaterial':
                def value(name, default):
                    found = children(data, name)
                    return floats(found[0].text) if found else default
                x3d = {'diffuse': value('diffuseColor', [0.8, 0.8, 0.8]),
                       'transparency': value('transparency', [0.0])[0],
                       'shininess': value('shininess', [0.2])[0]}
                for target in children(data, 'target'):
                    element = ids.get(ref(target.text))
                    for p in polygons_under(element) if element is not None else []:
                        looks[id(p)]['materials'].append((theme, x3d))
            elif local(data) == 'ParameterizedTexture':
                image = (children(data, 'imageURI')[0].text or '').strip()
                targets = []
                for target in children(data, 'target'):  # 2.0
                    rings = {}
                    for lst in children(target, 'TexCoordList'):
                        for tc in children(lst, 'textureCoordinates'):
                            rings[ref(tc.get('ring'))] = floats(tc.text)
                    targets.append((ref(target.get('uri')), rings))
                for param in children(data, 'textureParameterization'):  # 3.0
                    for assoc in children(param, 'TextureAssociation'):
                        uri = ref(children(assoc, 'target')[0].text)
                        rings = {}
                        for inner in children(assoc, 'textureParameterization'):
                            for lst in children(inner, 'TexCoordList'):
                                coords = children(lst, 'textureCoordinates')
                                ring_ids = children(lst, 'ring')
                                for tc, r in zip(coords, ring_ids):
                                    rings[ref(r.text)] = floats(tc.text)
                        targets.append((uri, rings))
                for uri, rings in targets:
                    element = ids.get(uri)
                    for p in polygons_under(element) if element is not None else []:
                        looks[id(p)]['textures'].append((theme, image, rings))


def exterior(p):
    for ext in p:
        if local(ext) == 'exterior':
            for ring in ext:
                if local(ring) == 'LinearRing':
                    pos = []
                    for pl in ring:
                        if local(pl) == 'posList':
                            pos = floats(pl.text)
                    points = [tuple(pos[i:i + 3]) for i in range(0, len(pos), 3)]
                    if len(points) > 1 and points[0] == points[-1]:
                        points = points[:-1]
                    return gml_id(ring) or '', points
    return '', []


def num(v, digits):
    text = '%.*f' % (digits, v)
    return '0.' + '0' * digits if float(text) == 0 else text


lines = []
for p in polygons:
    ring_id, points = exterior(p)
    key = ' '.join(sorted('%s,%s,%s' % (num(x, 3), num(z, 3), num(-y, 3)) for x, y, z in points))
    look = looks[id(p)]
    if look['textures']:
        theme, image, rings = look['textures'][0]
        coords = rings.get(ring_id, [])[:2 * len(points)]
        stem = image.rsplit('/', 1)[-1].rsplit('.', 1)[0]
        text = 'texture %s uvs %s' % (stem, ' '.join(num(c, 6) for c in coords))
    elif look['materials']:
        theme, x3d = look['materials'][0]
        text = 'x3d %s opacity %s shininess %s' % (' '.join(num(c, 6) for c in x3d['diffuse']),
                                                   num(1.0 - x3d['transparency'], 6), num(x3d['shininess'], 6))
    else:
        text = 'default'
    lines.append(key + ' | ' + text)
print('\n'.join(sorted(lines)))
