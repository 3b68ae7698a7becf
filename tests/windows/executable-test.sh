#!/bin/sh
# The built sky.exe, read back from its file: it needs only the system's DLLs,
# and it carries its resources. MAINICON is an icon group of exactly six
# 32-bit images, 256 to 16 pixels, the 256 one stored as PNG, each the same
# pixels as the icon of that size rendered for Linux; the manifest (type 24,
# id 1) asks for the common controls 6.0.0.0 and asInvoker; the version
# information names the product and its version.
#   executable-test.sh SKY.EXE ICON_DIR PRODUCT VERSION
exe=$1
icons=$2
product=$3
version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Only DLLs that every Windows has.
x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' > "$work/dlls"
[ -s "$work/dlls" ] || fail "no imports read from $exe"
if grep -viE '^(kernel32|user32|gdi32|winmm|msvcrt|advapi32|shell32|ole32|oleaut32|oleacc|uiautomationcore|comctl32|api-ms-win-[a-z0-9-]+)\.dll$' "$work/dlls" > "$work/other"; then
  fail "imports DLLs that are not the system's: $(tr '\n' ' ' < "$work/other")"
fi

# The icon group, and each of its images.
wrestool -x --type=14 --name=MAINICON "$exe" > "$work/main.ico" 2> "$work/err" || fail "no MAINICON icon group: $(cat "$work/err")"
icotool -l "$work/main.ico" > "$work/list"
want='--icon --index=1 --width=256 --height=256 --bit-depth=32 --palette-size=0
--icon --index=2 --width=128 --height=128 --bit-depth=32 --palette-size=0
--icon --index=3 --width=64 --height=64 --bit-depth=32 --palette-size=0
--icon --index=4 --width=48 --height=48 --bit-depth=32 --palette-size=0
--icon --index=5 --width=32 --height=32 --bit-depth=32 --palette-size=0
--icon --index=6 --width=16 --height=16 --bit-depth=32 --palette-size=0'
[ "$(cat "$work/list")" = "$want" ] || fail "MAINICON holds:
$(cat "$work/list")"
mkdir "$work/images"
icotool -x -o "$work/images" "$work/main.ico"
for size in 256 128 64 48 32 16; do
  image=$(ls "$work/images"/*_"$size"x"$size"x32.png 2>/dev/null)
  if [ -z "$image" ]; then fail "no $size-pixel image"; continue; fi
  # Every pixel and its alpha as in the Linux icon (differing pixels are counted on stderr).
  differ=$(compare -metric AE "$image" "$icons/sky-$size.png" null: 2>&1)
  [ "$differ" = 0 ] || fail "the $size-pixel image differs from $icons/sky-$size.png in $differ pixels"
done

# The images as stored: the 256 one a PNG stream, the others bitmaps.
png=0
for name in $(wrestool -l --type=3 "$exe" | sed -n 's/.*--name=\([0-9]*\).*/\1/p'); do
  wrestool -x --raw --type=3 --name="$name" "$exe" > "$work/icon-$name"
  if [ "$(head -c 8 "$work/icon-$name" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
    png=$((png + 1))
    # The width and height in the PNG's header.
    [ "$(dd if="$work/icon-$name" bs=1 skip=16 count=8 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 0000010000000100 ] ||
      fail "icon $name is a PNG but not 256 x 256"
  fi
done
[ "$png" = 1 ] || fail "$png of the icon images are stored as PNG; expected the 256-pixel one alone"

# The manifest.
wrestool -x --raw --type=24 --name=1 "$exe" > "$work/manifest" 2> /dev/null
[ -s "$work/manifest" ] || fail "no manifest (type 24, id 1)"
tr -s ' \n\t' ' ' < "$work/manifest" > "$work/manifest.flat"
grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$work/manifest.flat" ||
  fail "the manifest does not ask for the common controls 6.0.0.0"
grep -q 'requestedExecutionLevel level="asInvoker"' "$work/manifest.flat" ||
  fail "the manifest does not ask for asInvoker"

# The version information, its strings in UTF-16 (dropping the zero bytes leaves ASCII).
wrestool -x --raw --type=16 "$exe" | tr -d '\000' > "$work/version"
grep -qa "ProductName$product" "$work/version" || fail "no product name \"$product\" in the version information"
grep -qa "ProductVersion$version" "$work/version" || fail "no product version \"$version\" in the version information"

[ $status -eq 0 ] && echo "sky.exe: system DLLs only; MAINICON of six 32-bit images (256 as PNG), manifest and version read back"
exit $status
