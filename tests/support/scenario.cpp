/*
 * Runs method scenario rows in process and checks them. RunScenario resets one host, kept for the
 * whole test binary, to the values it loaded with, attaches a new FakeDevice holding the row's
 * parameters, applies the row's values and calls host::RunMethod. It returns the report along with
 * every host value and device parameter after the run. Check compares either the row's whole
 * output, or its trace behind two fixed opening lines, and then the expected host and device
 * values and whether the run succeeded. LoadGoldenRuns turns runs.json entries and their NAME.txt
 * outputs into such rows, and SameLines reports the first difference with some context.
 */
#include "tests/support/scenario.h"

#include <memory>
#include <sstream>

#include "tests/support/fake_device.h"

namespace testing_support {
namespace {

// The host variable whose end value decides, when no check failed, whether a run counts as a
// success.
constexpr const char* kAbortProcess = "__DDC__abort_process";

// Encodes the text as a JSON string, with quotes and escapes, in the form the expected trace lines
// use for method names.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// One host for every row of a test: each row starts from its fresh values.
struct SharedHost {
  // The host is loaded once and its values saved, so every row starts from the same state without
  // loading the host again.
  LoadedHost loaded = LoadHost();
  Values fresh = host::SavedValues(*loaded);

  // Only the variables in fresh are restored; the command link is dropped so no device from an
  // earlier row stays attached.
  host::Host& Reset() {
    for (const auto& [name, value] : fresh) loaded->SetValue(name, value);
    loaded->SetCommandLink(nullptr);
    return *loaded;
  }
};

// A line that reads exactly "IsAborted() -> -1" once leading spaces are ignored marks a step the
// row expects to fail; a blank line never matches.
bool IsFailedCheck(const std::string& line) {
  return line.find_first_not_of(' ') != std::string::npos &&
         line.substr(line.find_first_not_of(' ')) == "IsAborted() -> -1";
}

// The value a row's output or `after` gives a variable at the end of the run.
std::optional<std::string> ExpectedEnd(const Scenario& row, const std::string& name) {
  // The output is searched first: lines starting with "--- " switch sections, and only "name =
  // value" lines under "--- values" count. Example: "x = 3" under that heading gives "3" for x.
  if (row.output) {
    bool in_values = false;
    for (const auto& line : *row.output) {
      if (line.rfind("--- ", 0) == 0) {
        in_values = line == "--- values";
        continue;
      }
      if (in_values && line.rfind(name + " = ", 0) == 0) return line.substr(name.size() + 3);
    }
  }
  // Without a match in the output, `after` comes before the row's starting values; with none of
  // them the variable has no expected value.
  if (auto it = row.after.find(name); it != row.after.end()) return it->second.AsText();
  if (auto it = row.values.find(name); it != row.values.end()) return it->second.AsText();
  return std::nullopt;
}

}  // namespace

ScenarioRun RunScenario(const Scenario& row) {
  // Static, so the host is loaded on the first call and shared by every later row.
  static SharedHost shared;
  host::Host& h = shared.Reset();
  auto device = std::make_shared<FakeDevice>();
  for (const auto& [name, value] : row.device) device->values[name] = value;
  h.SetCommandLink(device);
  for (const auto& [name, value] : row.values) h.SetValue(name, value);

  host::MethodRunRequest request;
  request.method = row.method;
  request.fail_at = row.fail_at;
  request.in_abort = row.in_abort;
  ScenarioRun run;
  // The callback gives RunMethod a snapshot of the device's parameters whenever it asks for one.
  run.report = host::RunMethod(h, request, [&] { return Values(device->values.begin(), device->values.end()); });
  run.values = host::SavedValues(h);
  run.device = Values(device->values.begin(), device->values.end());
  // Detaches the device so the shared host does not hold it after the row.
  h.SetCommandLink(nullptr);
  return run;
}

bool ExpectedToSucceed(const Scenario& row) {
  // Rows with a whole output are searched there, the others in their trace.
  const Lines& lines = row.output ? *row.output : row.trace;
  for (const auto& line : lines) {
    if (IsFailedCheck(line)) return false;
  }
  const auto flag = ExpectedEnd(row, kAbortProcess);
  // A missing flag, "0" or an empty text counts as success; any other end value means failure.
  return !flag || *flag == "0" || flag->empty();
}

void Check(const Scenario& row) {
  // Example label: "T (m, step 2 fails)"; with fail_at 0 it is "T (m)".
  SCOPED_TRACE(row.title + " (" + row.method + (row.fail_at ? ", step " + std::to_string(row.fail_at) + " fails" : "") +
               ")");
  const ScenarioRun run = RunScenario(row);
  if (row.output) {
    EXPECT_TRUE(SameLines(*row.output, run.report.Output()));
  } else {
    // Trace-only rows leave out the two lines every run begins with; they are added here, with
    // in_abort as the second argument.
    Lines expected = {"ExecuteMethodBody(" + Quoted(row.method) + (row.in_abort ? ", true)" : ", false)"),
                      "GetMethodContext(" + Quoted(row.method) + ")"};
    expected.insert(expected.end(), row.trace.begin(), row.trace.end());
    EXPECT_TRUE(SameLines(expected, run.report.trace));
  }
  for (const auto& [name, value] : row.after) {
    auto it = run.values.find(name);
    // A variable that is absent after the run is compared as empty text.
    EXPECT_EQ(value.AsText(), it == run.values.end() ? "" : it->second.AsText()) << name;
  }
  for (const auto& [name, value] : row.device_after) {
    auto it = run.device.find(name);
    EXPECT_EQ(value.AsText(), it == run.device.end() ? "" : it->second.AsText()) << "device " << name;
  }
  // The message shows the run's failure text, or that the run reported success when the row
  // expected a failure.
  EXPECT_EQ(run.report.ok(), ExpectedToSucceed(row)) << run.report.failure.value_or("the run reported success");
}

std::vector<GoldenRun> LoadGoldenRuns(const std::string& folder) {
  std::vector<GoldenRun> runs;
  for (const auto& entry : ReadGolden(folder + "/runs.json")) {
    GoldenRun r;
    r.name = entry["name"].get<std::string>();
    r.args = entry["args"].get<std::vector<std::string>>();
    Scenario& s = r.scenario;
    s.title = r.name;
    // args[0] is "run" and args[1] the method; at throws when the method is missing.
    s.method = r.args.at(1);
    // Every option except --online takes the next argument as its value; --fail-at sets the
    // failing step, --set writes host values, and any other option writes device parameters, each
    // given as name=value. Example: "--set a=2" sets values["a"] to the parsed 2.
    for (std::size_t k = 2; k < r.args.size(); ++k) {
      const std::string& option = r.args[k];
      if (option == "--online") {
        s.values["loc_isOnline"] = host::Variant(std::int64_t{1});
        continue;
      }
      const std::string& value = r.args.at(++k);
      if (option == "--fail-at") {
        s.fail_at = std::stoi(value);
        continue;
      }
      const auto eq = value.find('=');
      Values& target = option == "--set" ? s.values : s.device;
      // Without '=', eq is npos: the name is the whole text and, since npos + 1 wraps to 0, the
      // parsed value is the whole text too.
      target[value.substr(0, eq)] = host::ParseValue(value.substr(eq + 1));
    }
    s.output = SplitLines(ReadSourceFile(folder + "/" + r.name + ".txt"));
    runs.push_back(std::move(r));
  }
  return runs;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newlines, and a final newline adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

::testing::AssertionResult SameLines(const std::vector<std::string>& expected,
                                     const std::vector<std::string>& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::ostringstream msg;
  msg << "outputs differ from line " << at + 1 << " (expected " << expected.size() << " lines, got "
      << actual.size() << ")\n";
  const std::size_t from = at >= 3 ? at - 3 : 0;
  for (std::size_t k = from; k < at + 4; ++k) {
    const char mark = k == at ? '>' : ' ';
    msg << mark << " expected: " << (k < expected.size() ? expected[k] : "<end>") << '\n';
    msg << mark << " actual:   " << (k < actual.size() ? actual[k] : "<end>") << '\n';
  }
  return ::testing::AssertionFailure() << msg.str();
}

}  // namespace testing_support
