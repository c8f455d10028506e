// Linearisation tables as the host takes them from a technician: any number
// of points with any values (NaN, infinities, huge, unordered), written into
// the simulated Quendal by the module's table write and read back by its
// table read. A write the module reports complete must read back as written
// (as the device's 32-bit floats hold it); any other end leaves no crash.
#include <cmath>
#include <memory>

#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "fuzz/fuzz_input.h"
#include "host/command_link.h"
#include "host/host.h"
#include "host/method_runtime.h"
#include "host/module_loader.h"

namespace {

constexpr std::int64_t kWriteComplete = 10;  // StatusCallback: EXIT_WRITE_TABLE
constexpr std::int64_t kReadComplete = 8;    // StatusCallback: EXIT_READ_TABLE

host::LoadedModule& Module() {
  static std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  return *module;
}

std::string PointName(char axis, int n, int table) {
  return std::string("Param_Calc_Lin") + axis + "_" + std::to_string(n) + "_" + std::to_string(table);
}

struct Line {
  host::Host host{Module()};
  std::unique_ptr<host::MethodRuntime> runtime;
  explicit Line(const std::shared_ptr<device::SimulatedQuendal>& quendal) {
    host.Initialize();
    host.SetCommandLink(
        std::make_shared<host::HartCommandLink>(host, std::make_shared<device::SimTransport>(quendal)));
    runtime = std::make_unique<host::MethodRuntime>(host);
  }
};

bool SameFloat(double written, double read) {
  const float w = static_cast<float>(written);
  if (std::isnan(w)) return std::isnan(read);
  return static_cast<double>(w) == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  auto quendal = std::make_shared<device::SimulatedQuendal>();
  const int table = in.Byte() % 2;
  const std::string suffix = table == 0 ? "_00" : "_01";
  const int count = static_cast<int>(in.Below(34));  // 0 to 33 points: one past the table
  std::vector<std::pair<double, double>> points;
  for (int n = 0; n < count; ++n) points.emplace_back(in.Double(), in.Double());
  if (in.Bool()) {
    device::Fault f;
    f.kind = static_cast<device::FaultKind>(in.Below(3));
    f.response_code = in.Byte();
    quendal->InjectFault(1 + static_cast<int>(in.Below(80)), f);
  }

  Line writer(quendal);
  try {
    for (int n = 1; n <= 32; ++n) {
      const auto p = n <= count ? points[static_cast<std::size_t>(n - 1)] : std::pair<double, double>{0, 0};
      writer.host.SetValue(PointName('X', n, table), hostmodel::Variant(p.first));
      writer.host.SetValue(PointName('Y', n, table), hostmodel::Variant(p.second));
    }
    writer.host.SetValue("__DDC__abort_process", hostmodel::Variant(std::int64_t{0}));
    writer.runtime->Execute("WriteTableToDevice" + suffix);
  } catch (const std::exception&) {
    return 0;  // the host refused a value: the job ends there
  }
  if (writer.host.GetValue("StatusCallback" + suffix).AsInt() != kWriteComplete) return 0;

  quendal->ClearFaults();
  Line reader(quendal);
  reader.runtime->Execute("ReadTableFromDevice" + suffix);
  fuzz::Check(reader.host.GetValue("StatusCallback" + suffix).AsInt() == kReadComplete);
  const std::int64_t used = reader.host.GetValue(table == 0 ? "Param_Calc_LinCount_0" : "Param_Calc_LinCount_1").AsInt();
  for (int n = 1; n <= std::min<std::int64_t>(used, 32); ++n) {
    const auto p = n <= count ? points[static_cast<std::size_t>(n - 1)] : std::pair<double, double>{0, 0};
    fuzz::Check(SameFloat(p.first, reader.host.GetValue(PointName('X', n, table)).AsDouble()));
    fuzz::Check(SameFloat(p.second, reader.host.GetValue(PointName('Y', n, table)).AsDouble()));
  }
  return 0;
}
