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
  int id;
  const char* english;
  const char* japanese;
};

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
    {3110, "Pass", "OK"},
    {3111, "Fail", "NG"},
    {3112, "  Pass     ", "   OK      "},
    {3113, "  Fail     ", "   NG      "},
    {3114, "  Pass\n", "   OK\n"},
    {3115, "  Fail\n", "   NG\n"},
};

const Text& TextOf(int id) {
  for (const Text& t : kTexts) {
    if (t.id == id) return t;
  }
  throw std::runtime_error("no text " + std::to_string(id));
}

TEST(StringTableTest, EveryTextInBothLanguagesByteForByte) {
  EXPECT_EQ(kStringTableSize, std::size(kTexts));
  for (const Text& t : kTexts) {
    const char* english = LoadText(Language::kEnglish, t.id);
    const char* japanese = LoadText(Language::kJapanese, t.id);
    ASSERT_NE(english, nullptr) << t.id;
    ASSERT_NE(japanese, nullptr) << t.id;
    EXPECT_EQ(std::string(english), t.english) << t.id;
    EXPECT_EQ(std::string(japanese), Utf8ToCodePage932(t.japanese)) << t.id;
    // And back to what a person sees.
    EXPECT_EQ(Cp932ToUtf8(japanese), t.japanese) << t.id;
  }
  EXPECT_EQ(LoadText(Language::kEnglish, 3000), nullptr);
  EXPECT_EQ(LoadText(Language::kJapanese, 1), nullptr);
}

class MessagesTest : public HarnessTest {};

TEST_F(MessagesTest, ShowErrorWithoutWindowPrintsThenShowsTheAppBox) {
  for (bool japanese : {false, true}) {
    if (japanese) UseJapanese();
    for (ErrorCode code = 1; code <= kErrCancelled; ++code) {
      if (code == kErrViewerStart) continue;
      platform.stdoutText.clear();
      platform.appBoxes.clear();
      ShowError(session.app.Route(), nullptr, code);
      const Text& t = TextOf(3000 + code);
      std::string expected = Shown(japanese ? t.japanese : t.english);
      EXPECT_EQ(platform.stdoutText, expected + "\n");
      EXPECT_EQ(platform.appBoxes, std::vector<std::string>{expected});
    }
  }
}

TEST_F(MessagesTest, ShowErrorWithWindowShowsOnlyABox) {
  RecordingWindow window;
  ShowError(session.app.Route(), &window, kErrOpenExe);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Open Exe."});
  EXPECT_TRUE(window.texts.empty());
  EXPECT_EQ(platform.stdoutText, "");
  EXPECT_TRUE(platform.appBoxes.empty());
}

TEST_F(MessagesTest, ViewerErrorNamesTheFirstWordAndTheLaunchResult) {
  struct Case {
    bool japanese;
    std::string command;
    uint16_t result;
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
    if (c.japanese) UseJapanese();
    const ViewerLaunch launch{c.command, c.result};
    RecordingWindow window;
    ShowViewerStartError(session.app.Route(), &window, launch);
    EXPECT_EQ(window.boxes, std::vector<std::string>{Shown(c.message)});
    platform.stdoutText.clear();
    ShowViewerStartError(session.app.Route(), nullptr, launch);
    EXPECT_EQ(platform.stdoutText, Shown(c.message) + "\n");
  }
}

TEST_F(MessagesTest, LongViewerNameIsShortenedWithinTheMessageLimit) {
  RecordingWindow window;
  ShowViewerStartError(session.app.Route(), &window, {std::string(305, 'v'), 2});
  ASSERT_EQ(window.boxes.size(), 1u);
  const std::string& box = window.boxes[0];
  EXPECT_LE(box.size(), 255u);
  EXPECT_EQ(box.rfind("Error: Exe file cannot be opened. ->vvv", 0), 0u);
  EXPECT_EQ(box.substr(box.size() - 4), " (2)");
}

TEST_F(MessagesTest, ErrorTextGivesTheMessageOfACode) {
  EXPECT_EQ(ErrorText(session.app.language, kErrGetExeInfo), "Error: Get Exe Info.");
  UseJapanese();
  EXPECT_EQ(ErrorText(session.app.language, kErrGetCheckTableInfo), Utf8ToCodePage932(TextOf(3008).japanese));
}

TEST_F(MessagesTest, StatusTextsAreFormattedIntoTheControl) {
  struct Case {
    bool japanese;
    int id;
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
    if (c.japanese) UseJapanese();
    RecordingWindow window;
    SetStatusText(session.app.language, &window, kIdStatusLine, c.id, c.insert ? &*c.insert : nullptr);
    EXPECT_EQ(window.texts[kIdStatusLine], Shown(c.shown)) << c.id;
    EXPECT_EQ(window.history.size(), 1u);
    // Without a window the text is composed and dropped.
    platform.stdoutText.clear();
    SetStatusText(session.app.language, nullptr, kIdStatusLine, c.id, c.insert ? &*c.insert : nullptr);
    EXPECT_EQ(platform.stdoutText, "");
  }
}

TEST_F(MessagesTest, StatusTextWithoutInsertIsTheLoadedTextUnchanged) {
  RecordingWindow window;
  SetStatusText(session.app.language, &window, kIdIntroText, 1005, nullptr);
  EXPECT_EQ(window.texts[kIdIntroText], TextOf(1005).english);
}

TEST_F(MessagesTest, FormattedStatusTextStaysWithin305Bytes) {
  const std::string path255 = std::string(1, '/').append(254, 'p');
  ComposedText english = FormatString(session.app.language, 1006, &path255, kMaxStatusText);
  EXPECT_EQ(english.bytes.size(), 274u);
  EXPECT_EQ(english.bytes, "Check the file. -> " + path255);

  std::string huge(1000, 'h');
  for (bool japanese : {false, true}) {
    if (japanese) UseJapanese();
    for (int id : {1005, 1006, 1010}) {
      ComposedText text = FormatString(session.app.language, id, &huge, kMaxStatusText);
      std::string loaded = LoadMessage(session.app.language, id);
      bool hasInsert = loaded.find("%s") != std::string::npos;
      EXPECT_EQ(text.bytes.size(), hasInsert ? kMaxStatusText : loaded.size()) << id;
      EXPECT_TRUE(IsWholeShownText(text.display)) << id;
    }
    ComposedText jp = FormatString(session.app.language, 1006, &path255, kMaxStatusText);
    if (japanese) {
      EXPECT_EQ(jp.bytes.size(), 276u);
      EXPECT_EQ(jp.bytes, path255 + Utf8ToCodePage932(" をﾁｪｯｸしています... "));
    }
  }
  // A name is not cut inside a character: one of two bytes where the shown encoding has
  // one (UTF-8, code page 932), else one of one byte.
  std::string character = Shown("\xC3\xA9");  // é
  if (character.size() < 2) character = Shown("\xE6\x97\xA5");  // 日
  if (character == "?") character = Shown("\xC3\xA9");
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += character;
  for (int id : {1005, 1006}) {
    ComposedText text = FormatString(session.app.language, id, &accented, kMaxStatusText);
    EXPECT_LE(text.bytes.size(), kMaxStatusText);
    EXPECT_GE(text.bytes.size(), kMaxStatusText - 1);
    EXPECT_TRUE(IsWholeShownText(text.display)) << id;
  }
  RecordingWindow viewer;
  ShowViewerStartError(session.app.Route(), &viewer, {accented, 2});
  ASSERT_EQ(viewer.boxes.size(), 1u);
  EXPECT_TRUE(IsWholeShownText(viewer.boxes[0]));

  RecordingWindow window;
  SetStatusText(session.app.language, &window, kIdStatusLine, 1006, &huge);
  EXPECT_EQ(window.texts[kIdStatusLine].substr(0, 5), "hhhhh");
  EXPECT_EQ(Cp932ToShown(FormatString(session.app.language, 1006, &huge, kMaxStatusText).bytes),
            window.texts[kIdStatusLine]);
}

}  // namespace
}  // namespace talven::testing
