#include "hart/hartip.h"

#include "hart/data.h"

namespace hart::ip {

Bytes EncodeMessage(Header header, ByteSpan body) {
  Bytes out;
  out.reserve(kHeaderSize + body.size());
  // The caller's byte_count is ignored: a 3-byte body gives 8 + 3 = 11.
  header.byte_count = static_cast<std::uint16_t>(kHeaderSize + body.size());
  out.push_back(header.version);
  out.push_back(header.type);
  out.push_back(header.id);
  out.push_back(header.status);
  PutUnsigned(header.sequence, 2, out);
  PutUnsigned(header.byte_count, 2, out);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

HeaderResult DecodeHeader(ByteSpan bytes) {
  HeaderResult r;
  if (bytes.size() < kHeaderSize) {
    r.error = "HART-IP header needs 8 bytes, got " + std::to_string(bytes.size());
    return r;
  }
  Header h;
  h.version = bytes[0];
  h.type = bytes[1];
  h.id = bytes[2];
  h.status = bytes[3];
  h.sequence = static_cast<std::uint16_t>(GetUnsigned(bytes.subspan(4, 2)));
  h.byte_count = static_cast<std::uint16_t>(GetUnsigned(bytes.subspan(6, 2)));
  // Only version 0 is refused here; versions 1, 2 and any higher one pass.
  if (h.version < 1) {
    r.error = "HART-IP version " + std::to_string(h.version) + " is unknown";
  } else if (h.byte_count < kHeaderSize) {
    r.error = "HART-IP byte count " + std::to_string(h.byte_count) + " is shorter than the header";
  } else {
    r.header = h;
  }
  return r;
}

std::string MessageName(std::uint8_t type, std::uint8_t id) {
  std::string t;
  switch (type) {
    case kRequest: t = "request"; break;
    case kResponse: t = "response"; break;
    case kPublish: t = "publish"; break;
    case kError: t = "error"; break;
    case kNak: t = "NAK"; break;
    default: t = "message type " + std::to_string(type); break;
  }
  std::string i;
  switch (id) {
    case kSessionInitiate: i = "Session Initiate"; break;
    case kSessionClose: i = "Session Close"; break;
    case kKeepAlive: i = "Keep Alive"; break;
    case kTokenPassingPdu: i = "Token-Passing PDU"; break;
    default: i = "message id " + std::to_string(id); break;
  }
  // Id first, then type, as in "Keep Alive response".
  return i + " " + t;
}

std::optional<Endpoint> ParseUrl(const std::string& url) {
  static const std::string kTcp = "hartip://";
  static const std::string kUdp = "hartip+udp://";
  Endpoint e;
  std::string rest;
  if (url.rfind(kTcp, 0) == 0) {
    rest = url.substr(kTcp.size());
  } else if (url.rfind(kUdp, 0) == 0) {
    rest = url.substr(kUdp.size());
    e.udp = true;
  } else {
    return std::nullopt;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  const auto colon = rest.rfind(':');
  const bool bracketed = !rest.empty() && rest.front() == '[';
  // The last colon marks a port only outside brackets: "[::1]" has none, while "[::1]:5094" has
  // ']' at 4 before the colon at 5.
  if (colon != std::string::npos && (!bracketed || rest.find(']') < colon)) {
    const std::string port = rest.substr(colon + 1);
    // Five digits at most, so std::stol cannot throw or overflow here.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    const long p = std::stol(port);
    if (p < 1 || p > 65535) return std::nullopt;
    e.port = static_cast<std::uint16_t>(p);
    rest.resize(colon);
  }
  if (rest.size() > 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
  if (rest.empty()) return std::nullopt;
  e.host = rest;
  return e;
}

std::string Url(const Endpoint& endpoint) {
  // A host holding a colon is taken as IPv6 and bracketed, so ParseUrl splits the port off
  // correctly again.
  const bool v6 = endpoint.host.find(':') != std::string::npos;
  return std::string(endpoint.udp ? "hartip+udp://" : "hartip://") + (v6 ? "[" : "") + endpoint.host +
         (v6 ? "]" : "") + ":" + std::to_string(endpoint.port);
}

}  // namespace hart::ip
