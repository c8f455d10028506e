/*
 * Scans a range of polling addresses for devices. Scan sends command 0 to each address, decodes an
 * identity from a good reply, and then asks that device for its tag with command 13 by its unique
 * address. Ask turns each exchange into a checked frame or a reason, and a reason reaches the
 * notes only when there was one, so a silent address adds nothing.
 */
#include "host/scan.h"

#include <algorithm>

#include "hart/data.h"

namespace host {
namespace {

// One checked reply to this request; nullopt with the reason in `why`.
std::optional<hart::Frame> Ask(hart::Transport& line, const hart::Frame& request,
                               std::chrono::milliseconds wait, std::string& why) {
  const hart::Bytes answer = line.Poll(hart::EncodeFrame(request), wait);
  // An empty answer means no reply within the wait; why stays empty, so the address is skipped
  // without a note.
  if (answer.empty()) return std::nullopt;
  auto decoded = hart::DecodeFrame(answer, {line.MinReplyPreambles()});
  if (!decoded.ok()) {
    why = decoded.message;
    return std::nullopt;
  }
  const hart::Frame& f = *decoded.frame;
  // A reply counts only if it comes from a device, echoes the request's command and carries the
  // same device address.
  if (f.type != hart::FrameType::SlaveToMaster || f.command != request.command ||
      !f.address.SameDevice(request.address)) {
    why = "an answer that does not fit the request";
    return std::nullopt;
  }
  if (f.response_code() & hart::kCommError) {
    why = "a communication error: " + hart::CommErrorText(f.response_code());
    return std::nullopt;
  }
  return f;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

ScanResult Scan(hart::Transport& line, const ScanOptions& options) {
  ScanResult result;
  for (int address = options.from; address <= options.to; ++address) {
    const std::string where = "polling address " + std::to_string(address);
    std::string why;
    auto reply = Ask(line, hart::Request(hart::Address::Polling(static_cast<std::uint8_t>(address)), 0, {}),
                     options.wait, why);
    if (!reply) {
      if (!why.empty()) result.notes.push_back(where + " answered with " + why);
      continue;
    }
    if (reply->response_code() != 0) {
      result.notes.push_back(where + " answered command 0 with response code " +
                             std::to_string(reply->response_code()));
      continue;
    }
    auto identity = DecodeIdentity(reply->payload());
    if (!identity.identity) {
      result.notes.push_back(where + ": " + identity.error);
      continue;
    }
    FoundDevice found{address, *identity.identity, std::nullopt};
    // The preamble count the device asks for is held to 5..20 before it is narrowed to a byte: 3
    // becomes 5 and 30 becomes 20.
    const std::uint8_t preambles = static_cast<std::uint8_t>(std::clamp(found.identity.request_preambles, 5, 20));
    why.clear();
    auto tag = Ask(line, hart::Request(found.identity.UniqueAddress(), 13, {}, preambles), options.wait, why);
    // A failed tag request is only noted; the device is still listed, with no tag.
    if (tag && tag->response_code() == 0 && tag->payload().size() >= 6) {
      found.tag = Trimmed(hart::GetPackedAscii(tag->payload().first(6)));
    } else if (!why.empty()) {
      result.notes.push_back(where + ": command 13 got " + why);
    }
    result.devices.push_back(std::move(found));
  }
  return result;
}

}  // namespace host
