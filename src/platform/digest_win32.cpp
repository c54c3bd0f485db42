#include <windows.h>
#include <bcrypt.h>

#include "platform/digest.h"

namespace talven {
namespace {

// The system's CNG hash: one algorithm handle and one reusable hash object per digest.
class CngSha256 : public Sha256 {
 public:
  CngSha256() {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM,
                                                      nullptr, BCRYPT_HASH_REUSABLE_FLAG))) {
      algorithm_ = nullptr;
    }
  }
  ~CngSha256() override {
    if (hash_ != nullptr) ::BCryptDestroyHash(hash_);
    if (algorithm_ != nullptr) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  CngSha256(const CngSha256&) = delete;
  CngSha256& operator=(const CngSha256&) = delete;

  bool Reset() override {
    if (algorithm_ == nullptr) return false;
    if (hash_ != nullptr) ::BCryptDestroyHash(hash_);
    hash_ = nullptr;
    return BCRYPT_SUCCESS(
        ::BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG));
  }
  bool Update(const void* bytes, size_t n) override {
    auto* data = static_cast<PUCHAR>(const_cast<void*>(bytes));
    while (n > 0) {
      const ULONG piece = n > 0x40000000 ? 0x40000000 : static_cast<ULONG>(n);
      if (hash_ == nullptr || !BCRYPT_SUCCESS(::BCryptHashData(hash_, data, piece, 0))) {
        return false;
      }
      data += piece;
      n -= piece;
    }
    return true;
  }
  bool Finish(Sha256Digest* digest) override {
    return hash_ != nullptr &&
           BCRYPT_SUCCESS(::BCryptFinishHash(hash_, digest->data(),
                                             static_cast<ULONG>(digest->size()), 0));
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

std::unique_ptr<Sha256> CreateSha256() {
  auto digest = std::make_unique<CngSha256>();
  if (!digest->Reset()) return nullptr;
  return digest;
}

}  // namespace talven
