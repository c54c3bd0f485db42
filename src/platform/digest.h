// The SHA-256 of bytes fed in pieces, computed by the system's own well-kept library:
// OpenSSL's libcrypto on POSIX systems (digest_posix.cpp), the system's CNG on Windows
// (digest_win32.cpp). No digest is computed by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace talven {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  virtual ~Sha256() = default;
  // Starts a new digest, dropping whatever was fed before; false when the library fails.
  virtual bool Reset() = 0;
  // Adds n bytes; false when the library fails.
  virtual bool Update(const void* bytes, size_t n) = 0;
  // The digest of what was fed since Reset; false when the library fails. Reset before the
  // next digest.
  virtual bool Finish(Sha256Digest* digest) = 0;
};

// A fresh digest, reset; empty where the library cannot give one. Each one is used from one
// thread at a time; several may be used from several threads at once.
std::unique_ptr<Sha256> CreateSha256();

// The digest as 64 lowercase hexadecimal digits.
std::string HexDigest(const Sha256Digest& digest);
// Reads 64 hexadecimal digits (lowercase) back; false for anything else.
bool ParseHexDigest(const std::string& text, Sha256Digest* digest);

}  // namespace talven
