// MD5 through libcrypto's one-shot EVP_Digest.
#include "platform/crypto.h"

#include <openssl/evp.h>

#include <cstring>

namespace os {

// Hashes into a scratch buffer sized for libcrypto's largest digest, and copies sixteen bytes out
// only on success.
bool Md5(const void* data, size_t length, uint8_t digest[16]) {
  unsigned int size = 0;
  unsigned char out[EVP_MAX_MD_SIZE];
  if (EVP_Digest(data, length, out, &size, EVP_md5(), nullptr) != 1 || size != 16) {
    // A caller that ignores the result still reads defined bytes.
    std::memset(digest, 0, 16);
    return false;
  }
  std::memcpy(digest, out, 16);
  return true;
}

}  // namespace os
