#pragma once
// A method context that records every operation a body performs on it, in
// the trace notation of `ddhost run`, over a plain map of values and a map of
// device parameters that commands 170 and 171 read and write by index.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostmodel/method.h"
#include "hostmodel/variant.h"

namespace testing_support {

using Values = std::map<std::string, hostmodel::Variant>;
using Lines = std::vector<std::string>;

class RecordingContext final : public hostmodel::DDMethodContext,
                               public hostmodel::DDMethodContextEx,
                               public std::enable_shared_from_this<RecordingContext> {
 public:
  Values values;  // the run's values (a name never set reads as 0)
  Values device;  // device parameters, by the variable their index selects
  Lines trace;
  int fail_at = 0;  // the N-th checked step (command, built-in, delay) fails
  std::vector<std::string> abort_methods;

  std::int16_t GetInt(const std::string& name) override;
  std::int32_t GetLong(const std::string& name) override;
  double GetFloat(const std::string& name) override;
  std::int16_t AssignInt(const std::string& name, std::int16_t value) override;
  std::int16_t AssignFloat(const std::string& name, float value) override;
  std::int16_t AssignDouble(const std::string& name, double value) override;
  std::int16_t AssignVar(const std::string& destination, const std::string& source) override;
  std::int16_t AssignCallback(const std::string& name, std::int32_t value) override;
  std::int32_t SaveValues() override;
  std::int32_t SendCommand(std::int32_t number) override;
  std::int16_t IsAborted() override;
  std::int16_t AddAbortMethod(const std::string& name) override;
  hostmodel::Ptr<hostmodel::DDRefList> AbortMethods() override;
  void Delay(std::int32_t seconds, const std::string& prompt, std::int32_t option) override;
  void SetLocalValues(hostmodel::Ptr<hostmodel::DDLocalValues> locals) override;
  void SetCommErrorMask(std::int32_t mask, std::int32_t option) override;
  void SetResponseCodeMask(std::int32_t mask, std::int32_t option) override;
  void SetErrorOptionA(std::int32_t value) override;
  void SetErrorOptionB(std::int32_t value) override;
  void SetErrorOptionC(std::int32_t value) override;
  hostmodel::Ptr<hostmodel::DDMethodContextEx> AsEx() override { return shared_from_this(); }

  hostmodel::Variant CallBuiltin1(std::int32_t id, const hostmodel::Variant& argument) override;
  hostmodel::Variant CallBuiltin2(std::int32_t id, const hostmodel::Variant& argument,
                                  hostmodel::Ptr<hostmodel::DDCharArray> array) override;

 private:
  void Step();
  int steps_ = 0;
  bool failed_ = false;
};

struct BodyRun {
  Lines trace;  // every run's lines; a nested abort method's lines are indented
  Values values;
  Values device;
};

// Runs one body of the built module on the reference host, with these
// values and device parameters; `fail_at` as in `ddhost run --fail-at`.
BodyRun RunBody(const std::string& method, const Values& values, const Values& device = {},
                int fail_at = 0, bool in_abort = false);

}  // namespace testing_support
