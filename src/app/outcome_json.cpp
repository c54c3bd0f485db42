#include "app/outcome_json.h"

#include "app/exit_code.h"
#include "app/json_writer.h"
#include "app/windowless_text.h"
#include "messages/messages.h"
#include "text/text_encoding.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed:
      return "passed";
    case Verdict::kFailed:
      return "failed";
    case Verdict::kNone:
      break;
  }
  return "none";
}

const char* StateName(FileState state) {
  switch (state) {
    case FileState::kGone:
      return "gone";
    case FileState::kPastBlockLimit:
      return "past-block-limit";
    case FileState::kLengthUnknown:
      return "length-unknown";
    case FileState::kNotAFile:
      return "not-a-file";
    case FileState::kMeasured:
      break;
  }
  return "measured";
}

// A text shown to a person, in UTF-8; null where there is none.
JsonWriter& ShownOrNull(JsonWriter& json, const std::string& shown) {
  return shown.empty() ? json.Null() : json.String(ShownToUtf8(shown));
}

void WriteDiffering(JsonWriter& json, const RunOutcome& outcome) {
  json.Key("differing").BeginArray();
  for (const CheckedFile& file : outcome.differing) {
    json.BeginObject()
        .Key("name").String(ShownToUtf8(file.name))
        .Key("size").Bool(file.size)
        .Key("time").Bool(file.time)
        .Key("sums").Bool(file.sums)
        .Key("state").String(StateName(file.state));
    // What of the seal differs, where the settings ask for one and anything does.
    if (!file.sealChanges.empty()) {
      json.Key("changes").BeginArray();
      for (const SealChange& change : file.sealChanges) {
        json.BeginObject()
            .Key("what").String(change.what)
            .Key("sealed").String(ShownToUtf8(change.sealed))
            .Key("found").String(ShownToUtf8(change.found))
            .EndObject();
      }
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
}

void WriteError(JsonWriter& json, Language language, const RunOutcome& outcome) {
  json.Key("error");
  if (outcome.code == kOk) {
    json.Null();
    return;
  }
  json.BeginObject()
      .Key("code").Number(outcome.code)
      .Key("message")
      .String(ShownToUtf8(ToDisplay(language, LoadMessage(language, kStrErrorBase + outcome.code))))
      .Key("path");
  ShownOrNull(json, outcome.path);
  // Why the file was refused, where the run knows a reason beside the code; the key that
  // the list never reads.
  if (int id = RefusalId(outcome.refusal); id != 0) {
    std::string number = std::to_string(outcome.placeError.code);
    json.Key("reason").String(
        ShownToUtf8(FormatString(language, id, &number, kMaxStatusText).display));
  } else if (outcome.code == kErrUnreadListKey) {
    json.Key("reason").String(ShownToUtf8(UnreadKeyLine(language, outcome.unreadKey)));
  }
  json.EndObject();
}

}  // namespace

std::string OutcomeJson(const RunConfig& config, const std::optional<RunOutcome>& check,
                        const RunOutcome& stop) {
  const RunOutcome& outcome = check ? *check : stop;
  JsonWriter json;
  json.BeginObject()
      .Key("verdict").String(VerdictName(outcome.verdict))
      .Key("exitCode").Number(ExitCodeFor(check, true, !check.has_value()))
      .Key("filesChecked").Number(outcome.checked)
      .Key("filesNotChecked").Number(outcome.notChecked);
  WriteDiffering(json, outcome);
  // The files added to the folders the list was made from, where the settings name any.
  if (config.haveFolders) {
    json.Key("added").BeginArray();
    for (const std::string& name : outcome.added) json.String(ShownToUtf8(name));
    json.EndArray();
  }
  // The files a check that went through could not read, where there were any.
  if (!outcome.unchecked.empty()) {
    json.Key("notChecked").BeginArray();
    for (const UncheckedFile& file : outcome.unchecked) {
      json.BeginObject()
          .Key("path").String(ShownToUtf8(file.path))
          .Key("code").Number(file.code)
          .EndObject();
    }
    json.EndArray();
  }
  // The listed names the table does not hold, where there were any.
  if (!outcome.unlisted.empty()) {
    json.Key("notInTable").BeginArray();
    for (const std::string& name : outcome.unlisted) json.String(ShownToUtf8(name));
    json.EndArray();
  }
  WriteError(json, config.language, outcome);
  // The warnings standard error shows, where there were any.
  if (auto warnings = WarningLines(config, outcome, true); !warnings.empty()) {
    json.Key("warnings").BeginArray();
    for (const std::string& line : warnings) json.String(ShownToUtf8(line));
    json.EndArray();
  }
  ShownOrNull(json.Key("report"), outcome.reportPath);
  json.EndObject();
  return json.Text() + "\n";
}

}  // namespace talven
