#!/usr/bin/python3
# Debian's own Python, which python3-pefile is installed for.
"""Prints the version resource of a Windows executable as KEY=VALUE lines: the fixed part's
file and product versions and file type, then every string of every string table and the
translations."""
import sys

import pefile


def Version(Ms, Ls):
    return f"{Ms >> 16}.{Ms & 0xFFFF}.{Ls >> 16}.{Ls & 0xFFFF}"


def main():
    Pe = pefile.PE(sys.argv[1], fast_load=True)
    Pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    if not getattr(Pe, "VS_FIXEDFILEINFO", None):
        sys.exit(f"{sys.argv[1]}: no version resource")
    Fixed = Pe.VS_FIXEDFILEINFO[0]
    print("FixedFileVersion=" + Version(Fixed.FileVersionMS, Fixed.FileVersionLS))
    print("FixedProductVersion=" + Version(Fixed.ProductVersionMS, Fixed.ProductVersionLS))
    print(f"FixedFileType={Fixed.FileType}")
    for Info in Pe.FileInfo[0]:
        if Info.Key == b"StringFileInfo":
            for Table in Info.StringTable:
                print("StringTable=" + Table.LangID.decode())
                for Name, Text in Table.entries.items():
                    print(Name.decode() + "=" + Text.decode())
        elif Info.Key == b"VarFileInfo":
            for Var in Info.Var:
                for Name, Words in Var.entry.items():
                    print(Name.decode() + "=" + Words.replace("0x", "").upper().replace(" ", ","))


main()
