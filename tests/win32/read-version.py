#!/usr/bin/env python3
"""Prints a VS_VERSIONINFO resource (as wrestool --raw writes it) as KEY=VALUE lines: the
fixed part's file and product versions, then every string of every string table."""
import struct
import sys


def Nodes(Data, Offset, End):
    # Each node: length, value length, type (1: text), its key in UTF-16 ending in 0, padding
    # to 32 bits, its value, padding, then its children up to its length.
    while Offset + 6 <= End:
        Length, ValueLength, Type = struct.unpack_from("<HHH", Data, Offset)
        if Length == 0:
            break
        KeyEnd = Offset + 6
        while Data[KeyEnd:KeyEnd + 2] != b"\0\0":
            KeyEnd += 2
        Key = Data[Offset + 6:KeyEnd].decode("utf-16-le")
        ValueStart = (KeyEnd + 2 + 3) & ~3
        ValueSize = ValueLength * 2 if Type == 1 else ValueLength
        Value = Data[ValueStart:ValueStart + ValueSize]
        Children = (ValueStart + ValueSize + 3) & ~3
        yield Key, Type, Value, Children, Offset + Length
        Offset = (Offset + Length + 3) & ~3


def Version(Ms, Ls):
    return f"{Ms >> 16}.{Ms & 0xFFFF}.{Ls >> 16}.{Ls & 0xFFFF}"


def main():
    Data = open(sys.argv[1], "rb").read()
    for Key, _, Value, Children, End in Nodes(Data, 0, len(Data)):
        if Key != "VS_VERSION_INFO" or len(Value) < 52:
            sys.exit("not a VS_VERSIONINFO resource")
        Fixed = struct.unpack_from("<13I", Value)
        if Fixed[0] != 0xFEEF04BD:
            sys.exit("no VS_FIXEDFILEINFO signature")
        print("FixedFileVersion=" + Version(Fixed[2], Fixed[3]))
        print("FixedProductVersion=" + Version(Fixed[4], Fixed[5]))
        print(f"FixedFileType={Fixed[9]}")
        for Block, _, _, BlockChildren, BlockEnd in Nodes(Data, Children, End):
            if Block == "StringFileInfo":
                for Table, _, _, TableChildren, TableEnd in Nodes(Data, BlockChildren, BlockEnd):
                    print("StringTable=" + Table)
                    for Name, _, Text, _, _ in Nodes(Data, TableChildren, TableEnd):
                        print(Name + "=" + Text.decode("utf-16-le").rstrip("\0"))
            elif Block == "VarFileInfo":
                for Name, _, Value, _, _ in Nodes(Data, BlockChildren, BlockEnd):
                    Words = struct.unpack_from(f"<{len(Value) // 2}H", Value)
                    print(Name + "=" + ",".join(f"{W:04X}" for W in Words))


main()
