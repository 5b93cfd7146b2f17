#!/usr/bin/env python3
"""Prints where a Windows shortcut (.lnk) leads, as the shell would follow it: the path its
item list spells out, then the local path of its link information, one a line."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO = 0x1, 0x2


def item_list_path(data, offset):
    """The path of the item list at offset: a drive item, then one item per folder or file,
    each name as stored, ANSI and NUL-terminated, after the item's fixed fields."""
    (size,) = struct.unpack_from("<H", data, offset)
    end = offset + 2 + size
    offset += 2
    parts = []
    while offset < end:
        (item_size,) = struct.unpack_from("<H", data, offset)
        if item_size == 0:
            break
        item = data[offset + 2 : offset + item_size]
        kind = item[0] & 0x70
        if kind == 0x20:  # a drive: "C:\"
            parts.append(item[1:].split(b"\0")[0].decode("latin-1").rstrip("\\"))
        elif kind == 0x30:  # a folder or a file
            parts.append(item[12:].split(b"\0")[0].decode("latin-1"))
        offset += item_size
    return "\\".join(parts), end


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:4] != b"\x4c\0\0\0":
        sys.exit(f"{sys.argv[1]}: not a shell link")
    (flags,) = struct.unpack_from("<I", data, 0x14)
    offset = 0x4C
    id_path = ""
    if flags & HAS_ID_LIST:
        id_path, offset = item_list_path(data, offset)
    info_path = ""
    if flags & HAS_LINK_INFO:
        base = struct.unpack_from("<I", data, offset + 16)[0]
        info_path = data[offset + base :].split(b"\0")[0].decode("latin-1")
    print(id_path)
    print(info_path)


main()
