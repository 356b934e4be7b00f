"""Writes the raster fixtures of the image-library decoder tests into a folder.

Each fixture is small and shows one pixel layout; PIL writes the common
formats, the image library's own Python bindings the GeoTIFFs.
"""
import sys

import numpy
from osgeo import gdal, osr
from PIL import Image

gdal.UseExceptions()
out = sys.argv[1]
W, H = 5, 3


def ramp(channels, scale=17, dtype=numpy.uint8):
    values = numpy.arange(W * H * channels, dtype=numpy.int64) * scale
    return (values % 256).astype(dtype).reshape(H, W, channels) if channels > 1 else (values % 256).astype(dtype).reshape(H, W)


Image.fromarray(ramp(1)).save(f"{out}/grey.png")
Image.fromarray(ramp(3)).save(f"{out}/rgb.png")
Image.fromarray(ramp(4, 7)).save(f"{out}/rgba.png")
Image.fromarray(ramp(2, 29), "LA").save(f"{out}/greyalpha.png")
Image.fromarray(ramp(3, 5)).save(f"{out}/rgb.bmp")
Image.fromarray(ramp(4, 11)).save(f"{out}/rgba.tga")
grey16 = (numpy.arange(W * H, dtype=numpy.uint32) * 4099 % 65536).astype(numpy.uint16).reshape(H, W)
Image.fromarray(grey16).save(f"{out}/grey16.png")

palette = [0, 0, 0, 200, 10, 20, 30, 220, 40, 50, 60, 240, 255, 255, 255]
indices = (numpy.arange(W * H) % 5).astype(numpy.uint8).reshape(H, W)
p = Image.fromarray(indices, "P")
p.putpalette(palette)
p.save(f"{out}/palette.png")
p.save(f"{out}/palette-alpha.png", transparency=bytes([255, 255, 128, 255, 255]))
p.save(f"{out}/palette.gif")


def geotiff(name, arrays, gdal_type, nodata=None, units=None):
    driver = gdal.GetDriverByName("GTiff")
    ds = driver.Create(f"{out}/{name}", W, H, len(arrays), gdal_type)
    ds.SetGeoTransform((1000.0, 2.5, 0.0, 2000.0, 0.0, -2.5))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(32633)
    ds.SetProjection(srs.ExportToWkt())
    for i, a in enumerate(arrays):
        band = ds.GetRasterBand(i + 1)
        band.WriteArray(a)
        if nodata is not None:
            band.SetNoDataValue(nodata)
        band.SetOffset(0.5 * (i + 1))
        band.SetScale(2.0 + i)
        if units:
            band.SetUnitType(units[i])
    ds = None


base = numpy.arange(W * H, dtype=numpy.float64).reshape(H, W)
geotiff("int16.tif", [base * -301 + 7], gdal.GDT_Int16, nodata=-9999, units=["m"])
geotiff("float64.tif", [base * 0.125 - 1.0 / 3.0], gdal.GDT_Float64)
geotiff("uint16x3.tif", [base * 4000 + k * 111 for k in range(3)], gdal.GDT_UInt16)
float3 = [base * 1.5 - 4 + k for k in range(3)]
float3[1][0, 0] = -5000.0  # the no-data value: outside the range
geotiff("float32x3.tif", float3, gdal.GDT_Float32, nodata=-5000.0, units=["m", "", "ft"])
geotiff("constant.tif", [base * 0 + 42.0] * 3, gdal.GDT_Float32)
geotiff("byte5.tif", [(base * (k + 3)) % 256 for k in range(5)], gdal.GDT_Byte, units=["a", "b", "c", "d", "e"])
