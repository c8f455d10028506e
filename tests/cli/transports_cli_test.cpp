// ddhost over the lines a technician uses: HART-IP over TCP and UDP, secure
// sessions, a HART modem on a serial line; finding devices with scan and
// picking one by polling address or tag.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/cli/background.h"
#include "tests/support/fixture.h"

namespace {

using testing_support::Background;
using testing_support::RunDdhost;
using Json = nlohmann::json;

std::vector<std::string> Serve(std::vector<std::string> extra) {
  // Builds the argument list for `ddhost serve` with `--port 0`, so no fixed port is chosen here
  // and each test reads the port back from the running server through `Background::Port`. Extra
  // options such as polling addresses or `--device-set` values go after the fixed ones.
  std::vector<std::string> args = {DDHOST_PATH, "serve", "--port", "0"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::filesystem::path TempDir(const std::string& name) {
  // The process id in the folder name keeps two runs of the test binary on one machine from
  // sharing a folder. `create_directories` does not fail when the folder already exists.
  auto dir = std::filesystem::temp_directory_path() / ("ddhost-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Lines of scan's table after its heading, by polling address.
std::vector<std::string> ScanRows(const std::string& out) {
  std::vector<std::string> rows;
  // Starts at the end of the heading line, so the heading is never a row. Each pass takes the text
  // between this newline and the next. For "H\nA\nB\n" the rows are "A" and "B". The loop then
  // stops because the last newline is the final character, so a trailing newline adds no empty
  // row.
  std::size_t start = out.find('\n');
  while (start != std::string::npos && start + 1 < out.size()) {
    const auto end = out.find('\n', start + 1);
    // When no newline follows, `end` is npos and `substr` clamps the length, so a last line
    // without a newline is still taken whole. Setting `start` to npos then ends the loop.
    rows.push_back(out.substr(start + 1, end - start - 1));
    start = end;
  }
  return rows;
}

TEST(TransportsCli, ScanOverTcpFindsTheDevicesAtBothAddressesAndEachCanBePicked) {
  // One server answers at polling addresses 0 and 5 with the same tag, so scan must list exactly
  // two rows in address order. Their device ids differ, 0B2C41 and 0B2C42.
  Background served(Serve({"--polling-address", "0", "--polling-address", "5", "--device-set", "tag=TANK-7"}));
  const std::string url = "hartip://127.0.0.1:" + served.Port();
  auto r = RunDdhost({"--device", url, "--timeout", "0.2", "scan"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto rows = ScanRows(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0], "0        Velmora       Quendal             0B2C41     HART 5    TANK-7");
  EXPECT_EQ(rows[1], "5        Velmora       Quendal             0B2C42     HART 5    TANK-7");
  // Either device by its polling address; the long address follows from its identity.
  r = RunDdhost({"--device", url, "--address", "5", "identify", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["identity"]["device_id_hex"], "0B2C42");
  // Nothing answers at address 3. The short timeout and single retry keep this failure quick, and
  // the message names command 0, the first exchange.
  r = RunDdhost({"--device", url, "--address", "3", "--timeout", "0.1", "--retries", "1", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ddhost: read Param_AI_Unit_0: cannot reach the device: no answer from " + url +
                       " to command 0\n");
}

TEST(TransportsCli, TheBuiltInDeviceIsFoundByScanAndByItsTag) {
  // Without `--device` the built-in device is used. Raising its universal revision to 7 makes scan
  // report the expanded device type.
  auto r = RunDdhost({"scan", "--to", "63", "--json", "--device-set", "universal_revision=7"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto doc = Json::parse(r.out);
  ASSERT_EQ(doc["devices"].size(), 1u);
  EXPECT_EQ(doc["devices"][0]["expanded_device_type"], 0xF3A9);
  EXPECT_EQ(doc["devices"][0]["device_type_name"], "Quendal");
  EXPECT_EQ(doc["devices"][0]["tag"], "PI-101");
  // `--tag` finds the device by its tag instead of by an address. An unknown tag fails with exit 1
  // and names the tag.
  r = RunDdhost({"--tag", "PI-101", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"mbar\"\n");
  r = RunDdhost({"--tag", "NOBODY", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ddhost: read Param_AI_Unit_0: cannot reach the device: no device answers to the tag NOBODY\n");
  // Moving the built-in device to polling address 20 puts it outside the range scan searches by
  // default, so scan finds nothing and exits 1.
  r = RunDdhost({"scan", "--device-set", "polling_address=20"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ddhost: no device answered at polling addresses 0-15\n");
}

TEST(TransportsCli, IdentifyShowsTheIdentityAsTheRevisionLaysItOut) {
  auto r = RunDdhost({"identify"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // At revision 5 the identity is printed line by line, and the device id appears both in decimal
  // and in hex.
  EXPECT_NE(r.out.find("universal_revision = 5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("device_id = 732225 (0x0B2C41)\n"), std::string::npos) << r.out;
  r = RunDdhost({"identify", "--json", "--device-set", "universal_revision=7"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto doc = Json::parse(r.out);
  // At revision 7 the values hold `expanded_device_type` in place of `device_type`, so the older
  // key must be absent.
  EXPECT_EQ(doc["values"]["expanded_device_type"], 0xF3A9);
  EXPECT_FALSE(doc["values"].contains("device_type"));
  EXPECT_EQ(doc["identity"]["universal_revision"], 7);
  // Another maker's HART 7 device is named as what it reports.
  r = RunDdhost({"identify", "--device-set", "universal_revision=7", "--device-set", "manufacturer_id=96",
                 "--device-set", "expanded_device_type=57605"});
  // With another manufacturer id and expanded type, identify prints the numbers in hex under
  // generic names instead of the module's names.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("manufacturer_id = 96 (manufacturer 0x60)\nexpanded_device_type = 0xE105 (device type 0xE105)\n"),
            std::string::npos)
      << r.out;
}

TEST(TransportsCli, DatagramsAndSecureSessions) {
  Background plain(Serve({"--device-set", "Param_AI_Unit_0=psi"}));
  // The `hartip+udp` scheme sends the same read over datagrams. The `--device-set` value given to
  // the server must come back.
  auto r = RunDdhost({"--device", "hartip+udp://127.0.0.1:" + plain.Port(), "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"psi\"\n");

  const auto dir = TempDir("psk");
  const std::string key = (dir / "site.key").string();
  std::ofstream(key) << "ddhost:9a8b7c6d5e4f30211203f4e5d6c7b8a9\n";
  ::chmod(key.c_str(), 0600);
  Background secure(Serve({"--psk-file", key}));
  const std::string url = "hartip://127.0.0.1:" + secure.Port();
  r = RunDdhost({"--device", url, "--psk-file", key, "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"mbar\"\n");
  // A client without the key is cut off by the secure server, and the message suggests the cause.
  r = RunDdhost({"--device", url, "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ddhost: read Param_AI_Unit_0: cannot reach the device: " + url +
                       " closed the connection at the session request (does it take secure sessions only?)\n");
  ::chmod(key.c_str(), 0644);
  r = RunDdhost({"--device", url, "--psk-file", key, "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ddhost: the key file " + key +
                       " may be read by others; make it readable by its owner only (chmod 600)\n");
  // None of the key's text may appear in the output.
  EXPECT_EQ(r.out.find("9a8b7c"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(TransportsCli, ScanAndReadThroughAHartModemOnASerialLine) {
  const auto dir = TempDir("serial");
  const std::string host_side = (dir / "host").string();
  const std::string device_side = (dir / "device").string();
  // Makes a pair of linked pseudo-terminals: the server listens on one end and ddhost talks on the
  // other, like a modem line.
  Background pair({"socat", "pty,raw,echo=0,link=" + host_side, "pty,raw,echo=0,link=" + device_side}, false, true);
  // Waits at most 100 × 50 ms, 5 s, for both links to appear before the server is started on one
  // of them.
  for (int i = 0; i < 100 && !(std::filesystem::exists(host_side) && std::filesystem::exists(device_side)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(device_side)) << "socat made no pseudo-terminal pair";
  Background served(Serve({"--serial", device_side, "--polling-address", "1", "--polling-address", "3"}));
  EXPECT_EQ(served.first_line(), "serving the simulated Quendal on serial:" + device_side);
  const std::string url = "serial:" + host_side;
  auto r = RunDdhost({"--device", url, "scan", "--to", "4", "--timeout", "0.3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto rows = ScanRows(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  // Only the first 9 characters, the polling-address column, are compared, since the two devices
  // differ only by address.
  EXPECT_EQ(rows[0].substr(0, 9), "1        ");
  EXPECT_EQ(rows[1].substr(0, 9), "3        ");
  // A write through address 3 must leave the device at address 1 with its own unit.
  r = RunDdhost({"--device", url, "--address", "3", "write", "Param_AI_Unit_0", "kPa"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = RunDdhost({"--device", url, "--address", "3", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"kPa\"\n") << r.err;
  r = RunDdhost({"--device", url, "--address", "1", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.out, "Param_AI_Unit_0 = \"mbar\"\n") << "the other device on the line keeps its own" << r.err;
  // Stops the server so the line stays open with nobody answering. The read then fails after one
  // short retry.
  served.Stop();
  // Nobody answers on the line any more.
  r = RunDdhost({"--device", url, "--timeout", "0.2", "--retries", "1", "read", "Param_AI_Unit_0"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ddhost: read Param_AI_Unit_0: cannot reach the device: no answer from " + url +
                       " to command 0\n");
  pair.Stop();
  std::filesystem::remove_all(dir);
}

TEST(TransportsCli, LineOptionsOutsideTheirRangeAreBadUsage) {
  // Each case is bad usage, exit code 2: an address above 63, negative retries, a zero timeout, a
  // `modem:` device URL, and a scan up to 64.
  const std::vector<std::vector<std::string>> cases = {
      {"--address", "64", "identify"},
      {"--retries", "-1", "identify"},
      {"--timeout", "0", "identify"},
      {"--device", "modem:/dev/ttyS0", "identify"},
      {"scan", "--to", "64"},
  };
  for (const auto& args : cases) {
    const auto r = RunDdhost(args);
    EXPECT_EQ(r.exit_code, 2) << args[0] << " " << args[1] << ": " << r.err;
  }
}

}  // namespace
