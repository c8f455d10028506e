/*
 * Implements Run over a method context obtained once in the constructor. Getters and assignments
 * pass names to that context as std::string. Device reads and writes put the parameter's index
 * into variable_array_index and send command 170 or 171. Every command, built-in call and delay
 * ends in Check, which returns true unless the context reports an abort. In abort mode Check
 * returns false; otherwise it runs the registered abort methods and throws BodyEnded.
 */
#include "methods/run.h"

#include "methods/methods.h"

namespace quendal::methods {

Run::Run(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model, const std::string& name,
         hostmodel::Ptr<hostmodel::DDMethod>& obj, hostmodel::VBool& in_abort)
    : kernel_(kernel),
      model_(model),
      obj_(obj),
      in_abort_(in_abort),
      context_(model.GetMethodContext(obj, name)) {}

std::int16_t Run::Int(std::string_view name) { return context_->GetInt(std::string(name)); }
std::int32_t Run::Long(std::string_view name) { return context_->GetLong(std::string(name)); }
double Run::Float(std::string_view name) { return context_->GetFloat(std::string(name)); }

void Run::Set(std::string_view name, std::int16_t value) {
  context_->AssignInt(std::string(name), value);
}
void Run::SetFloat(std::string_view name, float value) {
  context_->AssignFloat(std::string(name), value);
}
void Run::SetDouble(std::string_view name, double value) {
  context_->AssignDouble(std::string(name), value);
}
void Run::Copy(std::string_view from, std::string_view to) {
  context_->AssignVar(std::string(to), std::string(from));
}
void Run::Callback(std::string_view name, std::int32_t value) {
  context_->AssignCallback(std::string(name), value);
}
void Run::Save() { context_->SaveValues(); }

bool Run::Send(std::int32_t command) {
  context_->SendCommand(command);
  return Check();
}

// p.index() is narrowed to int16. The Save commits the index, and any pending assignments, before
// the command; ReadWithoutSave and WriteWithoutSave skip that Save.
bool Run::Read(Parameter p) {
  Set(kIndexVariable, static_cast<std::int16_t>(p.index()));
  Save();
  return Send(kReadIndexCommand);
}

bool Run::Write(Parameter p) {
  Set(kIndexVariable, static_cast<std::int16_t>(p.index()));
  Save();
  return Send(kWriteIndexCommand);
}

bool Run::ReadWithoutSave(Parameter p) {
  Set(kIndexVariable, static_cast<std::int16_t>(p.index()));
  return Send(kReadIndexCommand);
}

bool Run::WriteWithoutSave(Parameter p) {
  Set(kIndexVariable, static_cast<std::int16_t>(p.index()));
  return Send(kWriteIndexCommand);
}

bool Run::Builtin4002(std::string_view variable) {
  context_->AsEx()->CallBuiltin1(4002, hostmodel::Variant(std::string(variable)));
  return Check();
}

bool Run::Builtin3001(std::string_view variable, hostmodel::Ptr<hostmodel::DDCharArray> codes) {
  context_->AsEx()->CallBuiltin2(3001, hostmodel::Variant(std::string(variable)), std::move(codes));
  return Check();
}

// i and j are registered by address, so they must stay alive for the whole delay. These locals
// replace any previously set on the context.
bool Run::DelayWithLocals(std::int32_t seconds, std::string_view prompt, std::int32_t& i,
                          std::int32_t& j) {
  auto locals = factory().NewLocalValues();
  locals->Add("i", &i);
  locals->Add("j", &j);
  context_->SetLocalValues(locals);
  return Delay(seconds, prompt);
}

bool Run::Delay(std::int32_t seconds, std::string_view prompt) {
  context_->Delay(seconds, std::string(prompt), 0);
  return Check();
}

void Run::AddAbortMethod(std::string_view name) { context_->AddAbortMethod(std::string(name)); }

bool Run::Check() {
  const bool aborted = context_->IsAborted() != 0;
  if (!aborted) return true;
  // A run already in abort mode gets false and decides itself whether to go on.
  if (in_abort_ != 0) return false;
  // The abort sequence: run each registered abort method in abort mode,
  // then tell the kernel about each, then end this body.
  auto methods = context_->AbortMethods();
  for (std::int32_t k = 0; methods && k < methods->Count(); ++k) {
    auto ref = methods->Item(k);
    auto item = model_.Items()->Find(ref);
    if (item) (void)item->AsMethod();
    hostmodel::VBool nested_in_abort = hostmodel::kTrue;
    // Each abort method runs as a nested body with in_abort true. A failing step inside it
    // therefore returns false instead of starting another abort sequence.
    ExecuteBody(kernel_, model_, ref->Name(), obj_, nested_in_abort);
  }
  // The list is fetched again after the nested bodies ran.
  methods = context_->AbortMethods();
  for (std::int32_t k = 0; methods && k < methods->Count(); ++k) {
    (void)kernel_.GetMethod(methods->Item(k));
  }
  // Only the body dispatcher catches this, so the caller's remaining steps never run.
  throw BodyEnded{};
}

}  // namespace quendal::methods
