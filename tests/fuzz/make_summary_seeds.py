#!/usr/bin/env python3
"""Writes the seeds of ole_summary_fuzzer (small compound documents holding a
SummaryInformation property set) and core_summary_fuzzer (packages and bare
core.xml texts) into corpus/<name>/."""
import os
import struct
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
ENDOFCHAIN, FREESECT, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
FMTID_SUMMARY = bytes([0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9])


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def lpstr(text, codec="cp1252"):
    raw = text.encode(codec) + b"\0"
    return pad4(struct.pack("<HHI", 0x1E, 0, len(raw)) + raw)


def lpwstr(text):
    raw = text.encode("utf-16-le") + b"\0\0"
    return pad4(struct.pack("<HHI", 0x1F, 0, len(raw) // 2) + raw)


def codepage(cp):
    return struct.pack("<HHhH", 0x02, 0, cp if cp < 0x8000 else cp - 0x10000, 0)


def property_set(props):
    table, values = b"", b""
    start = 8 + 8 * len(props)
    for pid, value in props:
        table += struct.pack("<II", pid, start + len(values))
        values += value
    body = struct.pack("<II", 8 + len(table) + len(values), len(props)) + table + values
    head = struct.pack("<HHI", 0xFFFE, 0, 0x00020006) + b"\0" * 16 + struct.pack("<I", 1) + FMTID_SUMMARY + struct.pack("<I", 48)
    return head + body


def dir_entry(name, kind, child, start, size):
    raw = (name + "\0").encode("utf-16-le") if name else b""
    e = raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1)
    e += struct.pack("<III", NOSTREAM, NOSTREAM, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
    return e + struct.pack("<IQ", start, size)


def compound(stream):
    """A version-3 compound document whose only stream is the SummaryInformation set,
    padded to 4096 bytes so that it lives in ordinary sectors (no mini stream)."""
    stream = stream.ljust(4096, b"\0")
    nsect = len(stream) // 512
    fat = [FATSECT, ENDOFCHAIN] + [3 + i for i in range(nsect - 1)] + [ENDOFCHAIN]
    fat += [FREESECT] * (128 - len(fat))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, ENDOFCHAIN, 0, ENDOFCHAIN, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", FREESECT) * 108
    directory = dir_entry("Root Entry", 5, 1, ENDOFCHAIN, 0) + dir_entry("\x05SummaryInformation", 2, NOSTREAM, 2, len(stream))
    directory += dir_entry("", 0, NOSTREAM, 0, 0) * 2
    return header + struct.pack("<128I", *fat) + directory + stream


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


ole = os.path.join(here, "corpus", "ole_summary_fuzzer")
write(ole, "five-1252.rpt", compound(property_set([(1, codepage(1252)), (2, lpstr("Ventas del día")), (3, lpstr("Facturación")),
                                                    (4, lpstr("José")), (6, lpstr("Por tienda")), (5, lpstr("iva"))])))
write(ole, "title-only.rpt", compound(property_set([(2, lpstr("Ventas"))])))
write(ole, "wide.rpt", compound(property_set([(2, lpwstr("Título")), (3, lpwstr("Compras"))])))
write(ole, "utf8.rpt", compound(property_set([(1, codepage(65001)), (2, lpstr("Año ✓", "utf-8"))])))
write(ole, "bare-set", property_set([(1, codepage(1251)), (2, lpstr("Продажи", "cp1251"))]))

core = os.path.join(here, "corpus", "core_summary_fuzzer")
xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<cp:coreProperties '
       'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
       'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Ventas &amp; compras</dc:title>'
       '<dc:subject>IVA</dc:subject><dc:creator>María</dc:creator><cp:keywords>iva</cp:keywords>'
       '<dc:description>A&#241;o &#x41;</dc:description></cp:coreProperties>')
write(core, "core.xml", xml.encode())
write(core, "capitals.xml", b"<DC:TITLE>Ventas</DC:Title><dc:subject xml:lang='es'>x</dc:subject>")
with zipfile.ZipFile(os.path.join(core, "package.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    z.writestr("docProps/core.xml", xml)
