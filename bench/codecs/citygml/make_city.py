#!/usr/bin/python3
"""Writes a CityGML 2.0 document of N buildings (default 10,000) to the given
path: per building six boundary surfaces of two polygons each, and an lod2
solid that refers to all twelve polygons by xlink. About 50 MB."""
import sys

path = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
head = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<core:CityModel xmlns:core="http://www.opengis.net/citygml/2.0"'
        ' xmlns:bldg="http://www.opengis.net/citygml/building/2.0"'
        ' xmlns:gen="http://www.opengis.net/citygml/generics/2.0"'
        ' xmlns:gml="http://www.opengis.net/gml" xmlns:xlink="http://www.w3.org/1999/xlink">\n')
kinds = ['WallSurface'] * 4 + ['RoofSurface', 'GroundSurface']
with open(path, 'w') as out:
    out.write(head)
    for b in range(count):
        x0 = (b % 100) * 20.0
        y0 = (b // 100) * 20.0
        out.write('<core:cityObjectMember><bldg:Building gml:id="b%d">' % b)
        out.write('<gen:doubleAttribute name="height"><gen:value>%g</gen:value></gen:doubleAttribute>' % (10 + b % 7))
        out.write('<bldg:lod2Solid><gml:Solid><gml:exterior><gml:CompositeSurface>')
        for s in range(6):
            for p in range(2):
                out.write('<gml:surfaceMember xlink:href="#b%d_%d_%d"/>' % (b, s, p))
        out.write('</gml:CompositeSurface></gml:exterior></gml:Solid></bldg:lod2Solid>')
        for s, kind in enumerate(kinds):
            out.write('<bldg:boundedBy><bldg:%s gml:id="b%d_%d"><bldg:lod2MultiSurface><gml:MultiSurface>' % (kind, b, s))
            for p in range(2):
                z = float(s * 3 + p)
                pts = [(x0, y0, z), (x0 + 10.5, y0, z), (x0 + 10.5, y0 + 10.25, z + 1.5), (x0, y0 + 10.25, z + 1.5),
                       (x0, y0, z)]
                coords = ' '.join('%.3f %.3f %.3f' % q for q in pts)
                out.write('<gml:surfaceMember><gml:Polygon gml:id="b%d_%d_%d"><gml:exterior><gml:LinearRing gml:id="b%d_%d_%d_r">'
                          '<gml:posList srsDimension="3">%s</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon>'
                          '</gml:surfaceMember>' % (b, s, p, b, s, p, coords))
            out.write('</gml:MultiSurface></bldg:lod2MultiSurface></bldg:%s></bldg:boundedBy>' % kind)
        out.write('</bldg:Building></core:cityObjectMember>\n')
    out.write('</core:CityModel>\n')
