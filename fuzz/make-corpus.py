#!/usr/bin/env python3
"""Writes the seed corpus of the page reader fuzzer into corpus/ (run by hand; the output is kept
in the tree). Python's cp932 codec is the Windows table, which for these texts agrees with ICU's
windows-31j."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def page(entries, memo_lines, eol="\r\n"):
    lines = list(entries) + list(memo_lines)
    return "".join(line + eol for line in lines).encode("cp932")


def all_characters():
    """Every character code page 932 decodes to, CR and LF left out, each as its own bytes (the
    NEC and IBM duplicates included), 64 to a memo line."""
    out = bytearray(b"\r\n" * 14)
    count = 0
    for c in range(0x80):
        if c not in (0x0A, 0x0D):
            out.append(c)
            count += 1
    for b in range(0xA1, 0xE0):
        out.append(b)
        count += 1
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            out += bytes([lead, trail])
            count += 1
            if count % 64 == 0:
                out += b"\r\n"
    out += b"\r\n"
    return bytes(out)


JAPANESE = [
    "東京都千代田区丸の内1-1-1", "表示 ソフト 能力", "C:\\Users\\佐藤\\見積.xlsx", "~/メモ ～ 〜",
    "①②③ ㈱ №", "髙﨑", "ｶﾀｶﾅ ﾒﾓ", "", "  前後に空白  ", "https://example.jp/?q=予定",
    "abc", "Tab\there", "", "最後の行ボックス",
]
MEMO = ["会議メモ: 見積もり v2", "", "担当: 佐藤 (内線 1234)", "", "", "以上"]


def utf8_page(entries, memo_lines, bom=b""):
    return bom + "".join(line + "\n" for line in list(entries) + list(memo_lines)).encode("utf-8")


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "blank-template.txt": b"\r\n" * 18,
        "example-37-bytes.txt": b"abc\r\n" + b"\r\n" * 13 + b"x\r\ny\r\n",
        "cp932-page.txt": page(JAPANESE, MEMO),
        "cp932-lf-only.txt": page(JAPANESE, MEMO, "\n"),
        "cp932-cr-only.txt": page(JAPANESE, MEMO, "\r"),
        "mixed-line-ends.txt": b"a\r\nb\nc\rd\r\r\ne\n\rf\r\n" + b"\r\n" * 9
        + "メモ\n\r\n二行目\r三行目\n\n".encode("cp932"),
        "fourteen-lines.txt": b"line\r\n" * 14,
        "fifteen-no-end.txt": b"line\r\n" * 14 + b"last",
        "trailing-empty-lines.txt": b"\r\n" * 14 + b"memo\r\n\r\nmore\r\n" + b"\r\n" * 40,
        "short.txt": b"x",
        "all-characters.txt": all_characters(),
        "bad-trail-byte.txt": b"\r\n\r\n\x81\x20\r\n" + b"\r\n" * 15,
        "lead-byte-at-end.txt": b"\r\n" * 15 + b"memo\x81",
        # As editors save a page: UTF-8, LF line ends, with and without a byte-order mark.
        "utf8-page.txt": utf8_page(JAPANESE, MEMO + ["絵文字 \U0001F600 €"]),
        "utf8-bom-page.txt": utf8_page(JAPANESE, MEMO, b"\xef\xbb\xbf"),
        # Code page 932 whose bytes are also UTF-8: a level-2 kanji and a half-width katakana.
        "cp932-reads-as-utf8.txt": b"\xe0\xa0\xa1\r\n" + b"\r\n" * 14,
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
