#!/usr/bin/python3
"""The gauges' glyphs for the page: the characters a gauge's text can hold (the digits and
"%") as the desktop program draws them over its gauges, aliased (a pixel is covered or
not), at each device pixel ratio the page may be shown at. The page composes a gauge's
text from these pictures rather than from the browser's text drawing, whose smoothing,
and so the pixels left once it is made aliased, differ from one engine to the next.

The desktop program lays the text out at the window font's size (11 pixels) and draws it
scaled by the screen's ratio: each glyph's outline is hinted at the font's size, then
scaled and rasterised by FreeType's monochrome rasteriser (so at a ratio of 2 a glyph is
the 11-pixel hinted shape drawn twice as large, not the 22-pixel hinted one); the advances
are the face's design widths at the font's size, in 1/64 pixel. The page places the
glyphs as the desktop program does (web/script/gauges.js, GaugeTextMask).

FreeType is called through ctypes on the system's libfreetype.so.6 (no development files
needed). The output is JSON:

  {"characters": "0123456789%", "fontPixelSize": 11,
   "ascent": A, "descent": D, "advances": [402, ...],
   "ratios": {"1": [[left, top, width, rows, bits], ...], "1.125": [...], ...}}

ascent, descent and the advances (one per character, in the order of `characters`) are
in 1/64 pixel at the font's size; per ratio and character, the glyph's picture in device
pixels: its left edge from the pen and its top row above the baseline, its width and
height, and its rows top first, one bit a pixel (1 covered), the rows run together with
no padding, the most significant bit first, in base64.

Usage: gauge_glyphs.py FONT.ttf controls.json OUTPUT.json
  controls.json: the rows (export_layout.mjs), for the font's pixel size.
"""
import base64
import ctypes
import ctypes.util
import json
import math
import sys

# What a gauge shows: an integer percentage and "%" (GaugeText in form/Controls.cpp).
CHARACTERS = "0123456789%"

# The device pixel ratios the glyphs are drawn for: every eighth from 0.5 to 4, which holds
# those of screens (1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.625, 2.75, 3, 3.5, 4) and, near
# enough, those of a zoom; at any other ratio the page takes the nearest of these
# (web/script/gauges.js, GaugeGlyphs).
RATIOS = tuple(eighths / 8 for eighths in range(4, 33))

FT_LOAD_RENDER = 1 << 2
FT_RENDER_MODE_MONO = 2
FT_LOAD_TARGET_MONO = FT_RENDER_MODE_MONO << 16
FT_PIXEL_MODE_MONO = 1

FT_Pos = FT_Fixed = ctypes.c_long


class FT_Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class FT_BBox(ctypes.Structure):
    _fields_ = [("xMin", FT_Pos), ("yMin", FT_Pos), ("xMax", FT_Pos), ("yMax", FT_Pos)]


class FT_Vector(ctypes.Structure):
    _fields_ = [("x", FT_Pos), ("y", FT_Pos)]


class FT_Matrix(ctypes.Structure):
    _fields_ = [("xx", FT_Fixed), ("xy", FT_Fixed), ("yx", FT_Fixed), ("yy", FT_Fixed)]


class FT_Glyph_Metrics(ctypes.Structure):
    _fields_ = [(name, FT_Pos) for name in ("width", "height", "horiBearingX", "horiBearingY", "horiAdvance",
                                           "vertBearingX", "vertBearingY", "vertAdvance")]


class FT_Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class FT_GlyphSlotRec(ctypes.Structure):
    """The slot's fields up to the bitmap's place (freetype.h): only those are read."""
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", FT_Generic), ("metrics", FT_Glyph_Metrics),
                ("linearHoriAdvance", FT_Fixed), ("linearVertAdvance", FT_Fixed), ("advance", FT_Vector),
                ("format", ctypes.c_uint), ("bitmap", FT_Bitmap), ("bitmap_left", ctypes.c_int),
                ("bitmap_top", ctypes.c_int)]


class FT_Size_Metrics(ctypes.Structure):
    _fields_ = [("x_ppem", ctypes.c_ushort), ("y_ppem", ctypes.c_ushort), ("x_scale", FT_Fixed),
                ("y_scale", FT_Fixed), ("ascender", FT_Pos), ("descender", FT_Pos), ("height", FT_Pos),
                ("max_advance", FT_Pos)]


class FT_SizeRec(ctypes.Structure):
    _fields_ = [("face", ctypes.c_void_p), ("generic", FT_Generic), ("metrics", FT_Size_Metrics)]


class FT_FaceRec(ctypes.Structure):
    """The face's fields up to its size (freetype.h): only those are read."""
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.c_void_p), ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", FT_Generic), ("bbox", FT_BBox), ("units_per_EM", ctypes.c_ushort),
                ("ascender", ctypes.c_short), ("descender", ctypes.c_short), ("height", ctypes.c_short),
                ("max_advance_width", ctypes.c_short), ("max_advance_height", ctypes.c_short),
                ("underline_position", ctypes.c_short), ("underline_thickness", ctypes.c_short),
                ("glyph", ctypes.POINTER(FT_GlyphSlotRec)), ("size", ctypes.POINTER(FT_SizeRec))]


class FreeType:
    """One FreeType library and one face of a font file."""

    def __init__(self, font_path):
        name = ctypes.util.find_library("freetype") or "libfreetype.so.6"
        self.lib = ctypes.CDLL(name)
        self.lib.FT_Init_FreeType.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        self.lib.FT_New_Face.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_long,
                                         ctypes.POINTER(ctypes.POINTER(FT_FaceRec))]
        self.lib.FT_Set_Char_Size.argtypes = [ctypes.POINTER(FT_FaceRec), ctypes.c_long, ctypes.c_long,
                                              ctypes.c_uint, ctypes.c_uint]
        self.lib.FT_Load_Char.argtypes = [ctypes.POINTER(FT_FaceRec), ctypes.c_ulong, ctypes.c_int32]
        self.lib.FT_Set_Transform.argtypes = [ctypes.POINTER(FT_FaceRec), ctypes.POINTER(FT_Matrix),
                                              ctypes.POINTER(FT_Vector)]
        self.lib.FT_Set_Transform.restype = None
        self.lib.FT_Done_Face.argtypes = [ctypes.POINTER(FT_FaceRec)]
        self.lib.FT_Done_FreeType.argtypes = [ctypes.c_void_p]
        for function in ("FT_Init_FreeType", "FT_New_Face", "FT_Set_Char_Size", "FT_Load_Char", "FT_Done_Face",
                         "FT_Done_FreeType"):
            getattr(self.lib, function).restype = ctypes.c_int
        self.library = ctypes.c_void_p()
        self.check(self.lib.FT_Init_FreeType(ctypes.byref(self.library)), "FT_Init_FreeType")
        self.face = ctypes.POINTER(FT_FaceRec)()
        self.check(self.lib.FT_New_Face(self.library, font_path.encode(), 0, ctypes.byref(self.face)),
                   f"FT_New_Face {font_path}")

    @staticmethod
    def check(error, what):
        if error:
            raise SystemExit(f"gauge_glyphs.py: {what} failed with FreeType error {error}")

    def close(self):
        self.lib.FT_Done_Face(self.face)
        self.lib.FT_Done_FreeType(self.library)

    def metrics(self, font_pixel_size):
        """The face at the layout's font size, hinted: its ascent and descent and each
        character's advance, in 1/64 pixel, as the desktop program lays the text out with
        them (the advances unhinted, the face's design widths at that size)."""
        self.check(self.lib.FT_Set_Char_Size(self.face, 0, font_pixel_size * 64, 72, 72),
                   f"FT_Set_Char_Size {font_pixel_size}")
        self.lib.FT_Set_Transform(self.face, None, None)
        face = self.face.contents
        y_scale = face.size.contents.metrics.y_scale
        advances = []
        for character in CHARACTERS:
            self.check(self.lib.FT_Load_Char(self.face, ord(character), FT_LOAD_TARGET_MONO),
                       f"FT_Load_Char {character!r}")
            # 16.16 to 26.6, truncated.
            advances.append(self.face.contents.glyph.contents.linearHoriAdvance >> 10)
        return {"ascent": multiply_fixed(face.ascender, y_scale), "descent": multiply_fixed(-face.descender, y_scale),
                "advances": advances}

    def pictures(self, font_pixel_size, ratio):
        """Each character's picture in device pixels at `ratio`: the outline hinted at the
        layout's font size, then scaled by the ratio and rasterised."""
        self.check(self.lib.FT_Set_Char_Size(self.face, 0, font_pixel_size * 64, 72, 72),
                   f"FT_Set_Char_Size {font_pixel_size}")
        scale = round(ratio * 65536)
        matrix = FT_Matrix(scale, 0, 0, scale)
        self.lib.FT_Set_Transform(self.face, ctypes.byref(matrix), None)
        try:
            return [self.picture(character) for character in CHARACTERS]
        finally:
            self.lib.FT_Set_Transform(self.face, None, None)

    def picture(self, character):
        self.check(self.lib.FT_Load_Char(self.face, ord(character), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO),
                   f"FT_Load_Char {character!r}")
        slot = self.face.contents.glyph.contents
        bitmap = slot.bitmap
        if bitmap.rows and bitmap.pixel_mode != FT_PIXEL_MODE_MONO:
            raise SystemExit(f"gauge_glyphs.py: {character!r} rendered in pixel mode {bitmap.pixel_mode}, not mono")
        bits = []
        for y in range(bitmap.rows):
            # A row starts `pitch` bytes after the one above (a negative pitch: below).
            start = y * bitmap.pitch if bitmap.pitch >= 0 else (bitmap.rows - 1 - y) * -bitmap.pitch
            bits.extend((bitmap.buffer[start + x // 8] >> (7 - x % 8)) & 1 for x in range(bitmap.width))
        packed = bytearray((len(bits) + 7) // 8)
        for k, bit in enumerate(bits):
            packed[k // 8] |= bit << (7 - k % 8)
        return [slot.bitmap_left, slot.bitmap_top, bitmap.width, bitmap.rows, base64.b64encode(bytes(packed)).decode()]


def multiply_fixed(a, b):
    """FreeType's FT_MulFix: a * b / 65536, rounded to the nearest."""
    product = abs(a * b)
    result = (product + 0x8000) >> 16
    return result if a * b >= 0 else -result


def text_runs(data, text, ratio, width, height):
    """The pixels the text's glyphs cover in a gauge of `width` × `height` device pixels
    at `ratio` (its frame included), laid out as the desktop program's gauge lays it out
    (and web/script/gauges.js, GaugeTextMask): centred at the font's size in 1/64 pixel,
    the offsets truncated, each glyph's pen scaled and truncated, the baseline rounded. As runs
    (x, y, length) of covered pixels along the rows, in device pixels."""
    pictures = data["ratios"][ratio_key(ratio)]
    shown = [data["characters"].index(character) for character in text if character in data["characters"]]
    advance = sum(data["advances"][k] for k in shown)
    pen = math.trunc((width / ratio - advance / 64) / 2 * 64)
    baseline = math.floor((math.trunc((height / ratio - (data["ascent"] + data["descent"]) / 64) / 2 * 64)
                           + data["ascent"]) / 64 * ratio + 31 / 64)
    runs = []
    for k in shown:
        left, top, glyph_width, rows, bits = pictures[k]
        packed = base64.b64decode(bits)
        x0 = math.floor(pen / 64 * ratio) + left
        for row in range(rows):
            column = 0
            while column < glyph_width:
                start = column
                while column < glyph_width and packed[(row * glyph_width + column) // 8] >> (7 - (row * glyph_width + column) % 8) & 1:
                    column += 1
                if column > start:
                    runs.append((x0 + start, baseline - top + row, column - start))
                column += 1
        pen += data["advances"][k]
    return runs


def svg_picture(data, text, width, height, ratio):
    """The text inverted over the gauge's white back as it shows before the page's
    script draws it: black squares of the glyphs' pixels in an SVG drawn over the
    gauge's inner rectangle (CSS pixels, `width` × `height` the whole gauge's, a frame
    of one), about its centre, so that a gauge of another width shows it centred too."""
    frame = max(1, round(ratio))
    inner_x, inner_y = (width * ratio - 2 * frame) / 2, (height * ratio - 2 * frame) / 2
    unit = 1 / ratio
    path = "".join(f"M{(x - frame - inner_x) * unit:g} {(y - frame - inner_y) * unit:g}h{length * unit:g}v{unit:g}h{-length * unit:g}z"
                   for x, y, length in text_runs(data, text, ratio, round(width * ratio), round(height * ratio)))
    return ("<svg xmlns='http://www.w3.org/2000/svg'><svg x='50%' y='50%' overflow='visible'>"
            f"<path shape-rendering='crispEdges' d='{path}'/></svg></svg>")


def ratio_key(ratio):
    """A ratio as the page writes it, with no trailing zeros: "1", "1.25", "2.625"."""
    return f"{ratio:g}"


def glyphs(font_path, font_pixel_size):
    face = FreeType(font_path)
    try:
        return {"characters": CHARACTERS, "fontPixelSize": font_pixel_size, **face.metrics(font_pixel_size),
                "ratios": {ratio_key(ratio): face.pictures(font_pixel_size, ratio) for ratio in RATIOS}}
    finally:
        face.close()


def main(font_path, layout_path, output):
    with open(layout_path, encoding="utf-8") as file:
        font_pixel_size = json.load(file)["fontPixelSize"]
    data = glyphs(font_path, font_pixel_size)
    with open(output, "w") as file:
        json.dump(data, file, separators=(",", ":"))
        file.write("\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
