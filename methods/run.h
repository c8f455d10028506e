#pragma once
// The helper API of the method bodies: one run of one body over its method
// context. Every step that can fail (a command, an extended built-in, a
// delay) is followed by the abort check; when it fires, the helper runs the
// abort sequence and ends the body, so no body repeats either.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hostmodel/kernel.h"
#include "variables/parameter.h"

namespace quendal::methods {

using variables::Parameter;

// Parameter index used by commands 170 and 171.
inline constexpr std::string_view kIndexVariable = "variable_array_index";
inline constexpr std::int32_t kReadIndexCommand = 170;
inline constexpr std::int32_t kWriteIndexCommand = 171;

class Run {
 public:
  // Obtains the run's method context (ComponentModel.GetMethodContext(Obj, Name)).
  Run(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
      hostmodel::Ptr<hostmodel::DDMethod>& obj, hostmodel::VBool& in_abort);

  // Values (seeing this run's own assignments).
  std::int16_t Int(std::string_view name);
  std::int32_t Long(std::string_view name);
  double Float(std::string_view name);
  // loc_isOnline read once: 1 is online work.
  std::int16_t Mode() { return Int("loc_isOnline"); }

  // Assignments.
  void Set(std::string_view name, std::int16_t value);        // AssignInt
  void SetFloat(std::string_view name, float value);          // AssignFloat
  void SetDouble(std::string_view name, double value);        // AssignDouble
  void Copy(std::string_view from, std::string_view to);      // AssignVar(to, from)
  void Callback(std::string_view name, std::int32_t value);   // AssignCallback
  void Save();                                                // SaveValues

  // Device steps; each returns true when the step did not abort (a run in
  // abort mode goes on after a failed step, and may test this).
  bool Send(std::int32_t command);
  bool Read(Parameter p);              // index, save, command 170, check
  bool Write(Parameter p);             // index, save, command 171, check
  bool ReadWithoutSave(Parameter p);   // index, command 170, check
  bool WriteWithoutSave(Parameter p);  // index, command 171, check

  // Extended built-ins and prompts.
  bool Builtin4002(std::string_view variable);  // CallBuiltin1(4002, name), check
  // CallBuiltin2(3001, variable, codes), check: sets a string variable from
  // character codes (up to the first 0).
  bool Builtin3001(std::string_view variable, hostmodel::Ptr<hostmodel::DDCharArray> codes);
  // SetLocalValues with the keyed locals, then Delay(seconds, prompt, 0), check.
  bool DelayWithLocals(std::int32_t seconds, std::string_view prompt, std::int32_t& i,
                       std::int32_t& j);
  bool Delay(std::int32_t seconds, std::string_view prompt);

  void AddAbortMethod(std::string_view name);
  bool in_abort() const { return in_abort_ != 0; }

  hostmodel::DDMethodContext& context() { return *context_; }
  hostmodel::ObjectFactory& factory() { return model_.Factory(); }

 private:
  // Reads IsAborted; when it is set outside abort mode, runs the abort
  // sequence and ends the body. Returns true when the step did not abort.
  bool Check();

  hostmodel::Kernel& kernel_;
  hostmodel::ComponentModel& model_;
  hostmodel::Ptr<hostmodel::DDMethod>& obj_;
  hostmodel::VBool& in_abort_;
  hostmodel::Ptr<hostmodel::DDMethodContext> context_;
};

// Ends a body after its abort sequence; only the body dispatcher catches it,
// so it never leaves the module.
struct BodyEnded {};

using Body = void (*)(Run&);

// A body under its method's name, checked against the item list when compiled.
struct BodyDef {
  catalog::MethodName name;
  Body body;
};

// Bodies contributed by each family of methods.
std::span<const BodyDef> HookBodies();          // upload and download hooks, post-read actions
std::span<const BodyDef> TableBodies();         // linearisation table transfer
std::span<const BodyDef> PostEditBodies();      // post-edit actions
std::span<const BodyDef> PostWriteBodies();     // post-write actions
std::span<const BodyDef> ConfigurationBodies(); // signal and calculation configuration

}  // namespace quendal::methods
