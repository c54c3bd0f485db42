#!/usr/bin/env python3
"""Writes src/resources/string_table.cpp and string_ids.h from the texts below.

The Japanese texts are stored as code page 932 bytes, so the C++ file spells them as
escapes; each entry carries the readable text in a comment. Run this script after
changing a text, and commit both files.
"""
import pathlib

# The usage texts of talven --help and talven-view --help (the reference to the manual
# follows them, per system).
USAGE_EN = (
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
    "\n")
USAGE_JA = (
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
    "\n")
VIEW_EN = (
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
    "\n")
VIEW_JA = (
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
    "\n")

# (id, name in the code, English, Japanese); \n is a line feed. The messages of the
# error codes are kStrErrorBase + code.
TEXTS = [
    (102, "kStrAlreadyInvoked", "This Application is already invoked.", "このｱﾌﾟﾘｹｰｼｮﾝは既に起動されています。"),
    (1004, "kStrBrowse", "Browse...", "参照..."),
    (1005, "kStrIntro", "This program will check the integrity of the %s CheckData file.",
     "%s のCheck用Dataが不正に改ざんされていないかをﾁｪｯｸします。"),
    (1006, "kStrChecking", "Check the file. -> %s", "%s をﾁｪｯｸしています... "),
    (1007, "kStrCheckFinished", "Check is finished. ", "ﾁｪｯｸが完了しました。 "),
    (1008, "kStrPassed", "<< Integrity Check Passed >>", "<< 改ざん無し >>"),
    (1009, "kStrFailed", "<< Integrity Check Failed >>", "<< 改ざん有り >>"),
    (1010, "kStrReportIsIn", "Report is in %s.  Press 'Browse' to view the report.",
     "「参照」ボタンを押すと，結果を参照できます。"),
    (1011, "kStrMakingTable", "Making the check table...", "ﾁｪｯｸﾃｰﾌﾞﾙ作成中..."),
    (1012, "kStrTableMade", "Finish a Make Table.", "ﾃｰﾌﾞﾙ作成が完了しました。"),
    (1013, "kStrCreatingIni", "Creating INI file...", "INIﾌｧｲﾙ作成中..."),
    # The closing report sentence where no Browse button is shown (make-table mode).
    (1014, "kStrReportIsInNoBrowse", "Report is in %s.", "結果は %s にあります。"),
    (1020, "kStrReportTitle", "** Check the CheckData Files **\n\n", "** CheckDataの改ざんﾁｪｯｸ **\n\n"),
    (1021, "kStrReportProgram", "Program Name : ", "ﾌﾟﾛｸﾞﾗﾑ名 : "),
    (1022, "kStrReportVersion", "Version      : ", "ﾊﾞｰｼﾞｮﾝ   : "),
    (1023, "kStrReportDate", "Check Date   : ", "検査日時  : "),
    (1024, "kStrReportHead", "Filename              File.Size  Date.Time  Check.Sum\n",
     "ﾌｧｲﾙ名                ﾌｧｲﾙｻｲｽﾞ   ﾌｧｲﾙ日時   ﾁｪｯｸｻﾑ\n"),
    (1025, "kStrReportRule", "-----------------------------------------------------\n",
     "-----------------------------------------------------\n"),
    (1026, "kStrReportTotal", "Total        : ", "ﾄｰﾀﾙ      : "),
    # The window-less check's closing lines on standard output.
    (1030, "kStrSummaryReport", "Report is in %s.", "結果は %s にあります。"),
    (1031, "kStrSummaryShow", "Show it with: %s", "表示するには: %s"),
    (1032, "kStrSummaryChecked", "Files checked: %s", "ﾁｪｯｸしたﾌｧｲﾙ数: %s"),
    (1033, "kStrSummaryDiffers", "Differs: %s", "不一致: %s"),
    (1034, "kStrSummarySize", "size", "ｻｲｽﾞ"),
    (1035, "kStrSummaryTime", "date-time", "日時"),
    (1036, "kStrSummarySums", "check sum", "ﾁｪｯｸｻﾑ"),
    (1037, "kStrSummaryNotChecked", "Files not checked: %s", "ﾁｪｯｸしなかったﾌｧｲﾙ数: %s"),
    (1038, "kStrSummaryGone", "file not found", "ﾌｧｲﾙがありません"),
    (1039, "kStrSummaryPastBlockLimit", "more blocks than a record holds",
     "ﾌﾞﾛｯｸ数が上限を超えています"),
    # Warnings of the window-less runs on standard error; they change nothing of a run.
    (1040, "kStrWarnUnreadKey",
     "Warning: [CheckFiles] %s is never read: it is past MaxNumber.",
     "警告: [CheckFiles] %s は MaxNumber の後にあり、読まれません。"),
    # Each listed name after "Error: The check table does not hold every listed file".
    (1041, "kStrNotInTable", "Not in the check table: %s", "ﾁｪｯｸﾃｰﾌﾞﾙにありません: %s"),
    (1042, "kStrWarnNameWidth", "Warning: set [File] FilenameLength to %s or more.",
     "警告: [File] FilenameLength を %s 以上にしてください。"),
    (1043, "kStrWarnBand",
     "Warning: set [CheckSum] Band to %s or more, then make the table again.",
     "警告: [CheckSum] Band を %s 以上にして、ﾃｰﾌﾞﾙを作り直してください。"),
    (1044, "kStrReasonNotFound", "Reason: the file does not exist.", "理由: ﾌｧｲﾙがありません。"),
    (1045, "kStrReasonDenied", "Reason: permission denied.", "理由: ｱｸｾｽが拒否されました。"),
    (1046, "kStrReasonNotAFile", "Reason: a directory, or not a regular file.",
     "理由: ﾃﾞｨﾚｸﾄﾘか、通常のﾌｧｲﾙではありません。"),
    (1047, "kStrReasonOther", "Reason: system error %s.", "理由: ｼｽﾃﾑｴﾗｰ %s。"),
    (1050, "kStrReasonTooLong", "Reason: the path is too long.", "理由: ﾊﾟｽが長すぎます。"),
    (1051, "kStrReasonNotAFolder", "Reason: a part of the path is not a folder.",
     "理由: ﾊﾟｽの途中にﾌｫﾙﾀﾞでないものがあります。"),
    (1052, "kStrReasonSettingsTooLarge", "Reason: the settings file is larger than %s MiB.",
     "理由: 設定ﾌｧｲﾙが %s MiB を超えています。"),
    # After the first [CheckFiles] key never read, the count of the others.
    (1053, "kStrWarnMoreUnreadKeys", "Warning: %s more [CheckFiles] key(s) after it are never read.",
     "警告: [CheckFiles] のその後の %s 個のｷｰも読まれません。"),
    (3001, "kStrErrOpenCheckTable", "Error: Open Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"),
    (3002, "kStrErrCloseCheckTable", "Error: Close Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙのｸﾛｰｽﾞ時にｴﾗｰが起きました。"),
    (3003, "kStrErrOpenExe", "Error: Open Exe.", "EXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"),
    (3004, "kStrErrGetExeInfo", "Error: Get Exe Info.", "EXEﾌｧｲﾙの情報取得時にｴﾗｰが起きました。"),
    (3005, "kStrErrNoMemory", "Error: No Memory.", "メモリ不足です。"),
    (3006, "kStrErrWriteCheckTable", "Error: Write Check Table.", "ﾁｪｯｸﾃｰﾌﾞﾙに書き込み時にｴﾗｰが起きました。"),
    (3007, "kStrErrOpenCheckResult", "Error: Open Check Result.", "ﾁｪｯｸ結果ﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"),
    (3008, "kStrErrGetCheckTableInfo", "Error: Get Check Table Info.", "ﾁｪｯｸﾃｰﾌﾞﾙの情報取得時にｴﾗｰが起きました。"),
    (3009, "kStrErrViewerStart", "Error: Exe file cannot be opened. ->", "起動できません。->"),
    (3010, "kStrErrCreateIni", "Error: Failed to create INI file.", "INIﾌｧｲﾙの作成に失敗しました。"),
    (3011, "kStrErrSettingsFile", "Error: Settings file not found.", "設定ﾌｧｲﾙが見つかりません。"),
    (3012, "kStrErrTooManyFiles", "Error: Too many files.", "ﾁｪｯｸするﾌｧｲﾙが多すぎます。"),
    (3013, "kStrErrNameTooLong", "Error: File name too long.", "ﾌｧｲﾙ名が長すぎます。"),
    (3014, "kStrErrNoFiles", "Error: No files to check.", "ﾁｪｯｸするﾌｧｲﾙがありません。"),
    (3015, "kStrErrCancelled", "Error: Cancelled. The table and the report were left as they were.",
     "中止しました。ﾃｰﾌﾞﾙと結果ﾌｧｲﾙは変更されていません。"),
    # [CheckSum] Band outside what a table's header can carry.
    (3016, "kStrErrBadBand", "Error: Band must be 1 to 32767.", "Bandは1から32767の値にしてください。"),
    # A check whose settings file lists files its table does not hold; a list with a key it
    # never reads.
    (3017, "kStrErrNotInTable", "Error: The check table does not hold every listed file: make it again.",
     "ﾁｪｯｸﾃｰﾌﾞﾙにﾘｽﾄのﾌｧｲﾙがすべてはありません。ﾃｰﾌﾞﾙを作り直してください。"),
    (3018, "kStrErrUnreadListKey", "Error: [CheckFiles] has a key the list never reads.",
     "[CheckFiles] に読まれないｷｰがあります。"),
    # Why a run refused a file beside its error code: the place of a baseline or of a file
    # to be written, or a listed file that cannot be measured in full.
    (1070, "kStrReasonForeignOwner", "Reason: owned by another user.", "理由: 他のﾕｰｻﾞｰが所有しています。"),
    (1071, "kStrReasonOthersWrite", "Reason: writable by other users.",
     "理由: 他のﾕｰｻﾞｰが書き込めます。"),
    (1072, "kStrReasonSymbolicLink", "Reason: a symbolic link.", "理由: ｼﾝﾎﾞﾘｯｸﾘﾝｸです。"),
    (1073, "kStrReasonPlaceUnknown", "Reason: its owner and permissions cannot be read (system error %s).",
     "理由: 所有者とｱｸｾｽ権を確認できません (ｼｽﾃﾑｴﾗｰ %s)。"),
    (1074, "kStrReasonListedFile", "Reason: it is one of the listed files.",
     "理由: ﾁｪｯｸ対象のﾌｧｲﾙです。"),
    (1075, "kStrReasonLengthUnknown", "Reason: its length is not known in advance.",
     "理由: ﾌｧｲﾙの長さが前もってわかりません。"),
    (1076, "kStrSummaryLengthUnknown", "length not known in advance", "長さが前もってわかりません"),
    # Lines on standard error about the command line and the report's place.
    # A listed path that is no regular file, in a check's Differs: line; a Digest value the
    # program does not take.
    (1077, "kStrSummaryNotAFile", "not a regular file", "通常のﾌｧｲﾙではありません"),
    (1078, "kStrWarnUnknownDigest",
     "Warning: [CheckSum] Digest=%s names no digest this program takes (SHA256, or empty for none).",
     "警告: [CheckSum] Digest=%s はこのﾌﾟﾛｸﾞﾗﾑのﾀﾞｲｼﾞｪｽﾄではありません (SHA256 か空)。"),
    (1090, "kStrWarnUnknownFlag", "talven: unknown flag %s (ignored)",
     "talven: 不明なﾌﾗｸﾞ %s (無視しました)"),
    # After "Error: Open Check Result." of a check whose report has no -RESULT.
    (1091, "kStrHintResultFlag",
     "Hint: the report cannot be written there; give -RESULT <file> to write it where you can.",
     "ﾋﾝﾄ: 結果ﾌｧｲﾙをそこに書けません。-RESULT <ﾌｧｲﾙ> で書き込める場所を指定してください。"),
    # A window-less run refused because another run makes or checks the same table.
    (1092, "kStrTableInUse", "This check table is in use by another run: %s",
     "このﾁｪｯｸﾃｰﾌﾞﾙは他の実行が使用中です: %s"),
    # The viewer window's switch to the failed lines only.
    (1093, "kStrViewFailedOnly", "Failed files only", "不一致のﾌｧｲﾙのみ"),
    # The line after "Error: [CheckFiles] has a key the list never reads." that names the
    # key: 1094 followed by one of 1095 to 1097, or 1098 or 1099 alone.
    (1094, "kStrKeyNeverRead", "Entry %s is never read: ", "ｴﾝﾄﾘ %s は読まれません: "),
    (1095, "kStrKeyListEndsAt", "the list ends at %s.", "ﾘｽﾄは %s で終わります。"),
    (1096, "kStrKeyNoFirstEntry", "the list has no entry 1.", "ﾘｽﾄにｴﾝﾄﾘ 1 がありません。"),
    (1097, "kStrKeyGivenBefore", "an earlier line gives the same number.",
     "前の行に同じ番号があります。"),
    (1098, "kStrKeyNotANumber", "Key %s is not an entry number.", "ｷｰ %s はｴﾝﾄﾘ番号ではありません。"),
    (1099, "kStrKeyInSecondSection", "Key %s is in a second [CheckFiles] section, which is never read.",
     "ｷｰ %s は2つ目の [CheckFiles] ｾｸｼｮﾝにあり、読まれません。"),
    # A file that a folder of [Folders] holds and the check table does not: its line on
    # standard output, and the name column of its report line.
    (1100, "kStrSummaryAdded", "Added: %s", "追加: %s"),
    # A check of [Folders] where this build cannot walk a folder.
    (1101, "kStrReasonNoFolderWalk", "Reason: this build cannot walk the folders of [Folders].",
     "理由: このﾋﾞﾙﾄﾞでは [Folders] のﾌｫﾙﾀﾞを調べられません。"),
    # A [Folders] key after a gap or past its MaxNumber.
    (1102, "kStrWarnUnwalkedFolder",
     "Warning: [Folders] %s is never read: its folder is not searched (a gap, or MaxNumber).",
     "警告: [Folders] %s は読まれず、そのﾌｫﾙﾀﾞは調べられません (番号の欠け、または MaxNumber の後)。"),
    # -QUIET without -MAKE or -VERIFY: no dialog is opened.
    (1130, "kStrQuietNoDialog",
     "talven: -QUIET opens no dialog; give -MAKE or -VERIFY to run without a window.",
     "talven: -QUIET ではﾀﾞｲｱﾛｸﾞを開きません。ｳｨﾝﾄﾞｳなしで実行するには -MAKE か -VERIFY を指定してください。"),
    # --help: the usage, where the manual is (talven(1) on Linux, the text beside the program
    # on Windows) and the settings file this build reads without -INI.
    (1131, "kStrUsage", USAGE_EN, USAGE_JA),
    (1132, "kStrUsageManual", "See talven(1) for the settings file.\n",
     "設定ﾌｧｲﾙについては talven(1) を参照してください。\n"),
    (1133, "kStrUsageManualText",
     "See talven.txt beside talven.exe for the settings file.\n",
     "設定ﾌｧｲﾙについては talven.exe と同じﾌｫﾙﾀﾞの talven.txt (英語) を参照してください。\n"),
    (1134, "kStrUsageDefaultSettings", "Without -INI this build reads %s.\n",
     "-INI がなければ、このﾋﾞﾙﾄﾞは %s を読みます。\n"),
    (1135, "kStrUsagePortableDefault",
     "the program's own path with its extension replaced by .ini",
     "拡張子を .ini に替えたﾌﾟﾛｸﾞﾗﾑ自身のﾊﾟｽ"),
    (1136, "kStrViewUsage", VIEW_EN, VIEW_JA),
    (1137, "kStrViewUsageManual", "See talven-view(1).\n", "talven-view(1) を参照してください。\n"),
    (1138, "kStrViewUsageManualText", "See talven-view.txt beside talven-view.exe.\n",
     "talven-view.exe と同じﾌｫﾙﾀﾞの talven-view.txt (英語) を参照してください。\n"),
    # Why talven-view refuses a file (after "talven-view: <file>: ").
    (1139, "kStrViewCannotOpen", "cannot be opened", "開けません"),
    (1140, "kStrViewNotFound", "the file does not exist", "ﾌｧｲﾙがありません"),
    (1141, "kStrViewDenied", "permission denied", "ｱｸｾｽが拒否されました"),
    (1142, "kStrViewSystemError", "system error %s", "ｼｽﾃﾑｴﾗｰ %s"),
    (1143, "kStrViewTooLarge", "the file is too large to be a check result (%s bytes)",
     "ﾌｧｲﾙが大きすぎて結果ﾌｧｲﾙではありません (%s ﾊﾞｲﾄ)"),
    (1144, "kStrViewTooShort",
     "the file is too short to be a check result (%s bytes; a check result has a 16-byte header)",
     "ﾌｧｲﾙが短すぎて結果ﾌｧｲﾙではありません (%s ﾊﾞｲﾄ。結果ﾌｧｲﾙには16ﾊﾞｲﾄのﾍｯﾀﾞがあります)"),
    (1145, "kStrViewNotAReport",
     "it is not a check-result file (a check result begins with its own length; this file does not)",
     "結果ﾌｧｲﾙではありません (結果ﾌｧｲﾙは自身の長さで始まりますが、このﾌｧｲﾙは違います)"),
    (1146, "kStrViewGrewTooLarge", "the file is too large to be a check result",
     "ﾌｧｲﾙが大きすぎて結果ﾌｧｲﾙではありません"),
    # What the dialog tells the operator beside a run's own texts: a difference found by a
    # check that then stopped on an error, a Browse after a check that wrote no report, the
    # settings file that was looked for, and a check-run component that was not used.
    (1115, "kStrFileDiffers", "A file differs. ", "不一致のﾌｧｲﾙがあります。 "),
    (1116, "kStrNoReport", "The last check wrote no report to %s.",
     "前回のﾁｪｯｸは %s に結果を書きませんでした。"),
    (1117, "kStrSettingsNotFoundAt", "Settings file not found: %s",
     "設定ﾌｧｲﾙが見つかりません: %s"),
    (1118, "kStrComponentMissing", "The check-run component could not be loaded; the check ran without it.",
     "ﾁｪｯｸ用ｺﾝﾎﾟｰﾈﾝﾄを読み込めませんでした。ｺﾝﾎﾟｰﾈﾝﾄなしでﾁｪｯｸしました。"),
    (1119, "kStrComponentRefused", "The check-run component refused to begin (status %s); the check ran without it.",
     "ﾁｪｯｸ用ｺﾝﾎﾟｰﾈﾝﾄが開始を拒否しました (ｽﾃｰﾀｽ %s)。ｺﾝﾎﾟｰﾈﾝﾄなしでﾁｪｯｸしました。"),
    (3110, "kStrTotalPass", "Pass", "OK"),
    (3111, "kStrTotalFail", "Fail", "NG"),
    (3112, "kStrColumnPass", "  Pass     ", "   OK      "),
    (3113, "kStrColumnFail", "  Fail     ", "   NG      "),
    (3114, "kStrLastColumnPass", "  Pass\n", "   OK\n"),
    (3115, "kStrLastColumnFail", "  Fail\n", "   NG\n"),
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
        "// Written by scripts/gen-string-table.py; edit the texts there.",
        "// English texts are ASCII; Japanese texts are code page 932 bytes.",
        '#include "resources/string_table.h"',
        "",
        "namespace talven {",
        "",
        "const StringEntry kStringTable[] = {",
    ]
    for ident, _, english, japanese in TEXTS:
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
    resources = pathlib.Path(__file__).resolve().parent.parent / "src/resources"
    (resources / "string_table.cpp").write_text("\n".join(lines), encoding="utf-8")

    ids = [
        "// Written by scripts/gen-string-table.py; edit the texts there.",
        "// The identifiers of the string table's texts.",
        "#pragma once",
        "",
        "namespace talven {",
        "",
        "// The message of error code n is kStrErrorBase + n.",
        "constexpr int kStrErrorBase = 3000;",
        "",
    ]
    for ident, name, english, _ in TEXTS:
        ids.append("constexpr int %s = %d;  // %s" % (name, ident, english.replace("\n", "\\n").rstrip()))
    ids += ["", "}  // namespace talven", ""]
    (resources / "string_ids.h").write_text("\n".join(ids), encoding="utf-8")


if __name__ == "__main__":
    main()
