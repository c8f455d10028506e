// Values as a technician types them (`--set NAME=VALUE`, `write NAME VALUE`)
// and as a dataset holds them, read by the variable's own type: any text
// gives a value or a ValueError in words, never another exception; a value
// taken is then checked for the device without fault.
//
// An input "NAME=TEXT" that names a variable reads TEXT for it; any other
// input is read whole for a variable picked by its bytes.
#include <memory>

#include "fuzz/fuzz_input.h"
#include "host/module_loader.h"
#include "host/typed_value.h"

namespace {

struct Typist {
  std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  std::unique_ptr<host::Host> host;
  std::vector<std::string> variables;
  Typist() {
    host = std::make_unique<host::Host>(*module);
    host->Initialize();
    for (const auto& item : host->registry().items) {
      if (host->FindVariable(item->name())) variables.push_back(item->name());
    }
  }
};

Typist& Shared() {
  static Typist typist;
  return typist;
}

void Read(host::Host& h, const std::string& name, const std::string& text) {
  hostmodel::Variant value;
  try {
    value = host::ReadTyped(h, name, text);
  } catch (const host::ValueError&) {
    return;
  }
  (void)host::CheckForDevice(h, name, value);
  (void)value.AsText();
}

void ReadJson(host::Host& h, const std::string& name, const std::string& text) {
  const host::Json doc = host::Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return;
  try {
    const hostmodel::Variant value = host::ReadTypedJson(h, name, doc);
    (void)host::CheckForDevice(h, name, value);
  } catch (const host::ValueError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Typist& t = Shared();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string name, text = input;
  const auto eq = input.find('=');
  if (eq != std::string::npos && t.host->FindVariable(input.substr(0, eq))) {
    name = input.substr(0, eq);
    text = input.substr(eq + 1);
  } else {
    std::size_t pick = 0;
    for (unsigned char c : input) pick = pick * 31 + c;
    name = t.variables[pick % t.variables.size()];
  }
  (void)host::ParseValue(text);
  Read(*t.host, name, text);
  ReadJson(*t.host, name, text);
  return 0;
}
