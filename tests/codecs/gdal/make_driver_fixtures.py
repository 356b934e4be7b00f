"""Writes one small valid image per image-library driver and prints what
decoding it has to give.

Usage: make_driver_fixtures.py <folder> <driver> ...

Each driver's image goes into <folder>/<driver>/, written by the library's
own writer where the driver has one and by hand otherwise. Beside it lie two
decoys: a world file ("<stem>.wld"), which the library reads for drivers
that take world files, and "<file>.aux.xml" stating band 1's offset 77,
scale 7 and no-data 77, which the library reads when it opens the file by
its path. The expectations come from the library opening the file by path
with those side files switched off (GDAL_PAM_ENABLED=NO) for the file
route, and from the file's bytes alone in a memory folder for the memory
route. One line per driver:

  <driver> <path relative to folder> <pixel format> <width> <height>
  <geotransform by path: 6 numbers> <geotransform of the bytes: 6 numbers>
  <band 1 offset> <band 1 scale> <band 1 no-data or "unset"> <decoy read by
  path: 0/1>

and the pixels the decoder has to give, top row first, in
<folder>/<driver>.pixels.

A driver without a fixture prints "<driver> none".
"""
import os
import struct
import sys

import numpy
from osgeo import gdal

gdal.UseExceptions()
out = sys.argv[1]
W, H = 5, 3


def ramp(w, h, step, offset=0):
    return (numpy.arange(w * h, dtype=numpy.int64).reshape(h, w) * step + offset) % 251


def mem(bands, dtype=gdal.GDT_Byte, w=W, h=H, gt=(100.0, 2.0, 0.0, 200.0, 0.0, -2.0), scale=1.0):
    ds = gdal.GetDriverByName("MEM").Create("", w, h, bands, dtype)
    for b in range(bands):
        ds.GetRasterBand(b + 1).WriteArray(ramp(w, h, 7 + 3 * b, 11 * b) * scale)
    if gt:
        ds.SetGeoTransform(gt)
    return ds


def folder(driver):
    path = os.path.join(out, driver)
    os.makedirs(path, exist_ok=True)
    return path


def copy(driver, name, source, options=(), writer=None):
    path = os.path.join(folder(driver), name)
    gdal.GetDriverByName(writer or driver).CreateCopy(path, source, options=list(options))
    return path


def write(driver, name, data):
    path = os.path.join(folder(driver), name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def gxf():
    rows = ramp(W, H, 3)
    text = "#TITLE\nfixture\n#POINTS\n%d\n#ROWS\n%d\n#PTSEPARATION\n2\n#RWSEPARATION\n2\n#XORIGIN\n100\n#YORIGIN\n200\n#GRID\n" % (W, H)
    text += "".join(" ".join(str(v) for v in row) + "\n" for row in rows[::-1])
    return write("GXF", "t.gxf", text.encode())


def ace2():
    n = 180  # 15 degrees at 5 minutes
    values = (numpy.arange(n * n, dtype=numpy.float32) % 97).astype("<f4")
    return write("ACE2", "00N000E_5M.ACE2", values.tobytes())


def ngsgeoid():
    rows, cols = 3, 5
    header = struct.pack("<4d3i", 40.0, 250.0, 0.5, 0.5, rows, cols, 1)
    values = (numpy.arange(rows * cols, dtype=numpy.float32) * 0.25 - 1).astype("<f4")
    return write("NGSGEOID", "g2012a00.bin", header + values.tobytes())



def tga():
    from PIL import Image

    path = os.path.join(folder("TGA"), "t.tga")
    Image.fromarray(numpy.dstack([ramp(W, H, 5 + k, k) for k in range(4)]).astype(numpy.uint8)).save(path)
    return path


# The fixture of each driver; a writer that needs a size, type or place of
# its own gets it here.
MAKERS = {
    "GTiff": lambda: copy("GTiff", "t.tif", mem(3)),
    "GXF": gxf,
    "AAIGrid": lambda: copy("AAIGrid", "t.asc", mem(1, gt=(100.0, 2.0, 0.0, 200.0, 0.0, -2.0))),
    "PNG": lambda: copy("PNG", "t.png", mem(4)),
    "GIF": lambda: copy("GIF", "t.gif", mem(1)),
    "BIGGIF": lambda: copy("BIGGIF", "t.gif", mem(1), writer="GIF"),
    "XPM": lambda: copy("XPM", "t.xpm", mem(1)),
    "BMP": lambda: copy("BMP", "t.bmp", mem(3)),
    "NITF": lambda: copy("NITF", "t.ntf", mem(3, gt=None)),
    "BT": lambda: copy("BT", "t.bt", mem(1, gdal.GDT_Float32)),
    "RMF": lambda: copy("RMF", "t.rsw", mem(3)),
    "SGI": lambda: copy("SGI", "t.rgb", mem(3)),
    "SRTMHGT": lambda: copy("SRTMHGT", "N45E006.hgt",
                            mem(1, gdal.GDT_Int16, 1201, 1201, (6 - 0.5 / 1200, 1 / 1200.0, 0, 46 + 0.5 / 1200, 0, -1 / 1200.0))),
    "Terragen": lambda: copy("Terragen", "t.ter", mem(1, gdal.GDT_Float32, gt=(0.0, 30.0, 0.0, 0.0, 0.0, -30.0)),
                             ["MINUSERPIXELVALUE=0", "MAXUSERPIXELVALUE=250"]),
    "GSAG": lambda: copy("GSAG", "t.grd", mem(1, gdal.GDT_Float32)),
    "GSBG": lambda: copy("GSBG", "t.grd", mem(1, gdal.GDT_Float32)),
    "GS7BG": lambda: copy("GS7BG", "t.grd", mem(1, gdal.GDT_Float64)),
    "BLX": lambda: copy("BLX", "t.blx", mem(1, gdal.GDT_Int16, 128, 128, (0.0, 1 / 128.0, 0.0, 1.0, 0.0, -1 / 128.0))),
    "LCP": lambda: copy("LCP", "t.lcp", mem(5, gdal.GDT_Int16, gt=(0.0, 30.0, 0.0, 90.0, 0.0, -30.0)), ["LATITUDE=45", "LINEAR_UNIT=METER"]),
    "R": lambda: copy("R", "t.rda", mem(1, gdal.GDT_Float64)),
    "NWT_GRD": lambda: copy("NWT_GRD", "t.grd", mem(1, gdal.GDT_Float32)),
    "GTX": lambda: copy("GTX", "t.gtx", mem(1, gdal.GDT_Float32, gt=(0.0, 0.5, 0.0, 50.0, 0.0, -0.5))),
    "XYZ": lambda: copy("XYZ", "t.xyz", mem(1, gdal.GDT_Float32)),
    "HF2": lambda: copy("HF2", "t.hf2", mem(1, gdal.GDT_Float32)),
    "ZMap": lambda: copy("ZMap", "t.dat", mem(1, gdal.GDT_Float32)),
    "USGSDEM": lambda: copy("USGSDEM", "t.dem", _usgsdem_source(), ["PRODUCT=DEFAULT"]),
    "ACE2": ace2,
    "NGSGEOID": ngsgeoid,
    "TGA": tga,
}


def _usgsdem_source():
    ds = mem(1, gdal.GDT_Int16, 31, 31, (-117.0 - 1 / 60.0, 2 / 60.0 / 30, 0.0, 34.0 + 1 / 60.0, 0.0, -2 / 60.0 / 30))
    ds.SetProjection('GEOGCS["NAD27",DATUM["North_American_Datum_1927",SPHEROID["Clarke 1866",6378206.4,294.978698213898]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]]')
    return ds


WORLD = "3.0\n0.0\n0.0\n-3.0\n500.5\n600.5\n"
DECOY = """<PAMDataset>
  <PAMRasterBand band="1">
    <NoDataValue>77</NoDataValue>
    <Offset>77</Offset>
    <Scale>7</Scale>
  </PAMRasterBand>
</PAMDataset>
"""

FLOATS = {gdal.GDT_Int16, gdal.GDT_UInt32, gdal.GDT_Int32, gdal.GDT_Float32, gdal.GDT_Float64, gdal.GDT_CInt16,
          gdal.GDT_CInt32, gdal.GDT_CFloat32, gdal.GDT_CFloat64}


def pixels(ds):
    """The decoder's pixel format and bytes for a dataset, top row first."""
    n = ds.RasterCount
    band = ds.GetRasterBand(1)
    w, h = ds.RasterXSize, ds.RasterYSize
    kind = band.DataType
    if n == 1 and kind == gdal.GDT_Byte:
        data = bytearray(band.ReadRaster())
        table = band.GetColorTable()
        if table is None:
            return "GREY8", bytes(data)
        entries = [table.GetColorEntry(i) for i in range(table.GetCount())]
        if table.GetPaletteInterpretation() != gdal.GPI_RGB:
            raise RuntimeError("palette other than RGB")
        alpha = any(e[3] < 255 for e in entries)
        result = bytearray()
        for v in data:
            e = entries[v] if v < len(entries) else (v, v, v, 255)
            result += bytes([c & 0xFF for c in (e if alpha else e[:3])])
        return ("RGBA8" if alpha else "RGB8"), bytes(result)
    if n == 1 and kind == gdal.GDT_UInt16:
        return "GREY16", band.ReadRaster(buf_type=gdal.GDT_UInt16)
    if n == 1 and kind in FLOATS:
        return "FLOAT32", band.ReadRaster(buf_type=gdal.GDT_Float32)
    bands = [1, 2, 3] if n == 3 else ([1, 1, 1, 2] if n == 2 else [1, 2, 3, 4])
    channels = len(bands)
    if kind != gdal.GDT_Byte:
        # Scaled from the type's range.
        lo, hi = {gdal.GDT_UInt16: (0, 65535), gdal.GDT_Int16: (-32768, 32767)}[kind]
        values = [numpy.frombuffer(ds.GetRasterBand(b).ReadRaster(buf_type=gdal.GDT_Float32), "=f4") for b in bands]
        samples = numpy.stack(values, axis=1).reshape(-1).astype(numpy.float64)
        scaled = numpy.trunc((samples - lo) * 255 / (hi - lo)).astype(numpy.int64) % 256
        return ("RGB8" if channels == 3 else "RGBA8"), scaled.astype(numpy.uint8).tobytes()
    data = ds.ReadRaster(0, 0, w, h, band_list=bands, buf_pixel_space=channels, buf_line_space=channels * w,
                         buf_band_space=1)
    return ("RGB8" if channels == 3 else "RGBA8"), data


def numbers(values):
    return " ".join(repr(float(v)) for v in values)


def describe(driver, path):
    gdal.SetConfigOption("GDAL_PAM_ENABLED", "NO")
    ds = gdal.Open(path)
    fmt, data = pixels(ds)
    band = ds.GetRasterBand(1)
    by_path = ds.GetGeoTransform(can_return_null=True) or (0, 1, 0, 0, 0, 1)
    offset = band.GetOffset() or 0.0
    scale = band.GetScale()
    scale = 1.0 if scale is None else scale
    nodata = band.GetNoDataValue()
    w, h = ds.RasterXSize, ds.RasterYSize
    ds = None
    # The bytes alone, under the same name in a folder of their own.
    name = "/vsimem/expect/" + os.path.basename(path)
    gdal.FileFromMemBuffer(name, open(path, "rb").read())
    alone = gdal.Open(name)
    bytes_only = alone.GetGeoTransform(can_return_null=True) or (0, 1, 0, 0, 0, 1)
    alone = None
    gdal.Unlink(name)
    gdal.SetConfigOption("GDAL_PAM_ENABLED", None)
    decoyed = gdal.Open(path)
    decoy_read = decoyed.GetRasterBand(1).GetOffset() == 77
    decoyed = None
    with open(os.path.join(out, driver + ".pixels"), "wb") as f:
        f.write(data)
    print(driver, os.path.relpath(path, out), fmt, w, h, numbers(by_path), numbers(bytes_only), repr(float(offset)),
          repr(float(scale)), "unset" if nodata is None else repr(float(nodata)), int(decoy_read))


for driver in sys.argv[2:]:
    maker = MAKERS.get(driver)
    if maker is None:
        print(driver, "none")
        continue
    path = maker()
    stem = os.path.splitext(path)[0]
    with open(stem + ".wld", "w") as f:
        f.write(WORLD)
    with open(path + ".aux.xml", "w") as f:
        f.write(DECOY)
    describe(driver, path)
