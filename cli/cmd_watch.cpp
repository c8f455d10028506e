// ddhost watch: live values of the device, at an interval, on a terminal
// screen redrawn in place or one line per sample in a pipe; to a CSV file
// and an MQTT broker beside.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/cli.h"
#include "cli/watch_view.h"
#include "cli/sim_clock.h"
#include "host/identity_check.h"
#include "host/localized_text.h"
#include "host/secrets.h"
#include "host/shown_value.h"
#include "host/transfer.h"
#include "host/method_runtime.h"
#include "host/mqtt_publisher.h"
#include "host/watch.h"

namespace cli {
namespace {

using host::Show;
using host::ShownValue;

// Standard menu numbers under which the module names the live-value menus.
constexpr int kObserveMenu = 4;
// The trend menu's variables are handed to the terminal screen; the observe menu's are the default
// watch list.
constexpr int kTrendMenu = 5;
// How long the end of a watch waits for the broker to confirm what is queued.
constexpr double kMqttFlushSeconds = 5;

// Set only by the signal handler and polled through the stop callback given to RunWatch.
volatile std::sig_atomic_t interrupted = 0;

// The first Ctrl-C only sets the flag, so the watch ends its loop and then flushes CSV and MQTT
// and restores the terminal.
extern "C" void OnInterrupt(int) {
  interrupted = 1;
  // A second Ctrl-C ends the program at once.
  std::signal(SIGINT, SIG_DFL);
}

// A count of 0 and an empty duration both mean no limit; only values given are copied into the
// plan.
struct WatchOptions {
  std::vector<std::string> names;
  double interval = 1.0;
  std::size_t count = 0;
  std::string duration;
  std::string csv;
  std::string mqtt;
  std::size_t mqtt_queue = 10000;
  std::string lang = "en";
  std::vector<std::string> sets;
  std::vector<std::string> device_sets;
};

std::string MenuOf(Session& session, int id, const char* fallback) {
  // The module's own name for the standard menu with this number, or the fallback name when the
  // module gives none.
  std::string menu = session.module->kernel_information().StdMenuEntry(id);
  return menu.empty() ? fallback : menu;
}

// The label resolved in the given language, or the variable name when no label is there or it
// resolves to empty text.
std::string Label(host::Host& h, const std::string& name, const std::string& lang) {
  auto attrs = h.ComputeVariable(name);
  const std::string label = attrs && attrs->label ? host::ResolveText(*attrs->label, lang) : "";
  return label.empty() ? name : label;
}

// The variable's value as the user reads it, just after it was sampled.
ShownSample ShowSampled(host::Host& h, const host::WatchedValue& v, const std::string& label) {
  ShownSample s;
  s.name = v.name;
  s.label = label;
  // A failed read shows a dash, has a null raw value and keeps the error, but its unit is still
  // filled so the row keeps its unit.
  if (!v.ok) {
    s.text = "\u2014";
    s.raw = nullptr;
    s.error = v.error;
    const ShownValue shown = Show(h, v.name);
    s.unit = shown.unit.value_or("");
    return s;
  }
  const ShownValue shown = Show(h, v.name);
  // A string value is shown as it is, anything else as its formatted text, with any description
  // appended in parentheses.
  s.text = shown.value.is_string() ? shown.value.get<std::string>() : shown.text;
  if (shown.description) s.text += " (" + *shown.description + ")";
  s.unit = shown.unit.value_or("");
  // The shortest form that reads back as the same value; a secret stays
  // hidden in the CSV file and on the broker too.
  s.raw = host::IsSecretVariable(v.name) ? shown.value : host::Json::parse(host::TraceValue(v.value));
  // Only a numeric raw value gets a number; text, enumeration strings and nulls leave it unset.
  if (s.raw.is_number()) s.number = s.raw.get<double>();
  return s;
}

// Ten identity values, plus NAME_text for each one that has a description, tagged with "host":
// "ddhost"; they go to the publisher with SetDevice.
host::Json IdentityOf(host::Host& h) {
  host::Json id = host::Json::object();
  for (const char* name : {"manufacturer_id", "device_type", "device_id", "tag", "descriptor", "date",
                           "universal_revision", "transmitter_revision", "software_revision", "hardware_revision"}) {
    const ShownValue shown = Show(h, name);
    id[name] = shown.value;
    if (shown.description) id[std::string(name) + "_text"] = *shown.description;
  }
  id["host"] = "ddhost";
  return id;
}

// A bad URL or a zero queue is a usage error, while a broker that cannot be set up is a job error.
std::unique_ptr<host::MqttPublisher> StartPublishing(const WatchOptions& o, host::Host& h) {
  std::string why;
  auto url = host::ParseMqttUrl(o.mqtt, &why);
  if (!url) throw UsageError("--mqtt: " + why);
  if (o.mqtt_queue == 0) throw UsageError("--mqtt-queue must hold at least one message");
  host::MqttOptions mo;
  mo.queue_limit = o.mqtt_queue;
  std::unique_ptr<host::MqttPublisher> pub;
  try {
    pub = std::make_unique<host::MqttPublisher>(*url, mo);
  } catch (const std::exception& e) {
    throw JobError(std::string("cannot publish to ") + o.mqtt + ": " + e.what());
  }
  pub->SetDevice(h.GetValue("manufacturer_id").AsInt(), h.GetValue("device_type").AsInt(),
                 h.GetValue("device_id").AsInt(), IdentityOf(h));
  return pub;
}

// Values whose read failed are not published; each published value carries the sample's status,
// status byte and time.
void Publish(host::MqttPublisher& pub, const SampleView& view, std::int64_t status_byte) {
  for (const auto& v : view.values) {
    if (!v.error.empty()) continue;
    pub.Publish(v.name, host::Json{{"value", v.raw}, {"text", v.text}, {"unit", v.unit}, {"label", v.label},
                                   {"status", view.status}, {"status_byte", status_byte}, {"time", view.time}});
  }
}

// The variables to watch: those named, else the observe menu's.
std::vector<std::string> Watched(Session& session, const WatchOptions& o) {
  host::Host& h = *session.host;
  // With no names given, the observe menu's variables are watched, and an empty menu fails the
  // command.
  if (o.names.empty()) {
    auto names = host::MenuVariables(h, MenuOf(session, kObserveMenu, "observe_menu"));
    if (names.empty()) throw JobError("the module's observe menu lists no variable to watch");
    return names;
  }
  std::vector<std::string> names;
  for (const auto& n : o.names) names.push_back(VariableNamed(h, n));
  return names;
}

int Watch(GlobalOptions& options, const WatchOptions& o) {
  // Written as a negated range so that NaN is refused as well.
  if (!(o.interval >= 0.01 && o.interval <= 86400)) throw UsageError("--interval takes 0.01 to 86400 seconds");
  host::WatchPlan plan;
  plan.interval = o.interval;
  if (o.count > 0) plan.count = o.count;
  if (!o.duration.empty()) {
    // ParseDuration gives no value for text it cannot read, e.g. "1.5m" is read but "soon" is
    // refused.
    plan.duration = host::ParseDuration(o.duration);
    if (!plan.duration) throw UsageError("--for takes a duration: 90, 90s, 1.5m, 2h; got '" + o.duration + "'");
  }
  RefuseStateFileAsOutput(options, o.csv, "--csv");
  auto session = OpenSession(options);
  host::Host& h = *session.host;
  ApplySets(h, o.sets);
  ApplyDeviceSets(session, o.device_sets);
  host::Sampler sampler(h, Watched(session, o));
  // Only the first unreadable name is reported.
  if (auto bad = sampler.Unreadable(); !bad.empty()) {
    throw UsageError(bad.front() + " is no device parameter; watch reads parameters of the device");
  }
  if (auto why = sampler.Connect()) throw JobError("cannot reach the device: " + *why + "; check --device");
  // Another device's values would show under this module's labels.
  if (auto why = host::CheckConnectedDevice(h)) throw JobError("watch: " + *why);
  // Units, decimal places and the sources that select them, as the device
  // has them configured, read once.
  const auto indexes = host::ParameterIndexes(h);
  // Every parameter behind a watched variable that the device indexes is read once; a negative
  // response code means no answer and stops the command, while other refusals are let through.
  for (const auto& name : sampler.variables()) {
    for (const auto& p : host::VariablesBehind(h, name, false)) {
      if (!indexes.count(p)) continue;
      if (const auto out = sampler.Read(p); !out.ok && out.response_code < 0) {
        throw JobError("the device stopped answering: " + out.message);
      }
    }
  }
  // Labels are resolved once, not on every sample.
  std::map<std::string, std::string> labels;
  for (const auto& name : sampler.variables()) labels[name] = Label(h, name, o.lang);

  // A terminal gets the screen redrawn in place; a pipe or file gets one line per sample.
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  std::unique_ptr<WatchScreen> screen;
  if (terminal) {
    // For example "<device type text> TT101 (device id 42)", with "Device" when the device type
    // has no description.
    const std::string title = Show(h, "device_type").description.value_or("Device") + " " +
                              h.GetValue("tag").AsText() + " (device id " + h.GetValue("device_id").AsText() + ")";
    screen = std::make_unique<WatchScreen>(stdout, title, host::MenuVariables(h, MenuOf(session, kTrendMenu, "trend_menu")));
  }
  std::unique_ptr<CsvLog> csv;
  if (!o.csv.empty()) csv = std::make_unique<CsvLog>(o.csv, sampler.variables());
  std::unique_ptr<host::MqttPublisher> mqtt;
  if (!o.mqtt.empty()) mqtt = StartPublishing(o, h);

  // The simulated device's clock moves with the watch; a real one keeps its own.
  host::RealClock pace;
  std::unique_ptr<cli::SimClock> device_clock;
  // Only a simulated session gets a device clock; RunWatch receives null otherwise.
  if (session.sim) device_clock = std::make_unique<cli::SimClock>(session.sim);

  // The flag is cleared and the handler installed just for the loop; the previous handler is put
  // back right after RunWatch.
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGINT, &action, &previous);

  const auto result = host::RunWatch(
      sampler, plan, pace, device_clock.get(),
      [&](const host::Sample& sample) {
        SampleView view;
        view.number = sample.number;
        view.time = sample.time;
        if (sample.device_status) view.status = host::DeviceStatusWords(h, *sample.device_status, o.lang);
        for (const auto& v : sample.values) view.values.push_back(ShowSampled(h, v, labels[v.name]));
        if (screen) {
          screen->Draw(view);
        } else {
          // std::endl flushes each line, so a reader on the pipe sees every sample as it comes.
          std::cout << SampleLine(view) << std::endl;
        }
        if (csv) csv->Add(view);
        // Status byte 0 is sent when the sample has no device status.
        if (mqtt) Publish(*mqtt, view, sample.device_status.value_or(0));
      },
      [] { return interrupted != 0; });
  ::sigaction(SIGINT, &previous, nullptr);
  // The screen is finished after the loop, whether it ended by count, time, interrupt or a lost
  // device.
  if (screen) screen->Finish();

  std::vector<std::string> failures;
  if (result.end == host::WatchEnd::DeviceLost) {
    failures.push_back("the device stopped answering after " + std::to_string(result.samples) +
                       " samples: " + result.message + "; check the connection and the device");
  }
  if (mqtt) {
    // Waits up to five seconds; unconfirmed means waiting plus dropped, e.g. queued 100, waiting
    // 3, dropped 2 reports "did not confirm 5 of 100 values (2 dropped from the full queue)".
    const bool delivered = mqtt->Flush(kMqttFlushSeconds);
    const auto stats = mqtt->stats();
    if (!delivered || stats.dropped != 0) {
      failures.push_back("the MQTT broker at " + o.mqtt + " did not confirm " +
                         std::to_string(stats.waiting + stats.dropped) + " of " + std::to_string(stats.queued) +
                         " values (" + std::to_string(stats.dropped) + " dropped from the full queue)" +
                         (stats.last_error.empty() ? "" : ": " + stats.last_error));
    }
  }
  // An interrupt is reported but does not count as a failure.
  if (result.end == host::WatchEnd::Interrupted) {
    std::cerr << "ddhost: watch ended by the user after " << result.samples << " samples\n";
  }
  if (failures.empty()) return kExitOk;
  // Every failure but the last goes to standard error; the last is thrown as the command's error.
  for (std::size_t i = 0; i + 1 < failures.size(); ++i) std::cerr << "ddhost: " << failures[i] << '\n';
  throw JobError(failures.back());
}

const bool registered = RegisterCommand([](CLI::App& app, GlobalOptions& options) {
  auto opts = std::make_shared<WatchOptions>();
  auto* cmd = app.add_subcommand(
      "watch",
      "Show live values at an interval: the observe menu's variables (or those named) with label, value, "
      "unit and the device status in words; redrawn in place with trends on a terminal, one line per "
      "sample in a pipe. The simulated device's clock moves on by the interval between samples.");
  cmd->add_option("NAME", opts->names, "Variables to watch, by name or label (default: the observe menu's)");
  cmd->add_option("--interval", opts->interval, "Seconds between samples (fractions allowed)")->capture_default_str();
  // PositiveNumber refuses 0, so a count of 0 only comes from the default, which means no limit.
  cmd->add_option("--count", opts->count, "Stop after N samples")->check(CLI::PositiveNumber);
  cmd->add_option("--for", opts->duration, "Stop after this long: 90, 90s, 1.5m, 2h");
  cmd->add_option("--csv", opts->csv, "Also write every sample to this CSV file (a header row, then a row per sample)");
  cmd->add_option("--mqtt", opts->mqtt,
                  "Also publish every sample to an MQTT broker: mqtt://HOST[:PORT][/PREFIX] (topics "
                  "PREFIX/MANUFACTURER-TYPE-ID/VARIABLE, the identity retained under .../identity)");
  cmd->add_option("--mqtt-queue", opts->mqtt_queue,
                  "Values kept for the broker while it is away; past this the oldest are dropped (and reported)")
      ->capture_default_str();
  cmd->add_option("--lang", opts->lang, "Language of labels and status texts")->capture_default_str();
  cmd->add_option("--set", opts->sets, "Assign a host variable first: NAME=VALUE (repeatable)");
  cmd->add_option("--device-set", opts->device_sets,
                  "Assign a parameter or identity value inside the simulated device first: NAME=VALUE (repeatable)");
  cmd->callback([&options, opts] { options.exit_code = Guard([&] { return Watch(options, *opts); }); });
});

}  // namespace
}  // namespace cli
