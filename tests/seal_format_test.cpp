// The seal's bytes: what the system's own digest checker reads, the attributes on comment
// lines, and a reader that takes nothing but a whole seal.
#include <string>
#include <vector>

#include "checktable/seal_format.h"
#include "platform/digest.h"
#include "test_support.h"

namespace talven::testing {
namespace {

// Starts a new hasher on each call, which gives the reused one in the test below something to be
// compared with. The checks are EXPECT because ASSERT can't be used in a function that returns a
// value.
Sha256Digest DigestOf(const std::string& bytes) {
  auto sha = CreateSha256();
  EXPECT_NE(sha, nullptr);
  Sha256Digest digest{};
  EXPECT_TRUE(sha->Update(bytes.data(), bytes.size()));
  EXPECT_TRUE(sha->Finish(&digest));
  return digest;
}

TEST(DigestTest, KnownDigestsInPiecesAndAgain) {
  EXPECT_EQ(HexDigest(DigestOf("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(HexDigest(DigestOf("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Fed in pieces of every size, and reset between digests.
  const std::string text(100000, 'a');
  auto sha = CreateSha256();
  ASSERT_NE(sha, nullptr);
  // SHA-256 works on blocks of 64 bytes. Pieces of 63 end at a different place in the block each
  // time, those of 64 fill it exactly, and 4096 covers many blocks at once. The last piece is
  // mostly shorter: 63 goes into 100000 1587 times and leaves 19.
  for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{4096}, text.size()}) {
    // The same object serves every round, so anything left over from the digest before would spoil
    // the next one.
    ASSERT_TRUE(sha->Reset());
    for (size_t at = 0; at < text.size(); at += piece) {
      ASSERT_TRUE(sha->Update(text.data() + at, std::min(piece, text.size() - at)));
    }
    Sha256Digest digest{};
    ASSERT_TRUE(sha->Finish(&digest));
    EXPECT_EQ(digest, DigestOf(text)) << piece;
  }
  Sha256Digest parsed{};
  EXPECT_TRUE(ParseHexDigest(HexDigest(DigestOf("abc")), &parsed));
  EXPECT_EQ(parsed, DigestOf("abc"));
  // Refused are an empty text, one that is too short, upper case digits, and a text of the right
  // length whose first character is no hex digit.
  for (const char* bad : {"", "ba78", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
                          "za7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}) {
    EXPECT_FALSE(ParseHexDigest(bad, &parsed)) << bad;
  }
}

TEST(SealFormatTest, RecordsAreDigestLinesWithTheirAttributesAbove) {
  SealRecord plain{"/usr/bin/tool", DigestOf("abc"), {}};
  plain.attributes.mode = 04755;
  // Blank, backslash and line feed in one path. The blank is written as it is; the other two are
  // escaped, and then the digest line starts with a backslash, which is how sha256sum marks an
  // escaped name.
  SealRecord link{"/opt/a b\\c\nd", DigestOf(""), {}};
  // The backslash in the target is doubled too, but its line gets no leading backslash, since it
  // must still start with # to be a comment.
  link.attributes = {"link", 0777, 1000, 100, false, "", "../x\\y"};
  SealRecord windows{"C:\\Tools\\t.exe", DigestOf("abc"), {}};
  windows.attributes.windows = true;
  windows.attributes.attributes = "readonly,hidden";
  std::string seal = SealHead();
  for (const SealRecord& r : {plain, link, windows}) EncodeSealRecord(r, &seal);
  EXPECT_EQ(seal,
            "# talven seal 1\n"
            "# type=regular mode=4755 owner=0 group=0\n"
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  /usr/bin/tool\n"
            "# type=link mode=0777 owner=1000 group=100 target=../x\\\\y\n"
            "\\e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  "
            "/opt/a b\\\\c\\nd\n"
            "# type=regular mode=0000 owner=0 group=0 attributes=readonly,hidden\n"
            "\\ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  "
            "C:\\\\Tools\\\\t.exe\n");
  std::vector<SealRecord> back;
  std::string error;
  ASSERT_TRUE(DecodeSeal(seal, &back, &error)) << error;
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].path, plain.path);
  EXPECT_EQ(back[0].attributes, plain.attributes);
  EXPECT_EQ(back[1].path, link.path);
  EXPECT_EQ(back[1].attributes, link.attributes);
  EXPECT_EQ(back[2].attributes, windows.attributes);
  EXPECT_EQ(back[2].digest, windows.digest);
}

// The reader can't know how many records there should be, so a cut after the head or after the
// first record may be read. What it must not do is give both records from fewer bytes; comparing
// the count with the table is left to the check.
TEST(SealFormatTest, NothingButAWholeSealReadsBack) {
  SealRecord a{"/a", DigestOf("a"), {}};
  SealRecord b{"/b", DigestOf("b"), {}};
  std::string seal = SealHead();
  EncodeSealRecord(a, &seal);
  EncodeSealRecord(b, &seal);
  std::vector<SealRecord> back;
  std::string error;
  // Cut at every length: only the whole seal and the seal cut after a whole record read,
  // and those give fewer records.
  for (size_t n = 0; n < seal.size(); ++n) {
    const bool read = DecodeSeal(seal.substr(0, n), &back, &error);
    if (read) {
      EXPECT_LT(back.size(), 2u) << n;
    }
  }
  ASSERT_TRUE(DecodeSeal(seal, &back, &error));
  EXPECT_EQ(back.size(), 2u);
  const std::string hex = HexDigest(a.digest);
  // Each text departs from a good seal in one way: another number in the head, an unknown type, a
  // 9 in an octal mode, an owner that is no number, an extra field, one blank before the path, or
  // an escape \q that does not exist.
  for (const std::string& bad : {
           std::string("# talven seal 2\n"),
           SealHead() + hex + "  /a\n",                                    // no attributes
           SealHead() + "# type=regular mode=0644 owner=0 group=0\n",       // no digest
           SealHead() + "# type=plain mode=0644 owner=0 group=0\n" + hex + "  /a\n",
           SealHead() + "# type=regular mode=0944 owner=0 group=0\n" + hex + "  /a\n",
           SealHead() + "# type=regular mode=0644 owner=x group=0\n" + hex + "  /a\n",
           SealHead() + "# type=regular mode=0644 owner=0 group=0 extra=1\n" + hex + "  /a\n",
           SealHead() + "# type=regular mode=0644 owner=0 group=0\n" + hex + " /a\n",
           SealHead() + "# type=regular mode=0644 owner=0 group=0\n\\" + hex + "  /a\\q\n",
       }) {
    EXPECT_FALSE(DecodeSeal(bad, &back, &error)) << bad;
  }
}

// The system's digest checker reads the seal as its own list, attributes and all.
TEST(SealFormatTest, TheSystemsDigestCheckerVerifiesTheSeal) {
  const std::string sha256sum = "/usr/bin/sha256sum";
  // A POSIX tool, and a name with a line feed no Windows file may have.
  if (kWindows || !FileExists(sha256sum)) GTEST_SKIP() << "no sha256sum here";
  TempDir dir;
  // Holds both characters that need escaping, so the checker must undo the escapes to find the
  // file at all.
  const std::string odd = dir / "back\\slash\nand line";
  WriteFile(dir / "plain", "plain bytes");
  WriteFile(odd, "odd bytes");
  std::string seal = SealHead();
  // The attributes are left at their defaults and don't describe the real file, which does no harm
  // because sha256sum skips those lines.
  EncodeSealRecord({dir / "plain", DigestOf("plain bytes"), {}}, &seal);
  EncodeSealRecord({odd, DigestOf("odd bytes"), {}}, &seal);
  WriteFile(dir / "s.sha256", seal);
  ProcessResult checked = RunProcess({sha256sum, "-c", "--strict", dir / "s.sha256"});
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  // Only one of the two files changes, and a single mismatch is enough for exit code 1.
  WriteFile(dir / "plain", "changed bytes");
  checked = RunProcess({sha256sum, "-c", "--strict", dir / "s.sha256"});
  EXPECT_EQ(checked.exitCode, 1) << checked.out << checked.err;
}

}  // namespace
}  // namespace talven::testing
