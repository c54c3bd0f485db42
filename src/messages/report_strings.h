// The texts a check-result report is made of, in a language: the report composes its bytes
// from these and knows no string of its own.
#pragma once

#include <cstdint>
#include <string>

#include "resources/string_table.h"

namespace talven {

struct ReportStrings {
  std::string title;    // the first lines, with the blank line after them
  std::string program;  // "Program Name : " and the like, before their values
  std::string version;
  std::string date;
  std::string rule;  // the rule above and below the file lines, with its line feed
  std::string head;  // the column heads, with its line feed
  // A file line's columns: [0] passed, [1] failed; the last column ends the line.
  std::string column[2];
  std::string lastColumn[2];
  // The name column of a file that a walked folder holds and the table does not, with "%s"
  // where its name goes.
  std::string added;
  std::string total;  // "Total        : ", before the verdict
  std::string totalPass;
  std::string totalFail;
};

ReportStrings LoadReportStrings(Language language);

// The total line's note of the files a check could not read: "Files not checked: <count>".
std::string NotCheckedText(Language language, int32_t count);

}  // namespace talven
