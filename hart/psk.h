#pragma once
// HART-IP version 2 runs inside TLS with a pre-shared key. The key comes
// from a file only its owner may read, holding one line
//
//   IDENTITY:HEXKEY        (the key: at least 16 bytes, as hex digits)
//
// Lines starting with '#' are comments. Neither the key nor its file's
// contents ever appear in a message.
#include <memory>
#include <string>

#include <asio/ssl/context.hpp>

#include "hart/frame.h"

namespace hart::tls {

struct PreSharedKey {
  std::string identity;
  Bytes key;
};

// Throws TransportError naming the file and what is wrong with it (open to
// others, unreadable, no IDENTITY:HEXKEY line, key too short).
std::shared_ptr<const PreSharedKey> LoadKeyFile(const std::string& path);

// A TLS context that offers (client) or takes (server) only this key. The
// key must outlive the context.
std::unique_ptr<asio::ssl::context> ClientContext(const PreSharedKey& key);
std::unique_ptr<asio::ssl::context> ServerContext(const PreSharedKey& key);

}  // namespace hart::tls
