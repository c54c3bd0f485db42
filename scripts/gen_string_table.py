#!/usr/bin/env python3
"""Writes src/resources/string_table.cpp from the texts below.

The Japanese texts are stored as code page 932 bytes, so the C++ file spells them as
escapes; each entry carries the readable text in a comment. Run this script after
changing a text, and commit both files.
"""
import pathlib

# (id, English, Japanese); \n is a line feed.
TEXTS = [
    (102, "This Application is already invoked.", "このｱﾌﾟﾘｹｰｼｮﾝは既に起動されています。"),
    (1004, "Browse...", "参照..."),
    (1005, "This program will check the integrity of the %s CheckData file.",
     "%s のCheck用Dataが不正に改ざんされていないかをﾁｪｯｸします。"),
    (1006, "Check the file. -> %s", "%s をﾁｪｯｸしています... "),
    (1007, "Check is finished. ", "ﾁｪｯｸが完了しました。 "),
    (1008, "<< Integrity Check Passed >>", "<< 改ざん無し >>"),
    (1009, "<< Integrity Check Failed >>", "<< 改ざん有り >>"),
    (1010, "Report is in %s.  Press 'Browse' to view the report.",
     "「参照」ボタンを押すと，結果を参照できます。"),
    (1011, "Making the check table...", "ﾁｪｯｸﾃｰﾌﾞﾙ作成中..."),
    (1012, "Finish a Make Table.", "ﾃｰﾌﾞﾙ作成が完了しました。"),
    (1013, "Creating INI file...", "INIﾌｧｲﾙ作成中..."),
    (1020, "** Check the CheckData Files **\n\n", "** CheckDataの改ざんﾁｪｯｸ **\n\n"),
    (1021, "Program Name : ", "ﾌﾟﾛｸﾞﾗﾑ名 : "),
    (1022, "Version      : ", "ﾊﾞｰｼﾞｮﾝ   : "),
    (1023, "Check Date   : ", "検査日時  : "),
    (1024, "Filename              File.Size  Date.Time  Check.Sum\n",
     "ﾌｧｲﾙ名                ﾌｧｲﾙｻｲｽﾞ   ﾌｧｲﾙ日時   ﾁｪｯｸｻﾑ\n"),
    (1025, "-----------------------------------------------------\n",
     "-----------------------------------------------------\n"),
    (1026, "Total        : ", "ﾄｰﾀﾙ      : "),
    (3001, "Error: Open Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"),
    (3002, "Error: Close Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙのｸﾛｰｽﾞ時にｴﾗｰが起きました。"),
    (3003, "Error: Open Exe.", "EXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"),
    (3004, "Error: Get Exe Info.", "EXEﾌｧｲﾙの情報取得時にｴﾗｰが起きました。"),
    (3005, "Error: No Memory.", "メモリ不足です。"),
    (3006, "Error: Write Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙに書き込み時にｴﾗｰが起きました。"),
    (3007, "Error: Open Check Result.", "ﾁｪｯｸ結果ﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"),
    (3008, "Error: Get Check Table Info.", "ﾁｪｯｸﾃｰﾌﾞﾙの情報取得時にｴﾗｰが起きました。"),
    (3009, "Error: Exe file cannot be opened. ->", "起動できません。->"),
    (3010, "Error: Failed to create INI file.", "INIﾌｧｲﾙの作成に失敗しました。"),
    (3011, "Error: Settings file not found.", "設定ﾌｧｲﾙが見つかりません。"),
    (3012, "Error: Too many files.", "ﾁｪｯｸするﾌｧｲﾙが多すぎます。"),
    (3013, "Error: File name too long.", "ﾌｧｲﾙ名が長すぎます。"),
    (3110, "Pass", "OK"),
    (3111, "Fail", "NG"),
    (3112, "  Pass     ", "   OK      "),
    (3113, "  Fail     ", "   NG      "),
    (3114, "  Pass\n", "   OK\n"),
    (3115, "  Fail\n", "   NG\n"),
]


def c_literal(data: bytes) -> str:
    out = ""
    after_hex = False
    for b in data:
        if b == 0x0A:
            piece = "\\n"
        elif b in (0x22, 0x5C):
            piece = "\\" + chr(b)
        elif 0x20 <= b < 0x7F:
            piece = chr(b)
            # A hex digit right after a \x escape would join it: break the literal.
            if after_hex and piece in "0123456789abcdefABCDEF":
                piece = '" "' + piece
        else:
            out += "\\x%02x" % b
            after_hex = True
            continue
        out += piece
        after_hex = False
    return '"' + out + '"'


def main():
    lines = [
        "// Written by scripts/gen_string_table.py; edit the texts there.",
        "// English texts are ASCII; Japanese texts are code page 932 bytes.",
        '#include "resources/string_table.h"',
        "",
        "namespace talven {",
        "",
        "const StringEntry kStringTable[] = {",
    ]
    for ident, english, japanese in TEXTS:
        lines.append("    // %s" % japanese.replace("\n", "\\n"))
        lines.append("    {%d, %s," % (ident, c_literal(english.encode("ascii"))))
        lines.append("     %s}," % c_literal(japanese.encode("cp932")))
    lines += [
        "};",
        "",
        "const size_t kStringTableSize = sizeof kStringTable / sizeof kStringTable[0];",
        "",
        "}  // namespace talven",
        "",
    ]
    target = pathlib.Path(__file__).resolve().parent.parent / "src/resources/string_table.cpp"
    target.write_text("\n".join(lines), encoding="utf-8")


if __name__ == "__main__":
    main()
