/*
 * Loads a pre-shared TLS key from a file and builds asio SSL contexts that hand it to OpenSSL
 * during the handshake. ReadKeyFile opens the file without blocking and accepts it only if it is a
 * regular file, owned by this user, closed to group and others, and no larger than the cap.
 * LoadKeyFile then parses the first line that is not a comment as IDENTITY:HEXKEY. Context stores
 * a pointer to the key in its own ex-data slot on the SSL_CTX, where the client and server
 * callbacks find it, so the PreSharedKey must outlive every context made from it.
 */
#include "hart/psk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "hart/transport.h"

namespace hart::tls {
namespace {

constexpr std::size_t kMinKeyBytes = 16;
// A key file is one line and perhaps a few comments.
constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;
// TLS 1.2 suites with a pre-shared key; TLS 1.3 uses its own with the same key.
constexpr const char* kPskCiphers = "PSK-AES128-GCM-SHA256:PSK-AES256-GCM-SHA384:PSK-AES128-CBC-SHA256";

// The key hangs on the context in a slot of its own (asio keeps its verify
// callback in the application-data slot and deletes what it finds there).
int KeySlot() {
  // A function-local static, so the index is allocated once, on first use, and every call returns
  // the same slot; no free callback is given, so OpenSSL never deletes the key.
  static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return slot;
}

const PreSharedKey* KeyOf(SSL* ssl) {
  return static_cast<const PreSharedKey*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), KeySlot()));
}

unsigned int ClientCallback(SSL* ssl, const char*, char* identity, unsigned int max_identity,
                            unsigned char* psk, unsigned int max_psk) {
  const PreSharedKey* k = KeyOf(ssl);
  // The identity is copied with its terminating NUL, hence the +1. A missing key or a buffer too
  // small returns 0, meaning no key is offered.
  if (!k || k->identity.size() + 1 > max_identity || k->key.size() > max_psk) return 0;
  std::memcpy(identity, k->identity.c_str(), k->identity.size() + 1);
  std::memcpy(psk, k->key.data(), k->key.size());
  return static_cast<unsigned int>(k->key.size());
}

unsigned int ServerCallback(SSL* ssl, const char* identity, unsigned char* psk, unsigned int max_psk) {
  const PreSharedKey* k = KeyOf(ssl);
  // Only the file's own identity gets the key; any other identity, or none, returns 0 and no key
  // is supplied.
  if (!k || identity == nullptr || k->identity != identity || k->key.size() > max_psk) return 0;
  std::memcpy(psk, k->key.data(), k->key.size());
  return static_cast<unsigned int>(k->key.size());
}

std::unique_ptr<asio::ssl::context> Context(asio::ssl::context::method method, const PreSharedKey& key) {
  auto ctx = std::make_unique<asio::ssl::context>(method);
  SSL_CTX* native = ctx->native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_cipher_list(native, kPskCiphers);
  // Only the address is kept, not a copy of the key.
  SSL_CTX_set_ex_data(native, KeySlot(), const_cast<PreSharedKey*>(&key));
  return ctx;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file's text, read from the file that was checked: opened without
// waiting (a pipe or a device would hold the job for ever) and taken only
// when it is a regular file of a key file's size.
void CheckOwnerOnly(const std::string& path, const struct stat& st) {
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw TransportError("the key file " + path +
                         " may be read by others; make it readable by its owner only (chmod 600)");
  }
  if (st.st_uid != ::geteuid()) {
    throw TransportError("the key file " + path + " belongs to another user");
  }
}

std::string ReadKeyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Saved before stat, which may overwrite errno.
    const int error = errno;
    // Another user's key file says so rather than "permission denied".
    struct stat st {};
    // stat is consulted only to give a clearer message: CheckOwnerOnly throws for a regular file
    // with wrong owner or permissions, and otherwise the saved open error is reported.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) CheckOwnerOnly(path, st);
    throw TransportError("cannot read the key file " + path + ": " + std::strerror(error));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // fstat on the descriptor already open, so the file checked is the one read.
  if (::fstat(fd, &st) != 0) {
    throw TransportError("cannot read the key file " + path + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw TransportError("the key file " + path + " is not a regular file; name the file that holds the key");
  }
  CheckOwnerOnly(path, st);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TransportError("cannot read the key file " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // Checked after each chunk, so at most one buffer (4096 bytes) is read past the cap before
    // giving up.
    if (text.size() > kMaxKeyFileBytes) {
      throw TransportError("the key file " + path + " is larger than " + std::to_string(kMaxKeyFileBytes / 1024) +
                           " KiB; it should hold one IDENTITY:HEXKEY line");
    }
  }
  return text;
}

}  // namespace

std::shared_ptr<const PreSharedKey> LoadKeyFile(const std::string& path) {
  std::istringstream in(ReadKeyFile(path));
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // rfind, so the identity may itself hold colons: "a:b:0011…" gives identity "a:b".
    const auto colon = line.rfind(':');
    auto key = std::make_shared<PreSharedKey>();
    // A first data line with no colon, an empty identity or an odd count of hex digits ends the
    // loop with the "no line" error; later lines are not tried.
    if (colon == std::string::npos || colon == 0) break;
    key->identity = line.substr(0, colon);
    const std::string hex = line.substr(colon + 1);
    if (hex.size() % 2 != 0) break;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]);
      const int lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) throw TransportError("the key in " + path + " is not written in hex digits");
      // Each digit pair makes one byte: "1F" gives 1*16+15 = 31.
      key->key.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    // 16 bytes means at least 32 hex digits.
    if (key->key.size() < kMinKeyBytes) {
      throw TransportError("the key in " + path + " is shorter than " + std::to_string(kMinKeyBytes) + " bytes");
    }
    return key;
  }
  throw TransportError("the key file " + path + " holds no IDENTITY:HEXKEY line");
}

std::unique_ptr<asio::ssl::context> ClientContext(const PreSharedKey& key) {
  auto ctx = Context(asio::ssl::context::tls_client, key);
  SSL_CTX_set_psk_client_callback(ctx->native_handle(), ClientCallback);
  return ctx;
}

std::unique_ptr<asio::ssl::context> ServerContext(const PreSharedKey& key) {
  auto ctx = Context(asio::ssl::context::tls_server, key);
  SSL_CTX_set_psk_server_callback(ctx->native_handle(), ServerCallback);
  return ctx;
}

}  // namespace hart::tls
