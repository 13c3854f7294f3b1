#!/usr/bin/env python3
"""Writes a 4-bit .bmp file run-length encoded (BI_RLE4), the form the main
program embeds its About logos in: the committed files stay uncompressed, as
the picture tool writes them and the checks read them, and LoadImageW
unpacks the runs into the same DIB section. Each row is packed in the fewest
bytes, and the result is unpacked again and compared before it is written.

    rle4.py INPUT.bmp OUTPUT.bmp
"""
import struct
import sys

FILE_HEADER = 14
INFO_HEADER = 40
BI_RLE4 = 2


def read_bmp(data):
    """The header and palette bytes, width, height and top-down rows of
    palette indices of an uncompressed, bottom-up 4-bit file."""
    if data[:2] != b"BM" or len(data) < FILE_HEADER + INFO_HEADER:
        raise ValueError("not a .bmp file")
    offset, header_size, width, height, _, bits, compression = struct.unpack_from("<I I i i H H I", data, 10)
    if header_size != INFO_HEADER or bits != 4 or compression != 0 or width <= 0 or height <= 0:
        raise ValueError("not an uncompressed, bottom-up 4-bit file")
    stride = (width * 4 + 31) // 32 * 4
    if offset + stride * height > len(data):
        raise ValueError("the pixels run past the end of the file")
    rows = []
    for y in range(height):
        start = offset + stride * (height - 1 - y)
        row = []
        for x in range(width):
            byte = data[start + x // 2]
            row.append(byte & 0x0F if x % 2 else byte >> 4)
        rows.append(row)
    return data[FILE_HEADER:offset], width, height, rows


def absolute_size(count):
    # 00, the count, the pixels two a byte, padded to a whole word.
    return 2 + ((count + 1) // 2 + 1) // 2 * 2


def encode_row(row):
    """The row in the fewest bytes: encoded runs (a count and two colours
    that alternate) and absolute runs of 3 to 255 pixels."""
    width = len(row)
    # How long a run of two alternating colours from each pixel may be.
    alternating = [0] * width
    for i in range(width):
        n = 1
        while i + n < width and n < 255 and (n < 2 or row[i + n] == row[i + n - 2]):
            n += 1
        alternating[i] = n
    best = [0] * (width + 1)
    choice = [None] * (width + 1)
    for i in range(width - 1, -1, -1):
        cost, pick = None, None
        for n in range(1, alternating[i] + 1):
            c = 2 + best[i + n]
            if cost is None or c < cost:
                cost, pick = c, ("run", n)
        for n in range(3, min(255, width - i) + 1):
            c = absolute_size(n) + best[i + n]
            if c < cost:
                cost, pick = c, ("absolute", n)
        best[i], choice[i] = cost, pick
    out = bytearray()
    i = 0
    while i < width:
        kind, n = choice[i]
        if kind == "run":
            second = row[i + 1] if n > 1 else row[i]
            out += bytes([n, row[i] << 4 | second])
        else:
            out += bytes([0, n])
            pixels = row[i:i + n] + [0]
            packed = bytes(pixels[k] << 4 | pixels[k + 1] for k in range(0, n, 2))
            out += packed + b"\0" * (len(packed) % 2)
        i += n
    return out


def decode(bits, width, height):
    """The top-down rows the runs stand for, as a reader of BI_RLE4 takes them."""
    rows = [[None] * width for _ in range(height)]
    x, y, i = 0, height - 1, 0
    while True:
        count, value = bits[i], bits[i + 1]
        i += 2
        if count:
            for k in range(count):
                rows[y][x] = value >> 4 if k % 2 == 0 else value & 0x0F
                x += 1
        elif value == 0:
            x, y = 0, y - 1
        elif value == 1:
            return rows
        elif value == 2:
            raise ValueError("a delta, which leaves pixels unwritten")
        else:
            for k in range(value):
                byte = bits[i + k // 2]
                rows[y][x] = byte >> 4 if k % 2 == 0 else byte & 0x0F
                x += 1
            i += ((value + 1) // 2 + 1) // 2 * 2


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: rle4.py INPUT.bmp OUTPUT.bmp")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        header, width, height, rows = read_bmp(data)
    except ValueError as error:
        raise SystemExit(f"rle4.py: {sys.argv[1]}: {error}")
    bits = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up, as stored
        bits += encode_row(rows[y])
        bits += b"\0\0" if y else b"\0\1"  # end of line; end of bitmap after the top row
    if decode(bits, width, height) != rows:
        raise SystemExit(f"rle4.py: {sys.argv[1]}: the runs do not give the picture back")
    header = bytearray(header)
    struct.pack_into("<I I", header, 16, BI_RLE4, len(bits))
    offset = FILE_HEADER + len(header)
    with open(sys.argv[2], "wb") as f:
        f.write(b"BM" + struct.pack("<I H H I", offset + len(bits), 0, 0, offset) + header + bits)


if __name__ == "__main__":
    main()
