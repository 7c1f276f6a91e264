// Message digests through OpenSSL's libcrypto.
//
// The remote lobby server's logon proves the player's password with an MD5 digest of the
// server's challenge and the names (see the internet library); nothing else here hashes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// The MD5 digest (RFC 1321) of `length` bytes. False when the library refused (the digest is
// then all zero).
bool Md5(const void* data, size_t length, uint8_t digest[16]);

}  // namespace os
