#include <dlfcn.h>
#include <openssl/evp.h>

#include <mutex>

#include "platform/digest.h"

#ifndef TALVEN_LIBCRYPTO_NAME
#error "TALVEN_LIBCRYPTO_NAME names the libcrypto to load (set by CMake)"
#endif

namespace talven {
namespace {

// libcrypto's EVP digest, loaded the first time a digest is asked for: most runs take none,
// and loading the library (its relocations made at once) cost about as much as the rest of
// a one-file run's start (bench/RESULTS.md).
struct Crypto {
  decltype(&EVP_MD_CTX_new) newContext = nullptr;
  decltype(&EVP_MD_CTX_free) freeContext = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
};

template <typename F>
bool Find(void* library, const char* name, F* function) {
  *function = reinterpret_cast<F>(::dlsym(library, name));
  return *function != nullptr;
}

// The library's functions, loaded once whichever thread asks first; null where the library
// or one of them cannot be had. The library stays loaded for the life of the process.
const Crypto* LoadCrypto() {
  static const Crypto* loaded = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = ::dlopen(TALVEN_LIBCRYPTO_NAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    static Crypto crypto;
    if (Find(library, "EVP_MD_CTX_new", &crypto.newContext) &&
        Find(library, "EVP_MD_CTX_free", &crypto.freeContext) &&
        Find(library, "EVP_sha256", &crypto.sha256) &&
        Find(library, "EVP_DigestInit_ex", &crypto.init) &&
        Find(library, "EVP_DigestUpdate", &crypto.update) &&
        Find(library, "EVP_DigestFinal_ex", &crypto.final)) {
      loaded = &crypto;
    }
  });
  return loaded;
}

// libcrypto's EVP digest, which takes the processor's SHA instructions where it has them.
class EvpSha256 : public Sha256 {
 public:
  explicit EvpSha256(const Crypto& crypto) : crypto_(crypto), context_(crypto.newContext()) {}
  ~EvpSha256() override { crypto_.freeContext(context_); }
  EvpSha256(const EvpSha256&) = delete;
  EvpSha256& operator=(const EvpSha256&) = delete;

  bool valid() const { return context_ != nullptr; }
  bool Reset() override { return crypto_.init(context_, crypto_.sha256(), nullptr) == 1; }
  bool Update(const void* bytes, size_t n) override {
    return n == 0 || crypto_.update(context_, bytes, n) == 1;
  }
  bool Finish(Sha256Digest* digest) override {
    unsigned int length = 0;
    return crypto_.final(context_, digest->data(), &length) == 1 && length == digest->size();
  }

 private:
  const Crypto& crypto_;
  EVP_MD_CTX* context_;
};

}  // namespace

std::unique_ptr<Sha256> CreateSha256() {
  const Crypto* crypto = LoadCrypto();
  if (crypto == nullptr) return nullptr;
  auto digest = std::make_unique<EvpSha256>(*crypto);
  if (!digest->valid() || !digest->Reset()) return nullptr;
  return digest;
}

}  // namespace talven
