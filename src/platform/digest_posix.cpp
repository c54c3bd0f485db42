#include <openssl/evp.h>

#include "platform/digest.h"

namespace talven {
namespace {

// libcrypto's EVP digest, which takes the processor's SHA instructions where it has them.
class EvpSha256 : public Sha256 {
 public:
  EvpSha256() : context_(EVP_MD_CTX_new()) {}
  ~EvpSha256() override { EVP_MD_CTX_free(context_); }
  EvpSha256(const EvpSha256&) = delete;
  EvpSha256& operator=(const EvpSha256&) = delete;

  bool valid() const { return context_ != nullptr; }
  bool Reset() override { return EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1; }
  bool Update(const void* bytes, size_t n) override {
    return n == 0 || EVP_DigestUpdate(context_, bytes, n) == 1;
  }
  bool Finish(Sha256Digest* digest) override {
    unsigned int length = 0;
    return EVP_DigestFinal_ex(context_, digest->data(), &length) == 1 && length == digest->size();
  }

 private:
  EVP_MD_CTX* context_;
};

}  // namespace

std::unique_ptr<Sha256> CreateSha256() {
  auto digest = std::make_unique<EvpSha256>();
  if (!digest->valid() || !digest->Reset()) return nullptr;
  return digest;
}

}  // namespace talven
