/*
 * Implements the fake method context used by method tests. Every host call a method body makes is
 * appended to trace as one text line. Reads and assignments use an in-memory values map, while
 * send commands copy between that map and a separate device map. Sends, delays and builtin calls
 * count as steps. The step equal to fail_at fails, and IsAborted reports that failure. RunBody
 * loads the host once, routes one method run to a new context, and returns the trace and both
 * maps.
 */
#include "tests/methods/recording_context.h"

#include <nlohmann/json.hpp>

#include "catalog/index_map.h"
#include "host/objects.h"
#include "tests/support/fixture.h"

namespace testing_support {
namespace {

// JSON dumping quotes and escapes text, so the key i is logged as "i", matching the expected
// lines.
std::string Q(const std::string& s) { return nlohmann::json(s).dump(); }
// AssignFloat's float is widened before dumping, so the printed digits are those of the widened
// double.
std::string N(double v) { return nlohmann::json(v).dump(); }

// Linear search where the first match wins. An index missing from the catalog gives an empty name.
std::string VariableOfIndex(std::int64_t index) {
  for (const auto& p : quendal::catalog::kParameterIndexes) {
    if (p.index == index) return std::string(p.variable);
  }
  return {};
}

}  // namespace

// The value is cast to 16 bits, and the trace shows the cast result, not the stored value.
std::int16_t RecordingContext::GetInt(const std::string& name) {
  auto v = static_cast<std::int16_t>(values[name].AsInt());
  trace.push_back("GetInt(" + Q(name) + ") -> " + std::to_string(v));
  return v;
}

std::int32_t RecordingContext::GetLong(const std::string& name) {
  auto v = static_cast<std::int32_t>(values[name].AsInt());
  trace.push_back("GetLong(" + Q(name) + ") -> " + std::to_string(v));
  return v;
}

double RecordingContext::GetFloat(const std::string& name) {
  double v = values[name].AsDouble();
  trace.push_back("GetFloat(" + Q(name) + ") -> " + N(v));
  return v;
}

// Each assign logs first, then stores, and returns -1 whatever the name or value.
std::int16_t RecordingContext::AssignInt(const std::string& name, std::int16_t value) {
  trace.push_back("AssignInt(" + Q(name) + ", " + std::to_string(value) + ")");
  values[name] = hostmodel::Variant(value);
  return -1;
}

std::int16_t RecordingContext::AssignFloat(const std::string& name, float value) {
  trace.push_back("AssignFloat(" + Q(name) + ", " + N(value) + ")");
  values[name] = hostmodel::Variant(value);
  return -1;
}

std::int16_t RecordingContext::AssignDouble(const std::string& name, double value) {
  trace.push_back("AssignDouble(" + Q(name) + ", " + N(value) + ")");
  values[name] = hostmodel::Variant(value);
  return -1;
}

std::int16_t RecordingContext::AssignVar(const std::string& destination, const std::string& source) {
  trace.push_back("AssignVar(" + Q(destination) + ", " + Q(source) + ")");
  values[destination] = values[source];
  return -1;
}

std::int16_t RecordingContext::AssignCallback(const std::string& name, std::int32_t value) {
  trace.push_back("AssignCallback(" + Q(name) + ", " + std::to_string(value) + ")");
  values[name] = hostmodel::Variant(value);
  return -1;
}

// Only logs. The device map is untouched here, so only sends change it.
std::int32_t RecordingContext::SaveValues() {
  trace.push_back("SaveValues()");
  return 0;
}

// failed_ is true only for the call whose count equals fail_at. The next Step clears it, so later
// calls succeed again.
void RecordingContext::Step() {
  ++steps_;
  failed_ = steps_ == fail_at;
}

// The target variable comes from variable_array_index, not from the command number. A failed step,
// or an index with no catalog name, leaves both maps unchanged, and 0 is still returned.
std::int32_t RecordingContext::SendCommand(std::int32_t number) {
  trace.push_back("SendCommand(" + std::to_string(number) + ")");
  Step();
  if (failed_) return 0;
  const std::string variable = VariableOfIndex(values["variable_array_index"].AsInt());
  if (variable.empty()) return 0;
  // Command 171 pushes the local value to the device. Command 170 pulls it back only if the device
  // already holds that variable; otherwise the local value stays.
  if (number == 171) device[variable] = values[variable];
  if (number == 170 && device.count(variable)) values[variable] = device[variable];
  return 0;
}

// Reflects only the most recent step, so a method must check this right after the failing call to
// see it.
std::int16_t RecordingContext::IsAborted() {
  trace.push_back(std::string("IsAborted() -> ") + (failed_ ? "1" : "0"));
  return failed_ ? 1 : 0;
}

std::int16_t RecordingContext::AddAbortMethod(const std::string& name) {
  trace.push_back("AddAbortMethod(" + Q(name) + ")");
  return 0;
}

// Always returns an empty list, whatever AddAbortMethod was given.
hostmodel::Ptr<hostmodel::DDRefList> RecordingContext::AbortMethods() {
  trace.push_back("AbortMethods() -> []");
  return std::make_shared<host::RefList>();
}

void RecordingContext::Delay(std::int32_t seconds, const std::string& prompt, std::int32_t option) {
  trace.push_back("Delay(" + std::to_string(seconds) + ", " + Q(prompt) + ", " +
                  std::to_string(option) + ")");
  Step();
}

// Keys are listed only for host::LocalValues. ResetPause's locals i and j give
// SetLocalValues(["i", "j"]).
void RecordingContext::SetLocalValues(hostmodel::Ptr<hostmodel::DDLocalValues> locals) {
  auto* l = dynamic_cast<host::LocalValues*>(locals.get());
  std::string keys = "[";
  if (l) {
    for (const auto& [key, value] : l->entries) keys += (keys.size() > 1 ? ", " : "") + Q(key);
  }
  trace.push_back("SetLocalValues(" + keys + "])");
}

void RecordingContext::SetCommErrorMask(std::int32_t mask, std::int32_t option) {
  trace.push_back("SetCommErrorMask(" + std::to_string(mask) + ", " + std::to_string(option) + ")");
}
void RecordingContext::SetResponseCodeMask(std::int32_t mask, std::int32_t option) {
  trace.push_back("SetResponseCodeMask(" + std::to_string(mask) + ", " + std::to_string(option) +
                  ")");
}
void RecordingContext::SetErrorOptionA(std::int32_t value) {
  trace.push_back("SetErrorOptionA(" + std::to_string(value) + ")");
}
void RecordingContext::SetErrorOptionB(std::int32_t value) {
  trace.push_back("SetErrorOptionB(" + std::to_string(value) + ")");
}
void RecordingContext::SetErrorOptionC(std::int32_t value) {
  trace.push_back("SetErrorOptionC(" + std::to_string(value) + ")");
}

hostmodel::Variant RecordingContext::CallBuiltin1(std::int32_t id, const hostmodel::Variant& argument) {
  trace.push_back("CallBuiltin1(" + std::to_string(id) + ", " + Q(argument.AsText()) + ")");
  Step();
  return {};
}

// The array codes are logged in order. On a successful step, the variable named by the argument
// text receives the array's text.
hostmodel::Variant RecordingContext::CallBuiltin2(std::int32_t id, const hostmodel::Variant& argument,
                                                  hostmodel::Ptr<hostmodel::DDCharArray> array) {
  auto* chars = dynamic_cast<host::CharArray*>(array.get());
  std::string codes = "[";
  if (chars) {
    for (std::size_t k = 0; k < chars->codes.size(); ++k) {
      codes += (k ? ", " : "") + std::to_string(chars->codes[k]);
    }
  }
  codes += "]";
  trace.push_back("CallBuiltin2(" + std::to_string(id) + ", " + Q(argument.AsText()) + ", " + codes + ")");
  Step();
  if (!failed_ && chars) values[argument.AsText()] = hostmodel::Variant(chars->Text());
  return {};
}

// The host is loaded once and reused. Each run therefore installs a provider that returns this
// run's context for every method, and removes it afterwards. in_abort becomes the abort flag
// handed to the body.
BodyRun RunBody(const std::string& method, const Values& values, const Values& device, int fail_at,
                bool in_abort) {
  static LoadedHost loaded = LoadHost();
  auto context = std::make_shared<RecordingContext>();
  context->values = values;
  context->device = device;
  context->fail_at = fail_at;
  loaded->SetMethodContextProvider(
      [context](hostmodel::Ptr<hostmodel::DDMethod>, const std::string&) { return context; });
  hostmodel::Ptr<hostmodel::DDMethod> obj = loaded->ComputeMethod(method);
  hostmodel::VBool abort_flag = in_abort ? hostmodel::kTrue : hostmodel::kFalse;
  loaded->dd().ExecuteMethodBody(*loaded, *loaded, method, obj, abort_flag);
  loaded->SetMethodContextProvider(nullptr);
  return {context->trace, context->values, context->device};
}

}  // namespace testing_support
