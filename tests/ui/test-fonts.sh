#!/bin/sh
# The Japanese UI fonts of Linux desktops, each where fontconfig sees it alone, for the font-fit
# test: the Debian packages are fetched once into CACHE (apt-get download, no installing) and
# unpacked there; OUT/KEY/fonts.conf is a fontconfig file that sees one family and makes it the
# default sans-serif, with its cache in OUT/KEY.
# usage: test-fonts.sh CACHE OUT
set -eu
cache=$1
out=$2

# key, package, file in the package, family
fonts="noto fonts-noto-cjk usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc Noto_Sans_CJK_JP
vlgothic fonts-vlgothic usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf VL_Gothic
vlpgothic fonts-vlgothic usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf VL_PGothic
ipagothic fonts-ipafont-gothic usr/share/fonts/opentype/ipafont-gothic/ipag.ttf IPAGothic
ipapgothic fonts-ipafont-gothic usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf IPAPGothic
ipaexgothic fonts-ipaexfont-gothic usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf IPAexGothic
takaogothic fonts-takao-gothic usr/share/fonts/truetype/takao-gothic/TakaoGothic.ttf TakaoGothic"

mkdir -p "$cache/debs"
echo "$fonts" | while read -r key package file family; do
    if [ ! -f "$cache/$package/$file" ]; then
        if ! ls "$cache/debs/${package}_"*.deb >/dev/null 2>&1; then
            (cd "$cache/debs" && apt-get download -q "$package")
        fi
        rm -rf "$cache/$package"
        dpkg-deb -x "$cache/debs/${package}_"*.deb "$cache/$package"
    fi
    family=$(echo "$family" | tr _ ' ')
    mkdir -p "$out/$key/fonts"
    ln -sf "$cache/$package/$file" "$out/$key/fonts/"
    # A collection holds other families too (Noto's Korean and Chinese faces): each is turned
    # away by its first name.
    others=$(fc-scan --format '%{family[0]}\n' "$cache/$package/$file" | sort -u |
        grep -vxF "$family" | sed 's|.*|    <rejectfont><pattern><patelt name="family"><string>&</string></patelt></pattern></rejectfont>|')
    cat >"$out/$key/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$out/$key/fonts</dir>
  <cachedir>$out/$key/cache</cachedir>
  <selectfont>
$others
  </selectfont>
  <alias><family>sans-serif</family><prefer><family>$family</family></prefer></alias>
</fontconfig>
CONF
    FONTCONFIG_FILE="$out/$key/fonts.conf" fc-cache "$out/$key/fonts"
    seen=$(FONTCONFIG_FILE="$out/$key/fonts.conf" fc-list : family | sort -u | tr '\n' ';')
    echo "$key: $seen"
done
