// What goes over the wire between ddhost and ddhost serve, as Wireshark's
// HART-IP dissector reads it: a capture on the loopback interface over TCP
// and UDP, every packet decoded with the message types, ids and command
// numbers sent, none malformed; beside it our own check of every frame's
// check byte. Capturing needs root (or the wireshark group): without it the
// test fails and says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "hart/hartip.h"
#include "tests/cli/background.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Background;
using testing_support::RunDdhost;
using std::chrono::milliseconds;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::stringstream s(text);
  std::string part;
  while (std::getline(s, part, sep)) parts.push_back(part);
  return parts;
}

hart::Bytes FromHex(const std::string& hex) {
  hart::Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(Wireshark, TheHartIpDissectorDecodesEverySessionWeHold) {
  ASSERT_EQ(std::system("command -v tshark >/dev/null && command -v dumpcap >/dev/null"), 0)
      << "tshark is not installed (scripts/install-deps.sh installs it)";
  Background served({DDHOST_PATH, "serve", "--port", "0"});
  const std::string port = served.Port();
  ASSERT_FALSE(port.empty()) << served.first_line();

  const auto dir = std::filesystem::temp_directory_path() / ("ddhost-capture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "session.pcapng").string();
  Background capture({"dumpcap", "-q", "-i", "lo", "-f", "port " + port, "-w", file}, false, true);
  for (int i = 0; i < 100 && !(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0); ++i) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0)
      << "dumpcap cannot capture on the loopback interface: run the tests as root (CI does) or join the "
         "wireshark group";
  std::this_thread::sleep_for(milliseconds(500));

  // Over TCP: ddhost's identify and read, and a session that idles long
  // enough for keep-alives before it closes.
  const std::string tcp = "hartip://127.0.0.1:" + port;
  ASSERT_EQ(RunDdhost({"--device", tcp, "identify"}).exit_code, 0);
  {
    hart::ip::ClientOptions o;
    o.inactivity = milliseconds(300);
    hart::ip::Client client(*hart::ip::ParseUrl(tcp), o);
    const auto cmd0 = hart::EncodeFrame(hart::Request(hart::Address::Polling(0), 0, {}));
    ASSERT_FALSE(client.Exchange(cmd0).empty());
    std::this_thread::sleep_for(milliseconds(400));
    client.Close();
  }
  // Over UDP: a read.
  ASSERT_EQ(RunDdhost({"--device", "hartip+udp://127.0.0.1:" + port, "read", "Param_AI_Unit_0"}).exit_code, 0);
  std::this_thread::sleep_for(milliseconds(500));
  capture.Stop(SIGINT);

  const std::string decode = "tshark -r " + file + " -d tcp.port==" + port + ",hart_ip -d udp.port==" + port +
                             ",hart_ip ";
  EXPECT_EQ(Output(decode + "-Y _ws.malformed 2>/dev/null | wc -l"), "0\n") << "malformed packets in the capture";

  // Every packet that carries bytes is HART-IP, decoded field by field.
  const std::string rows = Output(decode +
                                  "-Y 'tcp.len > 0 || udp' -T fields -E separator=/t -e frame.protocols "
                                  "-e hart_ip.message_type -e hart_ip.message_id -e hart_ip.pt.command "
                                  "-e tcp.payload -e udp.payload 2>/dev/null");
  std::set<std::pair<int, int>> kinds;  // (message type, message id)
  std::set<int> commands;
  int packets = 0, frames = 0;
  for (const auto& row : Split(rows, '\n')) {
    const auto f = Split(row, '\t');
    ASSERT_GE(f.size(), 3u) << row;
    ++packets;
    EXPECT_NE(f[0].find("hart_ip"), std::string::npos) << "not decoded as HART-IP: " << row;
    const auto types = Split(f[1], ',');
    const auto ids = Split(f[2], ',');
    ASSERT_EQ(types.size(), ids.size()) << row;
    for (std::size_t i = 0; i < types.size(); ++i) kinds.insert({std::stoi(types[i]), std::stoi(ids[i])});
    if (f.size() > 3) {
      for (const auto& c : Split(f[3], ',')) {
        if (!c.empty()) commands.insert(std::stoi(c));
      }
    }
    // Our own reading of the same bytes: whole messages, every frame's check byte right.
    const std::string hex = f.size() > 4 && !f[4].empty() ? f[4] : (f.size() > 5 ? f[5] : "");
    hart::Bytes bytes = FromHex(hex);
    std::size_t at = 0;
    while (at + hart::ip::kHeaderSize <= bytes.size()) {
      const auto h = hart::ip::DecodeHeader(hart::ByteSpan(bytes).subspan(at));
      ASSERT_TRUE(h.header) << h.error;
      ASSERT_LE(at + h.header->byte_count, bytes.size());
      if (h.header->id == hart::ip::kTokenPassingPdu && h.header->byte_count > hart::ip::kHeaderSize) {
        const auto pdu = hart::ByteSpan(bytes).subspan(at + hart::ip::kHeaderSize, h.header->byte_count - hart::ip::kHeaderSize);
        const auto frame = hart::DecodeFrame(pdu, {0});
        EXPECT_TRUE(frame.ok()) << frame.message;
        ++frames;
      }
      at += h.header->byte_count;
    }
    EXPECT_EQ(at, bytes.size()) << "a message split across packets: " << row;
  }
  using namespace hart::ip;
  const std::set<std::pair<int, int>> sent = {
      {kRequest, kSessionInitiate}, {kResponse, kSessionInitiate}, {kRequest, kTokenPassingPdu},
      {kResponse, kTokenPassingPdu}, {kRequest, kKeepAlive}, {kResponse, kKeepAlive},
      {kRequest, kSessionClose}, {kResponse, kSessionClose}};
  EXPECT_EQ(kinds, sent);
  EXPECT_EQ(commands, (std::set<int>{0, 13, 170}));
  EXPECT_GE(packets, 20);
  EXPECT_GE(frames, 12);
  std::filesystem::remove_all(dir);
}

}  // namespace
