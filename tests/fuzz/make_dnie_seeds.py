#!/usr/bin/env python3
"""Writes the seeds of dnie_fuzzer into corpus/dnie_fuzzer/. An input is read
with libFuzzer's FuzzedDataProvider: its last byte chooses the real ATR (odd)
or an arbitrary one; then the first answer, then the second."""
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "dnie_fuzzer")
os.makedirs(out, exist_ok=True)


def der(tag, content):
    n = len(content)
    if n < 0x80:
        length = bytes([n])
    elif n < 0x100:
        length = b"\x81" + bytes([n])
    else:
        length = b"\x82" + n.to_bytes(2, "big")
    return bytes([tag]) + length + content


def attr(kind, tag, value):
    return der(0x31, der(0x30, der(0x06, b"\x55\x04" + bytes([kind])) + der(tag, value.encode())))


def random_length(s):
    # FuzzedDataProvider.ConsumeRandomLengthString: a backslash is escaped as two, "\\" + other ends the string.
    return s.replace(b"\\", b"\\\\") + b"\\x"


subject = (attr(0x0B, 0x0C, "DNIE") + attr(0x06, 0x13, "ES") + attr(0x05, 0x13, "12345678Z") + attr(0x04, 0x0C, "MUÑOZ")
           + attr(0x2A, 0x0C, "JOSÉ") + attr(0x03, 0x0C, "MUÑOZ PÉREZ, JOSÉ (AUTENTICACIÓN)"))
image = b"\xA5" * 0x50 + der(0x30, der(0x30, subject)) + b"\x1F\x04\x1D\x1C" + b"BAA123456789AB20210315ABCDEF"
image = image.ljust(0x190, b"\0")
first = image[0x50:0x50 + 0xFF] + b"\x90\x00"
second = image[0x90:0x90 + 0xFF] + b"\x90\x00"
with open(os.path.join(out, "whole"), "wb") as f:
    f.write(random_length(first) + second + b"\x01")
with open(os.path.join(out, "end-of-file"), "wb") as f:
    f.write(random_length(image[0x50:0x120] + b"\x62\x82") + image[0x90:0x120] + b"\x62\x82" + b"\x01")
