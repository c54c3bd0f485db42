// Written by scripts/gen-string-table.py; edit the texts there.
// The identifiers of the string table's texts.
#pragma once

namespace talven {

// The message of error code n is kStrErrorBase + n.
constexpr int kStrErrorBase = 3000;

constexpr int kStrAlreadyInvoked = 102;  // This Application is already invoked.
constexpr int kStrBrowse = 1004;  // Browse...
constexpr int kStrIntro = 1005;  // This program will check the integrity of the %s CheckData file.
constexpr int kStrChecking = 1006;  // Check the file. -> %s
constexpr int kStrCheckFinished = 1007;  // Check is finished.
constexpr int kStrPassed = 1008;  // << Integrity Check Passed >>
constexpr int kStrFailed = 1009;  // << Integrity Check Failed >>
constexpr int kStrReportIsIn = 1010;  // Report is in %s.  Press 'Browse' to view the report.
constexpr int kStrMakingTable = 1011;  // Making the check table...
constexpr int kStrTableMade = 1012;  // Finish a Make Table.
constexpr int kStrCreatingIni = 1013;  // Creating INI file...
constexpr int kStrReportIsInNoBrowse = 1014;  // Report is in %s.
constexpr int kStrReportTitle = 1020;  // ** Check the CheckData Files **\n\n
constexpr int kStrReportProgram = 1021;  // Program Name :
constexpr int kStrReportVersion = 1022;  // Version      :
constexpr int kStrReportDate = 1023;  // Check Date   :
constexpr int kStrReportHead = 1024;  // Filename              File.Size  Date.Time  Check.Sum\n
constexpr int kStrReportRule = 1025;  // -----------------------------------------------------\n
constexpr int kStrReportTotal = 1026;  // Total        :
constexpr int kStrSummaryReport = 1030;  // Report is in %s.
constexpr int kStrSummaryShow = 1031;  // Show it with: %s
constexpr int kStrSummaryChecked = 1032;  // Files checked: %s
constexpr int kStrSummaryDiffers = 1033;  // Differs: %s
constexpr int kStrSummarySize = 1034;  // size
constexpr int kStrSummaryTime = 1035;  // date-time
constexpr int kStrSummarySums = 1036;  // check sum
constexpr int kStrSummaryNotChecked = 1037;  // Files not checked: %s
constexpr int kStrSummaryGone = 1038;  // file not found
constexpr int kStrSummaryPastBlockLimit = 1039;  // more blocks than a record holds
constexpr int kStrWarnUnreadKey = 1040;  // Warning: [CheckFiles] %s is never read: it is past MaxNumber.
constexpr int kStrNotInTable = 1041;  // Not in the check table: %s
constexpr int kStrWarnNameWidth = 1042;  // Warning: set [File] FilenameLength to %s or more.
constexpr int kStrWarnBand = 1043;  // Warning: set [CheckSum] Band to %s or more, then make the table again.
constexpr int kStrReasonNotFound = 1044;  // Reason: the file does not exist.
constexpr int kStrReasonDenied = 1045;  // Reason: permission denied.
constexpr int kStrReasonNotAFile = 1046;  // Reason: a directory, or not a regular file.
constexpr int kStrReasonOther = 1047;  // Reason: system error %s.
constexpr int kStrReasonTooLong = 1050;  // Reason: the path is too long.
constexpr int kStrReasonNotAFolder = 1051;  // Reason: a part of the path is not a folder.
constexpr int kStrReasonSettingsTooLarge = 1052;  // Reason: the settings file is larger than %s MiB.
constexpr int kStrWarnMoreUnreadKeys = 1053;  // Warning: %s more [CheckFiles] key(s) after it are never read.
constexpr int kStrErrOpenCheckTable = 3001;  // Error: Open Check Table.
constexpr int kStrErrCloseCheckTable = 3002;  // Error: Close Check Table.
constexpr int kStrErrOpenExe = 3003;  // Error: Open Exe.
constexpr int kStrErrGetExeInfo = 3004;  // Error: Get Exe Info.
constexpr int kStrErrNoMemory = 3005;  // Error: No Memory.
constexpr int kStrErrWriteCheckTable = 3006;  // Error: Write Check Table.
constexpr int kStrErrOpenCheckResult = 3007;  // Error: Open Check Result.
constexpr int kStrErrGetCheckTableInfo = 3008;  // Error: Get Check Table Info.
constexpr int kStrErrViewerStart = 3009;  // Error: Exe file cannot be opened. ->
constexpr int kStrErrCreateIni = 3010;  // Error: Failed to create INI file.
constexpr int kStrErrSettingsFile = 3011;  // Error: Settings file not found.
constexpr int kStrErrTooManyFiles = 3012;  // Error: Too many files.
constexpr int kStrErrNameTooLong = 3013;  // Error: File name too long.
constexpr int kStrErrNoFiles = 3014;  // Error: No files to check.
constexpr int kStrErrCancelled = 3015;  // Error: Cancelled. The table and the report were left as they were.
constexpr int kStrErrBadBand = 3016;  // Error: Band must be 1 to 32767.
constexpr int kStrErrNotInTable = 3017;  // Error: The check table does not hold every listed file: make it again.
constexpr int kStrErrUnreadListKey = 3018;  // Error: [CheckFiles] has a key the list never reads.
constexpr int kStrReasonForeignOwner = 1070;  // Reason: owned by another user.
constexpr int kStrReasonOthersWrite = 1071;  // Reason: writable by other users.
constexpr int kStrReasonSymbolicLink = 1072;  // Reason: a symbolic link.
constexpr int kStrReasonPlaceUnknown = 1073;  // Reason: its owner and permissions cannot be read (system error %s).
constexpr int kStrReasonListedFile = 1074;  // Reason: it is one of the listed files.
constexpr int kStrReasonLengthUnknown = 1075;  // Reason: its length is not known in advance.
constexpr int kStrSummaryLengthUnknown = 1076;  // length not known in advance
constexpr int kStrSummaryNotAFile = 1077;  // not a regular file
constexpr int kStrWarnUnknownDigest = 1078;  // Warning: [CheckSum] Digest=%s names no digest this program takes (SHA256, or empty for none).
constexpr int kStrWarnUnknownFlag = 1090;  // talven: unknown flag %s (ignored)
constexpr int kStrHintResultFlag = 1091;  // Hint: the report cannot be written there; give -RESULT <file> to write it where you can.
constexpr int kStrTableInUse = 1092;  // This check table is in use by another run: %s
constexpr int kStrViewFailedOnly = 1093;  // Failed files only
constexpr int kStrKeyNeverRead = 1094;  // Entry %s is never read:
constexpr int kStrKeyListEndsAt = 1095;  // the list ends at %s.
constexpr int kStrKeyNoFirstEntry = 1096;  // the list has no entry 1.
constexpr int kStrKeyGivenBefore = 1097;  // an earlier line gives the same number.
constexpr int kStrKeyNotANumber = 1098;  // Key %s is not an entry number.
constexpr int kStrKeyInSecondSection = 1099;  // Key %s is in a second [CheckFiles] section, which is never read.
constexpr int kStrSummaryAdded = 1100;  // Added: %s
constexpr int kStrReasonNoFolderWalk = 1101;  // Reason: this build cannot walk the folders of [Folders].
constexpr int kStrWarnUnwalkedFolder = 1102;  // Warning: [Folders] %s is never read: its folder is not searched (a gap, or MaxNumber).
constexpr int kStrTotalPass = 3110;  // Pass
constexpr int kStrTotalFail = 3111;  // Fail
constexpr int kStrColumnPass = 3112;  //   Pass
constexpr int kStrColumnFail = 3113;  //   Fail
constexpr int kStrLastColumnPass = 3114;  //   Pass\n
constexpr int kStrLastColumnFail = 3115;  //   Fail\n

}  // namespace talven
