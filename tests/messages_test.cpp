// The string table in both languages, error messages and status texts.
#include "messages/messages.h"

#include <optional>
#include <stdexcept>

#include "text/text_encoding.h"
#include "resources/string_table.h"
#include "test_support.h"
#include "dialog/viewer_launch.h"

namespace talven::testing {
namespace {

// Every text of the table as it reads in UTF-8; the Japanese bytes must be these texts in
// code page 932.
struct Text {
  // The key for both LoadText and TextOf. An error message has the id 3000 plus its error code,
  // which the tests below rely on.
  int id;
  const char* english;
  // Written in UTF-8, so its length here is not its length in the table: a half-width katakana
  // such as ﾁ takes three bytes in UTF-8 and one in code page 932, and a kanji takes three and
  // two.
  const char* japanese;
};

// A second, independent copy of the table, so a change to a text has to be made in both places. A
// %s marks where an insert goes, and no text has more than one. The two languages need not agree
// on it: 1010 has a %s in English and none in Japanese, which the formatting tests make use of.
// The order of the entries does not matter to the lookup.
const Text kTexts[] = {
    {102, "This Application is already invoked.", "このｱﾌﾟﾘｹｰｼｮﾝは既に起動されています。"},
    {1004, "Browse...", "参照..."},
    {1005, "This program will check the integrity of the %s CheckData file.",
     "%s のCheck用Dataが不正に改ざんされていないかをﾁｪｯｸします。"},
    {1006, "Check the file. -> %s", "%s をﾁｪｯｸしています... "},
    {1007, "Check is finished. ", "ﾁｪｯｸが完了しました。 "},
    {1008, "<< Integrity Check Passed >>", "<< 改ざん無し >>"},
    {1009, "<< Integrity Check Failed >>", "<< 改ざん有り >>"},
    {1010, "Report is in %s.  Press 'Browse' to view the report.",
     "「参照」ボタンを押すと，結果を参照できます。"},
    {1011, "Making the check table...", "ﾁｪｯｸﾃｰﾌﾞﾙ作成中..."},
    {1012, "Finish a Make Table.", "ﾃｰﾌﾞﾙ作成が完了しました。"},
    {1013, "Creating INI file...", "INIﾌｧｲﾙ作成中..."},
    {1014, "Report is in %s.", "結果は %s にあります。"},
    {1020, "** Check the CheckData Files **\n\n", "** CheckDataの改ざんﾁｪｯｸ **\n\n"},
    {1021, "Program Name : ", "ﾌﾟﾛｸﾞﾗﾑ名 : "},
    {1022, "Version      : ", "ﾊﾞｰｼﾞｮﾝ   : "},
    {1023, "Check Date   : ", "検査日時  : "},
    {1024, "Filename              File.Size  Date.Time  Check.Sum\n",
     "ﾌｧｲﾙ名                ﾌｧｲﾙｻｲｽﾞ   ﾌｧｲﾙ日時   ﾁｪｯｸｻﾑ\n"},
    {1025, "-----------------------------------------------------\n",
     "-----------------------------------------------------\n"},
    {1026, "Total        : ", "ﾄｰﾀﾙ      : "},
    {1030, "Report is in %s.", "結果は %s にあります。"},
    {1031, "Show it with: %s", "表示するには: %s"},
    {1032, "Files checked: %s", "ﾁｪｯｸしたﾌｧｲﾙ数: %s"},
    {1033, "Differs: %s", "不一致: %s"},
    {1034, "size", "ｻｲｽﾞ"},
    {1035, "date-time", "日時"},
    {1036, "check sum", "ﾁｪｯｸｻﾑ"},
    {1037, "Files not checked: %s", "ﾁｪｯｸしなかったﾌｧｲﾙ数: %s"},
    {1038, "file not found", "ﾌｧｲﾙがありません"},
    {1039, "more blocks than a record holds", "ﾌﾞﾛｯｸ数が上限を超えています"},
    {1040, "Warning: [CheckFiles] %s is never read: it is past MaxNumber.",
     "警告: [CheckFiles] %s は MaxNumber の後にあり、読まれません。"},
    {1041, "Not in the check table: %s", "ﾁｪｯｸﾃｰﾌﾞﾙにありません: %s"},
    {1042, "Warning: set [File] FilenameLength to %s or more.",
     "警告: [File] FilenameLength を %s 以上にしてください。"},
    {1043, "Warning: set [CheckSum] Band to %s or more, then make the table again.",
     "警告: [CheckSum] Band を %s 以上にして、ﾃｰﾌﾞﾙを作り直してください。"},
    {1044, "Reason: the file does not exist.", "理由: ﾌｧｲﾙがありません。"},
    {1045, "Reason: permission denied.", "理由: ｱｸｾｽが拒否されました。"},
    {1046, "Reason: a directory, or not a regular file.", "理由: ﾃﾞｨﾚｸﾄﾘか、通常のﾌｧｲﾙではありません。"},
    {1047, "Reason: system error %s.", "理由: ｼｽﾃﾑｴﾗｰ %s。"},
    {1050, "Reason: the path is too long.", "理由: ﾊﾟｽが長すぎます。"},
    {1051, "Reason: a part of the path is not a folder.",
     "理由: ﾊﾟｽの途中にﾌｫﾙﾀﾞでないものがあります。"},
    {1052, "Reason: the settings file is larger than %s MiB.", "理由: 設定ﾌｧｲﾙが %s MiB を超えています。"},
    {1053, "Warning: %s more [CheckFiles] key(s) after it are never read.",
     "警告: [CheckFiles] のその後の %s 個のｷｰも読まれません。"},
    {3001, "Error: Open Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"},
    {3002, "Error: Close Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙのｸﾛｰｽﾞ時にｴﾗｰが起きました。"},
    {3003, "Error: Open Exe.", "EXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"},
    {3004, "Error: Get Exe Info.", "EXEﾌｧｲﾙの情報取得時にｴﾗｰが起きました。"},
    {3005, "Error: No Memory.", "メモリ不足です。"},
    {3006, "Error: Write Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙに書き込み時にｴﾗｰが起きました。"},
    {3007, "Error: Open Check Result.", "ﾁｪｯｸ結果ﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"},
    {3008, "Error: Get Check Table Info.", "ﾁｪｯｸﾃｰﾌﾞﾙの情報取得時にｴﾗｰが起きました。"},
    {3009, "Error: Exe file cannot be opened. ->", "起動できません。->"},
    {3010, "Error: Failed to create INI file.", "INIﾌｧｲﾙの作成に失敗しました。"},
    {3011, "Error: Settings file not found.", "設定ﾌｧｲﾙが見つかりません。"},
    {3012, "Error: Too many files.", "ﾁｪｯｸするﾌｧｲﾙが多すぎます。"},
    {3013, "Error: File name too long.", "ﾌｧｲﾙ名が長すぎます。"},
    {3014, "Error: No files to check.", "ﾁｪｯｸするﾌｧｲﾙがありません。"},
    {3015, "Error: Cancelled. The table and the report were left as they were.",
     "中止しました。ﾃｰﾌﾞﾙと結果ﾌｧｲﾙは変更されていません。"},
    {3016, "Error: Band must be 1 to 32767.", "Bandは1から32767の値にしてください。"},
    {3017, "Error: The check table does not hold every listed file: make it again.",
     "ﾁｪｯｸﾃｰﾌﾞﾙにﾘｽﾄのﾌｧｲﾙがすべてはありません。ﾃｰﾌﾞﾙを作り直してください。"},
    {3018, "Error: [CheckFiles] has a key the list never reads.", "[CheckFiles] に読まれないｷｰがあります。"},
    {1070, "Reason: owned by another user.", "理由: 他のﾕｰｻﾞｰが所有しています。"},
    {1071, "Reason: writable by other users.", "理由: 他のﾕｰｻﾞｰが書き込めます。"},
    {1072, "Reason: a symbolic link.", "理由: ｼﾝﾎﾞﾘｯｸﾘﾝｸです。"},
    {1073, "Reason: its owner and permissions cannot be read (system error %s).",
     "理由: 所有者とｱｸｾｽ権を確認できません (ｼｽﾃﾑｴﾗｰ %s)。"},
    {1074, "Reason: it is one of the listed files.", "理由: ﾁｪｯｸ対象のﾌｧｲﾙです。"},
    {1075, "Reason: its length is not known in advance.", "理由: ﾌｧｲﾙの長さが前もってわかりません。"},
    {1076, "length not known in advance", "長さが前もってわかりません"},
    {1077, "not a regular file", "通常のﾌｧｲﾙではありません"},
    {1078, "Warning: [CheckSum] Digest=%s names no digest this program takes (SHA256, or empty for none).",
     "警告: [CheckSum] Digest=%s はこのﾌﾟﾛｸﾞﾗﾑのﾀﾞｲｼﾞｪｽﾄではありません (SHA256 か空)。"},
    {1090, "talven: unknown flag %s (ignored)", "talven: 不明なﾌﾗｸﾞ %s (無視しました)"},
    {1091, "Hint: the report cannot be written there; give -RESULT <file> to write it where you can.",
     "ﾋﾝﾄ: 結果ﾌｧｲﾙをそこに書けません。-RESULT <ﾌｧｲﾙ> で書き込める場所を指定してください。"},
    {1092, "This check table is in use by another run: %s", "このﾁｪｯｸﾃｰﾌﾞﾙは他の実行が使用中です: %s"},
    {1093, "Failed files only", "不一致のﾌｧｲﾙのみ"},
    {1094, "Entry %s is never read: ", "ｴﾝﾄﾘ %s は読まれません: "},
    {1095, "the list ends at %s.", "ﾘｽﾄは %s で終わります。"},
    {1096, "the list has no entry 1.", "ﾘｽﾄにｴﾝﾄﾘ 1 がありません。"},
    {1097, "an earlier line gives the same number.", "前の行に同じ番号があります。"},
    {1098, "Key %s is not an entry number.", "ｷｰ %s はｴﾝﾄﾘ番号ではありません。"},
    {1099, "Key %s is in a second [CheckFiles] section, which is never read.",
     "ｷｰ %s は2つ目の [CheckFiles] ｾｸｼｮﾝにあり、読まれません。"},
    {1100, "Added: %s", "追加: %s"},
    {1101, "Reason: this build cannot walk the folders of [Folders].",
     "理由: このﾋﾞﾙﾄﾞでは [Folders] のﾌｫﾙﾀﾞを調べられません。"},
    {1102, "Warning: [Folders] %s is never read: its folder is not searched (a gap, or MaxNumber).",
     "警告: [Folders] %s は読まれず、そのﾌｫﾙﾀﾞは調べられません (番号の欠け、または MaxNumber の後)。"},
    {1115, "A file differs. ", "不一致のﾌｧｲﾙがあります。 "},
    {1116, "The last check wrote no report to %s.", "前回のﾁｪｯｸは %s に結果を書きませんでした。"},
    {1117, "Settings file not found: %s", "設定ﾌｧｲﾙが見つかりません: %s"},
    {1118, "The check-run component could not be loaded; the check ran without it.",
     "ﾁｪｯｸ用ｺﾝﾎﾟｰﾈﾝﾄを読み込めませんでした。ｺﾝﾎﾟｰﾈﾝﾄなしでﾁｪｯｸしました。"},
    {1119, "The check-run component refused to begin (status %s); the check ran without it.",
     "ﾁｪｯｸ用ｺﾝﾎﾟｰﾈﾝﾄが開始を拒否しました (ｽﾃｰﾀｽ %s)。ｺﾝﾎﾟｰﾈﾝﾄなしでﾁｪｯｸしました。"},
    {1130, "talven: -QUIET opens no dialog; give -MAKE or -VERIFY to run without a window.",
     "talven: -QUIET ではﾀﾞｲｱﾛｸﾞを開きません。ｳｨﾝﾄﾞｳなしで実行するには -MAKE か -VERIFY を指定してください。"},
    {1131,
     "usage: talven [-MAKE] [-VERIFY] [-INI <settings file>] [-RESULT <report file>]\n"
     "              [-JSON] [-STATUS] [-QUIET] [-CHK <value>] [-AUTO] [-PROJECT]\n"
     "              [<parameter>]\n"
     "       talven --help | --version\n"
     "\n"
     "Checks a configured set of files for tampering. Without -MAKE or -VERIFY the dialog\n"
     "opens. Flags start with '-' or '/' and are matched in any case.\n"
     "\n"
     "  -MAKE            make the check table and the settings copy, without a window\n"
     "  -VERIFY          check the listed files against the table, without a window;\n"
     "                   with -MAKE, after a successful making run. Where the settings\n"
     "                   have [Folders] (made by talven-list), a file there that the\n"
     "                   table does not hold fails the check: \"Added: <name>\"\n"
     "  -INI <file>      the settings file (default: see below)\n"
     "  -RESULT <file>   where -VERIFY writes its report, instead of [File] Result\n"
     "  -JSON            with -VERIFY: one JSON object on standard output instead of text\n"
     "  -STATUS          with -MAKE or -VERIFY: end with the status scripts read (below),\n"
     "                   and show no message box\n"
     "  -QUIET           show no message box (after an error, or when another instance\n"
     "                   runs) and open no dialog: for an installer's unattended run\n"
     "  -CHK <value>     accepted; the value is not used\n"
     "  -AUTO, -PROJECT  accepted; no effect\n"
     "                   (any other flag is ignored and named on standard error; a script\n"
     "                   should give -VERIFY or -MAKE, or the dialog may open and wait)\n"
     "  <parameter>      when not empty, the check-run component brackets every check\n"
     "                   (one that cannot be loaded is skipped, with a line on stderr)\n"
     "  --help           show this text and end (only as the first argument)\n"
     "  --version        show the program's name and version and end (likewise)\n"
     "\n"
     "Exit codes:\n"
     "  0    no check ran: the dialog closed without Execute, a successful making run,\n"
     "       a refused second dialog\n"
     "  255  (-1) the last check passed\n"
     "  254  (-2) a file differs (or is gone, or was added to a folder of [Folders]),\n"
     "       also when the check later stopped on an error\n"
     "  253  (-3) a check stopped on an error before any difference (also in the\n"
     "       dialog), or its settings file lists a name its table does not hold, or\n"
     "       it was cancelled in the dialog before it found one; without a window:\n"
     "       -MAKE stopped on an error, another instance\n"
     "       runs or another run holds the table; the dialog was asked for where none\n"
     "       can be shown\n"
     "\n"
     "The list ([CheckFiles]) is read whole: a key it never reads (a number after a\n"
     "gap without MaxNumber, 01, +3, 0, a number past 2147483647, a number given twice,\n"
     "a key of a second [CheckFiles] section) stops -MAKE and a check with an error\n"
     "naming the key; plain keys past a MaxNumber are only a warning. A check whose\n"
     "settings file lists names its table does not hold compares every file of the\n"
     "table, then ends with 253 (254 where a file differs): make the table again.\n"
     "\n"
     "With -STATUS, a run without a window ends instead with:\n"
     "  0    the check passed, or the making run succeeded\n"
     "  1    a file differs\n"
     "  2    an error, a refused start included\n"
     "\n",
     "usage: talven [-MAKE] [-VERIFY] [-INI <設定ﾌｧｲﾙ>] [-RESULT <結果ﾌｧｲﾙ>]\n"
     "              [-JSON] [-STATUS] [-QUIET] [-CHK <値>] [-AUTO] [-PROJECT]\n"
     "              [<ﾊﾟﾗﾒｰﾀ>]\n"
     "       talven --help | --version\n"
     "\n"
     "設定したﾌｧｲﾙが改ざんされていないかをﾁｪｯｸします。-MAKE も -VERIFY もなければ\n"
     "ﾀﾞｲｱﾛｸﾞを開きます。ﾌﾗｸﾞは '-' か '/' で始まり、大文字と小文字を区別しません。\n"
     "\n"
     "  -MAKE            ｳｨﾝﾄﾞｳなしでﾁｪｯｸﾃｰﾌﾞﾙと設定ﾌｧｲﾙのｺﾋﾟｰを作成します\n"
     "  -VERIFY          ｳｨﾝﾄﾞｳなしでﾘｽﾄのﾌｧｲﾙをﾃｰﾌﾞﾙと照合します。\n"
     "                   -MAKE と共に指定すると、作成が成功した後に照合します。設定に\n"
     "                   [Folders] (talven-list が作成) があれば、そこにあってﾃｰﾌﾞﾙにない\n"
     "                   ﾌｧｲﾙでﾁｪｯｸは不合格になります: \"追加: <名前>\"\n"
     "  -INI <ﾌｧｲﾙ>      設定ﾌｧｲﾙ (既定は下記)\n"
     "  -RESULT <ﾌｧｲﾙ>   -VERIFY が [File] Result の代わりに結果を書くﾌｧｲﾙ\n"
     "  -JSON            -VERIFY と共に: ﾃｷｽﾄの代わりに JSON ｵﾌﾞｼﾞｪｸﾄを1つ標準出力に書きます\n"
     "  -STATUS          -MAKE か -VERIFY と共に: ｽｸﾘﾌﾟﾄが読むｽﾃｰﾀｽで終了し (下記)、\n"
     "                   ﾒｯｾｰｼﾞﾎﾞｯｸｽを表示しません\n"
     "  -QUIET           ﾒｯｾｰｼﾞﾎﾞｯｸｽを表示せず (ｴﾗｰの後も、他のｲﾝｽﾀﾝｽが実行中のときも)、\n"
     "                   ﾀﾞｲｱﾛｸﾞも開きません: ｲﾝｽﾄｰﾗｰの無人実行用です\n"
     "  -CHK <値>        受け付けます。値は使いません\n"
     "  -AUTO, -PROJECT  受け付けます。効果はありません\n"
     "                   (その他のﾌﾗｸﾞは無視し、標準ｴﾗｰに表示します。ｽｸﾘﾌﾟﾄでは -VERIFY\n"
     "                   か -MAKE を指定してください。ないとﾀﾞｲｱﾛｸﾞが開いて待つことがあります)\n"
     "  <ﾊﾟﾗﾒｰﾀ>         空でなければ、ﾁｪｯｸごとにﾁｪｯｸ実行ｺﾝﾎﾟｰﾈﾝﾄが前後を囲みます\n"
     "                   (読み込めないｺﾝﾎﾟｰﾈﾝﾄは使わず、標準ｴﾗｰに1行表示します)\n"
     "  --help           この説明を表示して終了します (最初の引数のときのみ)\n"
     "  --version        ﾌﾟﾛｸﾞﾗﾑ名とﾊﾞｰｼﾞｮﾝを表示して終了します (同上)\n"
     "\n"
     "終了ｺｰﾄﾞ:\n"
     "  0    ﾁｪｯｸは実行されませんでした: Execute なしでﾀﾞｲｱﾛｸﾞを閉じた、作成が成功した、\n"
     "       2つ目のﾀﾞｲｱﾛｸﾞが拒否された\n"
     "  255  (-1) 最後のﾁｪｯｸは合格しました\n"
     "  254  (-2) ﾌｧｲﾙが異なります (またはありません、または [Folders] のﾌｫﾙﾀﾞに追加\n"
     "       されました)。後でｴﾗｰで止まった場合も同じです\n"
     "  253  (-3) 違いが見つかる前にﾁｪｯｸがｴﾗｰで止まりました (ﾀﾞｲｱﾛｸﾞでも)。または設定ﾌｧｲﾙが\n"
     "       ﾃｰﾌﾞﾙにない名前を挙げています。または違いが見つかる前にﾀﾞｲｱﾛｸﾞで中止しました。\n"
     "       ｳｨﾝﾄﾞｳなしでは: -MAKE がｴﾗｰで止まった、\n"
     "       他のｲﾝｽﾀﾝｽが実行中か他の実行がﾃｰﾌﾞﾙを使用中、ﾀﾞｲｱﾛｸﾞを表示できない所で\n"
     "       ﾀﾞｲｱﾛｸﾞが求められた\n"
     "\n"
     "ﾘｽﾄ ([CheckFiles]) は全体を読みます: 読まれないｷｰ (MaxNumber なしで番号が飛んだ後の\n"
     "番号、01、+3、0、2147483647 を超える番号、2度ある番号、2つ目の [CheckFiles]\n"
     "ｾｸｼｮﾝのｷｰ) があると、-MAKE もﾁｪｯｸもそのｷｰを示すｴﾗｰで止まります。MaxNumber を\n"
     "超える番号のｷｰは警告だけです。設定ﾌｧｲﾙがﾃｰﾌﾞﾙにない名前を挙げているﾁｪｯｸは、\n"
     "ﾃｰﾌﾞﾙの全ﾌｧｲﾙを照合した後 253 (ﾌｧｲﾙが異なれば 254) で終わります: ﾃｰﾌﾞﾙを作り直して\n"
     "ください。\n"
     "\n"
     "-STATUS を指定すると、ｳｨﾝﾄﾞｳなしの実行は代わりに次で終了します:\n"
     "  0    ﾁｪｯｸが合格した、または作成が成功した\n"
     "  1    ﾌｧｲﾙが異なる\n"
     "  2    ｴﾗｰ (拒否された開始を含む)\n"
     "\n"},
    {1132, "See talven(1) for the settings file.\n", "設定ﾌｧｲﾙについては talven(1) を参照してください。\n"},
    {1133, "See talven.txt beside talven.exe for the settings file.\n", "設定ﾌｧｲﾙについては talven.exe と同じﾌｫﾙﾀﾞの talven.txt (英語) を参照してください。\n"},
    {1134, "Without -INI this build reads %s.\n", "-INI がなければ、このﾋﾞﾙﾄﾞは %s を読みます。\n"},
    {1135, "the program's own path with its extension replaced by .ini", "拡張子を .ini に替えたﾌﾟﾛｸﾞﾗﾑ自身のﾊﾟｽ"},
    {1136,
     "usage: talven-view [--print] [--failed] [--] <check-result file>\n"
     "       talven-view --help | --version\n"
     "\n"
     "Shows a check-result report of talven in a window, or on standard output with\n"
     "--print or where no display is available. The words after the options are joined\n"
     "with single blanks into one file name.\n"
     "\n"
     "  --print    write the report to standard output in reading order\n"
     "  --failed   show only the files that failed, with the head and the total\n"
     "  --         end of the options: a file may be named \"--print\"\n"
     "  --help     show this text and end\n"
     "  --version  show the program's name and version and end\n"
     "\n"
     "Exit codes:\n"
     "  0  the report was shown or printed\n"
     "  1  the file is not a check result or cannot be read, or printing failed\n"
     "  2  no file was named\n"
     "\n",
     "usage: talven-view [--print] [--failed] [--] <結果ﾌｧｲﾙ>\n"
     "       talven-view --help | --version\n"
     "\n"
     "talven の結果ﾌｧｲﾙをｳｨﾝﾄﾞｳに表示します。--print を指定したときや表示できる画面が\n"
     "ないときは標準出力に書きます。ｵﾌﾟｼｮﾝの後の語は1つの空白でつないで1つのﾌｧｲﾙ名に\n"
     "します。\n"
     "\n"
     "  --print    結果を読む順に標準出力に書きます\n"
     "  --failed   不一致のﾌｧｲﾙだけを、見出しとﾄｰﾀﾙと共に表示します\n"
     "  --         ｵﾌﾟｼｮﾝの終わり: \"--print\" という名前のﾌｧｲﾙも指定できます\n"
     "  --help     この説明を表示して終了します\n"
     "  --version  ﾌﾟﾛｸﾞﾗﾑ名とﾊﾞｰｼﾞｮﾝを表示して終了します\n"
     "\n"
     "終了ｺｰﾄﾞ:\n"
     "  0  結果を表示または出力しました\n"
     "  1  結果ﾌｧｲﾙではないか読めません。または出力に失敗しました\n"
     "  2  ﾌｧｲﾙが指定されていません\n"
     "\n"},
    {1137, "See talven-view(1).\n", "talven-view(1) を参照してください。\n"},
    {1138, "See talven-view.txt beside talven-view.exe.\n", "talven-view.exe と同じﾌｫﾙﾀﾞの talven-view.txt (英語) を参照してください。\n"},
    {1139, "cannot be opened", "開けません"},
    {1140, "the file does not exist", "ﾌｧｲﾙがありません"},
    {1141, "permission denied", "ｱｸｾｽが拒否されました"},
    {1142, "system error %s", "ｼｽﾃﾑｴﾗｰ %s"},
    {1143, "the file is too large to be a check result (%s bytes)", "ﾌｧｲﾙが大きすぎて結果ﾌｧｲﾙではありません (%s ﾊﾞｲﾄ)"},
    {1144,
     "the file is too short to be a check result (%s bytes; a check result has a 16-byte header)",
     "ﾌｧｲﾙが短すぎて結果ﾌｧｲﾙではありません (%s ﾊﾞｲﾄ。結果ﾌｧｲﾙには16ﾊﾞｲﾄのﾍｯﾀﾞがあります)"},
    {1145,
     "it is not a check-result file (a check result begins with its own length; this file does not)",
     "結果ﾌｧｲﾙではありません (結果ﾌｧｲﾙは自身の長さで始まりますが、このﾌｧｲﾙは違います)"},
    {1146, "the file is too large to be a check result", "ﾌｧｲﾙが大きすぎて結果ﾌｧｲﾙではありません"},
    {3110, "Pass", "OK"},
    {3111, "Fail", "NG"},
    {3112, "  Pass     ", "   OK      "},
    {3113, "  Fail     ", "   NG      "},
    {3114, "  Pass\n", "   OK\n"},
    {3115, "  Fail\n", "   NG\n"},
};

// Searches from the front and returns a reference into the constant array, so the result stays
// valid for the whole run.
const Text& TextOf(int id) {
  for (const Text& t : kTexts) {
    if (t.id == id) return t;
  }
  // An id that is not listed ends the test with a message naming it, where returning some default
  // text would let a wrong comparison go on.
  throw std::runtime_error("no text " + std::to_string(id));
}

// Checks the table against kTexts in both directions of the encoding: the UTF-8 text turned into
// code page 932 must equal the stored bytes, and the stored bytes turned back must equal the UTF-8
// text. The second step catches a character that converts to bytes which do not read back as the
// same character.
TEST(StringTableTest, EveryTextInBothLanguagesByteForByte) {
  // The loop walks kTexts and so cannot notice a text that exists only in the table; comparing the
  // counts does.
  EXPECT_EQ(kStringTableSize, std::size(kTexts));
  for (const Text& t : kTexts) {
    const char* english = LoadText(Language::kEnglish, t.id);
    const char* japanese = LoadText(Language::kJapanese, t.id);
    // These two checks must stop the test, because building a std::string from a null pointer
    // below is undefined.
    ASSERT_NE(english, nullptr) << t.id;
    ASSERT_NE(japanese, nullptr) << t.id;
    EXPECT_EQ(std::string(english), t.english) << t.id;
    EXPECT_EQ(std::string(japanese), Utf8ToCodePage932(t.japanese)) << t.id;
    // And back to what a person sees.
    EXPECT_EQ(Cp932ToUtf8(japanese), t.japanese) << t.id;
  }
  // An id without a text gives null and not an empty string. As messages sit at 3000 plus the
  // code, 3000 is where a code of 0 would look, and it has no text.
  EXPECT_EQ(LoadText(Language::kEnglish, 3000), nullptr);
  EXPECT_EQ(LoadText(Language::kJapanese, 1), nullptr);
}

// Adds nothing to HarnessTest; it gives these tests a suite name of their own, and gtest builds a
// new object of it for each test.
class MessagesTest : public HarnessTest {};

// Without a window an error goes out twice: as a line on standard output and as a box of the
// application. Both must carry the same text, in the encoding that Shown produces.
TEST_F(MessagesTest, ShowErrorWithoutWindowPrintsThenShowsTheAppBox) {
  // English has to come first, because UseJapanese switches the language and nothing here switches
  // it back.
  for (bool japanese : {false, true}) {
    if (japanese) UseJapanese();
    for (ErrorCode code = 1; code <= kErrCancelled; ++code) {
      // This message is not complete as it stands in the table: it still needs the program's name
      // and the launch result, which ShowViewerStartError adds and the viewer tests below check.
      if (code == kErrViewerStart) continue;
      // WriteStdout appends, so without clearing, the output of the codes before would still be
      // there and the exact comparison would fail from the second code on.
      platform.stdoutText.clear();
      platform.appBoxes.clear();
      ShowError(session.app.Route(), nullptr, code);
      // Turns the code into a text id: code 1 is looked up as 3001, "Error: Open Check Table."
      const Text& t = TextOf(3000 + code);
      std::string expected = Shown(japanese ? t.japanese : t.english);
      // The line break belongs to standard output alone; the box gets the bare text.
      EXPECT_EQ(platform.stdoutText, expected + "\n");
      EXPECT_EQ(platform.appBoxes, std::vector<std::string>{expected});
    }
  }
}

// With a window the error becomes one box of that window and goes nowhere else: no status text is
// set, nothing is printed and no application box appears. The counterpart of the test above, with
// the null window replaced by a real one.
TEST_F(MessagesTest, ShowErrorWithWindowShowsOnlyABox) {
  RecordingWindow window;
  ShowError(session.app.Route(), &window, kErrOpenExe);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Open Exe."});
  EXPECT_TRUE(window.texts.empty());
  EXPECT_EQ(platform.stdoutText, "");
  EXPECT_TRUE(platform.appBoxes.empty());
}

// The message is built from the text 3009, the command up to its first blank, and the result in
// brackets. The same words must come out in a box when there is a window and as a printed line
// when there is none.
TEST_F(MessagesTest, ViewerErrorNamesTheFirstWordAndTheLaunchResult) {
  struct Case {
    bool japanese;
    // Cut at the first blank with no regard for paths that contain one, so "C:\Program
    // Files\Viewer\view.exe" is shown as "C:\Program". A command without a blank is shown whole,
    // and an empty one leaves nothing between the arrow and the bracket.
    std::string command;
    uint16_t result;
    // Written in UTF-8 and passed through Shown before each comparison, so one table serves
    // whatever encoding the messages are shown in.
    std::string message;
  } cases[] = {
      {false, "Notepad /tmp/check.tbl", 2, "Error: Exe file cannot be opened. ->Notepad (2)"},
      {false, "C:\\Program Files\\Viewer\\view.exe /r/check.tbl", 2,
       "Error: Exe file cannot be opened. ->C:\\Program (2)"},
      {false, "noblank", 11, "Error: Exe file cannot be opened. ->noblank (11)"},
      {false, "", 0, "Error: Exe file cannot be opened. -> (0)"},
      {true, "talven-view /tmp/check.tbl", 5, "起動できません。->talven-view (5)"},
  };
  for (const Case& c : cases) {
    // The language stays switched from here on, so the Japanese case has to remain the last of the
    // table.
    if (c.japanese) UseJapanese();
    const ViewerLaunch launch{c.command, c.result};
    RecordingWindow window;
    ShowViewerStartError(session.app.Route(), &window, launch);
    EXPECT_EQ(window.boxes, std::vector<std::string>{Shown(c.message)});
    // Drops what earlier cases printed, so the comparison below sees the output of the next call
    // alone.
    platform.stdoutText.clear();
    ShowViewerStartError(session.app.Route(), nullptr, launch);
    EXPECT_EQ(platform.stdoutText, Shown(c.message) + "\n");
  }
}

// The fixed part before the name has 36 bytes and " (2)" has 4, so a name of 305 bytes would make
// 345 in all, over the limit of 255. At most 215 bytes of the name can stay.
TEST_F(MessagesTest, LongViewerNameIsShortenedWithinTheMessageLimit) {
  RecordingWindow window;
  ShowViewerStartError(session.app.Route(), &window, {std::string(305, 'v'), 2});
  // Must stop the test on failure, since the next line takes a reference to the first box.
  ASSERT_EQ(window.boxes.size(), 1u);
  const std::string& box = window.boxes[0];
  EXPECT_LE(box.size(), 255u);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // box begins with the fixed text and the name.
  EXPECT_EQ(box.rfind("Error: Exe file cannot be opened. ->vvv", 0), 0u);
  // The result has to survive the shortening, which shows that the cut is made in the name and not
  // at the end of the finished message.
  EXPECT_EQ(box.substr(box.size() - 4), " (2)");
}

// ErrorText gives the table's own bytes, so the Japanese result is compared in code page 932 and
// not through Shown, as the texts in boxes are. The language is passed in at each call, so the
// switch in between takes effect at once.
TEST_F(MessagesTest, ErrorTextGivesTheMessageOfACode) {
  EXPECT_EQ(ErrorText(session.app.language, kErrGetExeInfo), "Error: Get Exe Info.");
  UseJapanese();
  EXPECT_EQ(ErrorText(session.app.language, kErrGetCheckTableInfo), Utf8ToCodePage932(TextOf(3008).japanese));
}

// Each case is run twice, once with a window, where the text must reach the status control, and
// once without, where nothing may be printed. This differs from ShowError, which prints when it
// has no window.
TEST_F(MessagesTest, StatusTextsAreFormattedIntoTheControl) {
  struct Case {
    bool japanese;
    int id;
    // Tells no insert from an empty one. std::nullopt becomes a null pointer, while "" is a real
    // insert that replaces the %s with nothing, which leaves the two blanks in "of the
    // CheckData". An insert for a text without a %s is dropped, as in the Japanese case of 1010.
    std::optional<std::string> insert;
    std::string shown;
  } cases[] = {
      {false, 1005, "", "This program will check the integrity of the  CheckData file."},
      {false, 1005, "Sample Tool",
       "This program will check the integrity of the Sample Tool CheckData file."},
      {false, 1006, "/a/b.exe", "Check the file. -> /a/b.exe"},
      {false, 1006, "100%s%d", "Check the file. -> 100%s%d"},  // the insert is not a format
      {false, 1011, std::nullopt, "Making the check table..."},
      {true, 1005, "", " のCheck用Dataが不正に改ざんされていないかをﾁｪｯｸします。"},
      {true, 1006, "/a/b.exe", "/a/b.exe をﾁｪｯｸしています... "},
      {true, 1010, "/r/check.tbl", "「参照」ボタンを押すと，結果を参照できます。"},
      {true, 1012, std::nullopt, "ﾃｰﾌﾞﾙ作成が完了しました。"},
  };
  for (const Case& c : cases) {
    // Switches for good, so the English cases must all stand before the Japanese ones.
    if (c.japanese) UseJapanese();
    RecordingWindow window;
    // The pointer refers to the string inside the case, which lives until the loop is done.
    SetStatusText(session.app.language, &window, kIdStatusLine, c.id, c.insert ? &*c.insert : nullptr);
    EXPECT_EQ(window.texts[kIdStatusLine], Shown(c.shown)) << c.id;
    // One call may write to the window only once; a blank or half-made text set first would be
    // counted here.
    EXPECT_EQ(window.history.size(), 1u);
    // Without a window the text is composed and dropped.
    platform.stdoutText.clear();
    SetStatusText(session.app.language, nullptr, kIdStatusLine, c.id, c.insert ? &*c.insert : nullptr);
    EXPECT_EQ(platform.stdoutText, "");
  }
}

// A null insert means that no formatting is done at all: 1005 has a %s, and it must appear in the
// control as those two characters. Compare the empty insert in the test above, which removes it.
TEST_F(MessagesTest, StatusTextWithoutInsertIsTheLoadedTextUnchanged) {
  RecordingWindow window;
  SetStatusText(session.app.language, &window, kIdIntroText, 1005, nullptr);
  EXPECT_EQ(window.texts[kIdIntroText], TextOf(1005).english);
}

// Follows the length limit from a path that fits, through inserts far too long, to characters that
// a cut could split. FormatString gives bytes for counting and a display form for showing, and
// both are checked.
TEST_F(MessagesTest, FormattedStatusTextStaysWithin305Bytes) {
  // One slash and 254 letters make 255 bytes. The English text adds 19 bytes around the insert,
  // hence the 274 below, still under the limit and so left whole.
  const std::string path255 = std::string(1, '/').append(254, 'p');
  ComposedText english = FormatString(session.app.language, 1006, &path255, kMaxStatusText);
  EXPECT_EQ(english.bytes.size(), 274u);
  EXPECT_EQ(english.bytes, "Check the file. -> " + path255);

  // Longer than the limit by itself, and made of one-byte characters, so a cut can fall after any
  // byte and the result can be expected to fill the limit exactly.
  std::string huge(1000, 'h');
  for (bool japanese : {false, true}) {
    // The language is still Japanese when the loop ends, and the checks after it depend on that.
    if (japanese) UseJapanese();
    // 1005 and 1006 take an insert in both languages, 1010 in English only, so both outcomes below
    // are met.
    for (int id : {1005, 1006, 1010}) {
      ComposedText text = FormatString(session.app.language, id, &huge, kMaxStatusText);
      std::string loaded = LoadMessage(session.app.language, id);
      // Asked of the loaded text and not assumed from the id, because 1010 gives a different
      // answer in each language.
      bool hasInsert = loaded.find("%s") != std::string::npos;
      // With a place for the insert the text is filled up to the limit; without one the long
      // insert has no effect and the text keeps its own length.
      EXPECT_EQ(text.bytes.size(), hasInsert ? kMaxStatusText : loaded.size()) << id;
      EXPECT_TRUE(IsWholeShownText(text.display)) << id;
    }
    // Made in both passes but compared in the Japanese one alone; the English text of the same
    // path was checked before the loop.
    ComposedText jp = FormatString(session.app.language, 1006, &path255, kMaxStatusText);
    if (japanese) {
      // The Japanese words take 21 bytes in code page 932 (17 without the three dots and the last
      // blank), and 255 and 21 make 276.
      EXPECT_EQ(jp.bytes.size(), 276u);
      EXPECT_EQ(jp.bytes, path255 + Utf8ToCodePage932(" をﾁｪｯｸしています... "));
    }
  }
  // A name is not cut inside a character: one of two bytes where the shown encoding has
  // one (UTF-8, code page 932), else one of one byte.
  std::string character = Shown("\xC3\xA9");  // é
  // In UTF-8 the first choice already has two bytes and stays. Code page 932 has no é, so whatever
  // single byte comes back leads to 日, which has two bytes there.
  if (character.size() < 2) character = Shown("\xE6\x97\xA5");  // 日
  // A "?" means that the shown encoding has no 日 either, as with Latin-1; é is then taken again as
  // a character of one byte.
  if (character == "?") character = Shown("\xC3\xA9");
  std::string accented;
  // Three hundred characters are 600 bytes, or 300 where each has one byte; together with the 21
  // bytes of the shorter message, 1006, even the latter is over 305, so a cut is needed in every
  // case.
  for (int i = 0; i < 300; ++i) accented += character;
  for (int id : {1005, 1006}) {
    ComposedText text = FormatString(session.app.language, id, &accented, kMaxStatusText);
    EXPECT_LE(text.bytes.size(), kMaxStatusText);
    // When a character of two bytes no longer fits in the last free byte it is left out whole, so
    // the text may end one byte short: 304 or 305, never less.
    EXPECT_GE(text.bytes.size(), kMaxStatusText - 1);
    EXPECT_TRUE(IsWholeShownText(text.display)) << id;
  }
  RecordingWindow viewer;
  // The viewer message has a limit of its own, so its cut is tested separately with the same
  // characters.
  ShowViewerStartError(session.app.Route(), &viewer, {accented, 2});
  ASSERT_EQ(viewer.boxes.size(), 1u);
  EXPECT_TRUE(IsWholeShownText(viewer.boxes[0]));

  RecordingWindow window;
  SetStatusText(session.app.language, &window, kIdStatusLine, 1006, &huge);
  // The text begins with the insert because the Japanese 1006 starts with its %s; the English one
  // would begin with "Check".
  EXPECT_EQ(window.texts[kIdStatusLine].substr(0, 5), "hhhhh");
  // Ties the two functions together: what SetStatusText puts in the control must be what
  // FormatString composes within kMaxStatusText, converted from code page 932 to the shown
  // encoding.
  EXPECT_EQ(Cp932ToShown(FormatString(session.app.language, 1006, &huge, kMaxStatusText).bytes),
            window.texts[kIdStatusLine]);
}

}  // namespace
}  // namespace talven::testing
