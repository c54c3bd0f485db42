// The JSON writer of -JSON: the separators it places and the escaping of its strings.
#include "app/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace talven::testing {
namespace {

// Checks JSON output byte for byte against literal expected text, so the space after each colon
// and comma is part of what is tested. One table passes single strings to JsonString; the other
// holds a callback per row that drives a JsonWriter through nested calls, whose result is then
// read with Text(). Each row's label is put in the trace, so a failure names its case.
TEST(JsonStringTest, EscapesWhatJsonMustAndKeepsEveryByteTellable) {
  struct Case {
    const char* what;
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"empty", "", "\"\""},
      {"plain ASCII", "a b.txt", "\"a b.txt\""},
      {"quote and backslash", "say \"x\" \\ y", "\"say \\\"x\\\" \\\\ y\""},
      {"control characters and DEL", std::string("\t\n\r\x01\x1f\x7f", 6),
       "\"\\u0009\\u000a\\u000d\\u0001\\u001f\\u007f\""},
      {"a NUL byte", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"valid UTF-8 as it is", "\xc3\xbc\xe6\xa4\x9c\xf0\x9f\x98\x80",
       "\"\xc3\xbc\xe6\xa4\x9c\xf0\x9f\x98\x80\""},
      {"a byte that is not UTF-8", "d\xe9.bin", "\"d\\udce9.bin\""},
      {"a cut character", "x\xe6\xa4", "\"x\\udce6\\udca4\""},
      {"an overlong form", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"a surrogate's form", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

TEST(JsonWriterTest, PlacesTheSeparatorsOfObjectsAndArrays) {
  struct Case {
    const char* what;
    std::function<void(JsonWriter&)> write;
    std::string json;
  };
  const Case cases[] = {
      {"an empty object", [](JsonWriter& j) { j.BeginObject().EndObject(); }, "{}"},
      {"an empty array", [](JsonWriter& j) { j.BeginArray().EndArray(); }, "[]"},
      {"members of every kind",
       [](JsonWriter& j) {
         j.BeginObject()
             .Key("s").String("v")
             .Key("n").Number(-3)
             .Key("t").Bool(true)
             .Key("f").Bool(false)
             .Key("z").Null()
             .EndObject();
       },
       "{\"s\": \"v\", \"n\": -3, \"t\": true, \"f\": false, \"z\": null}"},
      {"an array of objects in an object",
       [](JsonWriter& j) {
         j.BeginObject().Key("list").BeginArray();
         // Both passes make the same calls, yet only the second object gets a comma before it: the
         // writer must remember its place between statements.
         for (int i = 1; i <= 2; ++i) j.BeginObject().Key("i").Number(i).EndObject();
         j.EndArray().Key("after").BeginArray().EndArray().EndObject();
       },
       "{\"list\": [{\"i\": 1}, {\"i\": 2}], \"after\": []}"},
      {"values of an array",
       [](JsonWriter& j) { j.BeginArray().Number(1).String("\"").Null().EndArray(); },
       "[1, \"\\\"\", null]"},
      {"a name that needs escaping",
       [](JsonWriter& j) { j.BeginObject().Key("a\"b").Number(0).EndObject(); },
       "{\"a\\\"b\": 0}"},
      {"the largest numbers",
       [](JsonWriter& j) { j.BeginArray().Number(INT64_MIN).Number(INT64_MAX).EndArray(); },
       "[-9223372036854775808, 9223372036854775807]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new writer for each row keeps the text of earlier rows out of the comparison.
    JsonWriter json;
    c.write(json);
    EXPECT_EQ(json.Text(), c.json);
  }
}

}  // namespace
}  // namespace talven::testing
