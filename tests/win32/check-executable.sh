#!/bin/bash
# Reads juliaset.exe back as a file: a windowed program for its machine, importing only the
# system's DLLs, and carrying the stored description, the icon group, the manifest and the
# version.
# Usage: check-executable.sh JULIASET.EXE SOURCE_DIR VERSION [OBJDUMP]
# Needs wrestool and icotool (icoutils), xmllint (libxml2-utils) and python3-pefile.
set -uo pipefail

Exe=$1
Source=$2
Version=$3
Objdump=${4:-objdump}
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

for Tool in wrestool icotool xmllint python3 "$Objdump"; do
  if ! command -v "$Tool" >/dev/null; then
    echo "FAILED: $Tool is not installed"
    exit 1
  fi
done

"$Objdump" -p "$Exe" >"$Work/headers" || exit 1
Header() { grep -E "$1" "$Work/headers" >/dev/null; }

Check "windowed subsystem" Header '^Subsystem[[:space:]]+00000002'
case $(file -b "$Exe") in
  PE32+*) Check "x86-64 machine" Header '^Magic[[:space:]]+020b' ;;
  *) Check "i386 machine" Header '^Magic[[:space:]]+010b' ;;
esac

# Address space layout randomisation and no execution from data pages; on x86-64 with the
# full 64-bit range of addresses.
Characteristics=$((16#$(sed -n 's/^DllCharacteristics[[:space:]]*//p' "$Work/headers")))
Flag() { (((Characteristics & $1) != 0)); }
Check "ASLR (DYNAMIC_BASE)" Flag 0x40
Check "DEP (NX_COMPAT)" Flag 0x100
case $(file -b "$Exe") in
  PE32+*) Check "high-entropy ASLR (HIGH_ENTROPY_VA)" Flag 0x20 ;;
esac
Check "relocations kept for ASLR" Header '^Entry 5 [0-9a-f]+ [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation Directory'

# Imports: the system's own DLLs only; the runtime is linked in.
sed -n 's/^[[:space:]]*DLL Name: //p' "$Work/headers" | tr '[:lower:]' '[:upper:]' | sort -u >"$Work/imports"
echo "imports: $(tr '\n' ' ' <"$Work/imports")"
SystemDlls='^(KERNEL32|USER32|GDI32|COMCTL32|MSVCRT|ADVAPI32|SHELL32|OLE32|UXTHEME)\.DLL$'
Check "only system DLLs imported" bash -c "! grep -Evq '$SystemDlls' '$Work/imports'"
for Dll in KERNEL32 USER32 GDI32 COMCTL32; do
  Check "$Dll.DLL imported" grep -qx "$Dll.DLL" "$Work/imports"
done
# It starts on Windows 7: what later Windows added for DPI is looked up at run time.
for Function in GetDpiForWindow GetDpiForSystem AdjustWindowRectExForDpi \
  SystemParametersInfoForDpi EnableNonClientDpiScaling GetDpiForMonitor; do
  Check "$Function not imported" bash -c "! grep -qw '$Function' '$Work/headers'"
done

# The stored description, byte for byte.
wrestool -x --raw --type=10 --name=TFORM1 "$Exe" >"$Work/TFORM1" 2>/dev/null
Check "RCDATA TFORM1 is forms/Unit1.form" cmp -s "$Work/TFORM1" "$Source/forms/Unit1.form"

# The icon group with its six images.
mkdir "$Work/exe" "$Work/source"
wrestool -x --type=14 --name=MAINICON "$Exe" -o "$Work/exe/juliaset.ico" 2>/dev/null
icotool -l "$Work/exe/juliaset.ico" >"$Work/icons" 2>&1
cat "$Work/icons"
Check "MAINICON has six images" test "$(grep -c -- '--icon' "$Work/icons")" -eq 6
for Size in 256 128 64 48 32 16; do
  Check "MAINICON has a ${Size}x${Size} 32-bit image" \
    grep -q -- "--width=$Size --height=$Size --bit-depth=32" "$Work/icons"
done
# Image by image: wrestool pads the .ico it rebuilds from the group.
icotool -x -o "$Work/exe" "$Work/exe/juliaset.ico" 2>/dev/null
icotool -x -o "$Work/source" "$Source/resources/juliaset.ico" 2>/dev/null
rm "$Work/exe/juliaset.ico"
Check "MAINICON's images are those of resources/juliaset.ico" diff -r "$Work/exe" "$Work/source"
# The 256 image is kept PNG-compressed in the executable.
mkdir "$Work/raw"
wrestool -x --raw --type=3 "$Exe" -o "$Work/raw" 2>/dev/null
Png=0
for F in "$Work"/raw/*; do
  [[ $(head -c 8 "$F" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || continue
  Png=$((Png + 1))
  # The width and height in the PNG's IHDR chunk, big-endian at bytes 16 and 20.
  PngSize=$(od -An -tu1 -j16 -N8 "$F" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
done
Check "one image is stored as PNG" test "$Png" -eq 1
Check "the PNG image is the 256x256 one" test "${PngSize:-}" = 256x256

# The manifest: resource 1 of type 24, well-formed XML, with the values Windows reads.
wrestool -x --raw --type=24 --name=1 "$Exe" >"$Work/manifest.xml" 2>/dev/null
Check "manifest present" test -s "$Work/manifest.xml"
Check "manifest well-formed" xmllint --noout "$Work/manifest.xml"
Xpath() {  # Xpath EXPRESSION: the string value, namespaces ignored
  xmllint --xpath "string($1)" "$Work/manifest.xml" 2>/dev/null
}
Controls="//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity'][@name='Microsoft.Windows.Common-Controls']"
Check "Common Controls dependency" test -n "$(Xpath "$Controls/@name")"
Check "Common Controls version 6.0.0.0" test "$(Xpath "$Controls/@version")" = 6.0.0.0
Check "Common Controls type win32" test "$(Xpath "$Controls/@type")" = win32
Check "Common Controls any processor" test "$(Xpath "$Controls/@processorArchitecture")" = '*'
Check "Common Controls any language" test "$(Xpath "$Controls/@language")" = '*'
Check "Common Controls public key" test "$(Xpath "$Controls/@publicKeyToken")" = 6595b64144ccf1df
Level="//*[local-name()='trustInfo']//*[local-name()='requestedExecutionLevel']"
Check "execution level asInvoker" test "$(Xpath "$Level/@level")" = asInvoker
Check "no uiAccess" test "$(Xpath "$Level/@uiAccess")" = false
Settings="//*[local-name()='application']/*[local-name()='windowsSettings']"
Check "DPI awareness Per-Monitor V2, else per monitor" \
  test "$(Xpath "$Settings/*[local-name()='dpiAwareness'][namespace-uri()='http://schemas.microsoft.com/SMI/2016/WindowsSettings']")" = "PerMonitorV2, PerMonitor"
Check "dpiAware true/pm for older Windows" \
  test "$(Xpath "$Settings/*[local-name()='dpiAware'][namespace-uri()='http://schemas.microsoft.com/SMI/2005/WindowsSettings']")" = true/pm
Check "manifest's assembly version is the project's" \
  test "$(Xpath "/*[local-name()='assembly']/*[local-name()='assemblyIdentity']/@version")" = "$Version.0"

# The version resource, as File Properties > Details shows it.
"$(dirname "$0")/read-version.py" "$Exe" >"$Work/version" 2>&1
cat "$Work/version"
VersionIs() { grep -qxF -- "$1=$2" "$Work/version"; }
# The fixed part has four numbers: the project's three and 0.
Fixed=$Version
while [[ $(tr -cd . <<<"$Fixed" | wc -c) -lt 3 ]]; do Fixed=$Fixed.0; done
Check "fixed file version $Fixed" VersionIs FixedFileVersion "$Fixed"
Check "fixed product version $Fixed" VersionIs FixedProductVersion "$Fixed"
Check "file type VFT_APP" VersionIs FixedFileType 1
Check "strings in U.S. English, Unicode" VersionIs StringTable 040904B0
Check "translation U.S. English, Unicode" VersionIs Translation 0409,04B0
Check "FileVersion $Version" VersionIs FileVersion "$Version"
Check "ProductVersion $Version" VersionIs ProductVersion "$Version"
Check "ProductName juliaset" VersionIs ProductName juliaset
Check "FileDescription juliaset" VersionIs FileDescription juliaset
Check "OriginalFilename juliaset.exe" VersionIs OriginalFilename juliaset.exe
Check "CompanyName The juliaset authors" VersionIs CompanyName "The juliaset authors"
Copyright=$(grep -m1 '^Copyright ' "$Source/LICENSE")
Check "LegalCopyright is the licence's: $Copyright" VersionIs LegalCopyright "$Copyright"

Summary
