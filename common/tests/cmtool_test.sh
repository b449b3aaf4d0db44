#!/bin/sh
# Compares cmtool's output with the standard tools: sha256sum/md5sum, iconv, ls.
set -eu
tool="$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/cmtool-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

head -c 30000 /dev/urandom > "$work/random.bin"
printf 'hello\n' > "$work/hello.txt"
for f in "$work/random.bin" "$work/hello.txt"; do
  [ "$("$tool" digest sha256 "$f")" = "$(sha256sum "$f")" ] || fail "sha256 $f"
  [ "$("$tool" digest md5 "$f")" = "$(md5sum "$f")" ] || fail "md5 $f"
done
[ "$("$tool" text-digest sha256 abc)" = "$(printf abc | sha256sum | cut -d' ' -f1)" ] || fail text-digest

printf '中文 text, ok €\n第二行\n' > "$work/utf8.txt"
iconv -f UTF-8 -t GBK "$work/utf8.txt" > "$work/ref.gbk"
"$tool" utf82gbk "$work/utf8.txt" "$work/out.gbk"
cmp "$work/ref.gbk" "$work/out.gbk" || fail utf82gbk
"$tool" gbk2utf8 "$work/ref.gbk" "$work/back.txt"
cmp "$work/utf8.txt" "$work/back.txt" || fail gbk2utf8

cipher=$("$tool" encrypt aes 'secret 文本')
[ "$("$tool" decrypt aes "$cipher")" = 'secret 文本' ] || fail aes
ref=$(printf 'secret 文本' | openssl enc -aes-128-cbc -K "$(printf pqlmznxbvkcwjrhy | od -An -tx1 | tr -d ' \n')" \
      -iv "$(printf mwqzlpvnxbcoksae | od -An -tx1 | tr -d ' \n')" -base64 -A)
[ "$cipher" = "$ref" ] || fail "aes vs openssl enc"
key=0123456789abcdef
for kind in rc4ex xor rc4; do
  hex=$("$tool" encrypt "$kind" "$key" 'a text longer than sixteen bytes')
  [ "$("$tool" decrypt "$kind" "$key" "$hex")" = 'a text longer than sixteen bytes' ] || fail "$kind"
done
ref=$(printf 'plain' | openssl enc -des-ede3 -K "$(printf 'abcdefghijklmnopqrstuvwx' | od -An -tx1 | tr -d ' \n')" | od -An -tx1 | tr -d ' \n')
[ "$("$tool" encrypt 3des abcdefghijklmnopqrstuvwx plain)" = "$ref" ] || fail 3des

mkdir -p "$work/list/sub" "$work/list/.hidden dir"
touch "$work/list/b" "$work/list/A" "$work/list/.dot" "$work/list/with space"
[ "$("$tool" list "$work/list")" = "$(LC_ALL=C ls -A1 "$work/list")" ] || fail list
echo "cmtool agrees with sha256sum, md5sum, iconv, openssl and ls"
