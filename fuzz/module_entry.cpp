// The module's entry points as a careless or hostile host calls them: any
// item name (mostly registered ones, of any kind), no object or a fresh one,
// host values of any type and size assigned to any variable, and method
// bodies run against the simulated Quendal with a step made to fail at a
// random point. Nothing may crash, leak or touch memory it was not given.
#include <memory>

#include "device/sim_transport.h"
#include "device/simulated_quendal.h"
#include "fuzz/fuzz_input.h"
#include "host/command_link.h"
#include "host/host.h"
#include "host/method_runtime.h"
#include "host/module_loader.h"
#include "host/objects.h"

namespace {

using hostmodel::Ptr;
using hostmodel::Variant;

host::LoadedModule& Module() {
  static std::unique_ptr<host::LoadedModule> module = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
  return *module;
}

Variant AnyValue(fuzz::Input& in) {
  switch (in.Byte() % 7) {
    case 0: return Variant();
    case 1: return Variant(static_cast<std::int16_t>(in.Int64()));
    case 2: return Variant(static_cast<std::int32_t>(in.Int64()));
    case 3: return Variant(in.Int64());
    case 4: return Variant(static_cast<float>(in.Double()));
    case 5: return Variant(in.Double());
    default: return Variant(in.Text(300));
  }
}

std::string AnyName(fuzz::Input& in, host::Host& h) {
  if (in.Byte() % 8 == 0) return in.Text(64);
  const auto& items = h.registry().items;
  return items[in.Below(items.size())]->name();
}

// No object at all now and then; otherwise a fresh one carrying the name,
// as the host makes them.
template <class Object, class Interface>
Ptr<Interface> MaybeObject(fuzz::Input& in, const std::string& name, hostmodel::ItemKind kind) {
  if (in.Byte() % 4 == 0) return nullptr;
  auto obj = std::make_shared<Object>();
  auto ref = std::make_shared<host::ItemRef>();
  ref->Set(name, kind);
  obj->SetRef(ref);
  return obj;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  host::Host h(Module());
  h.Initialize();
  auto quendal = std::make_shared<device::SimulatedQuendal>();
  h.SetCommandLink(std::make_shared<host::HartCommandLink>(h, std::make_shared<device::SimTransport>(quendal)));
  host::MethodRuntime runtime(h);
  auto& dd = h.dd();
  hostmodel::Kernel& k = h;
  hostmodel::ComponentModel& m = h;
  for (int step = 0; step < 24 && !in.empty(); ++step) {
    const std::uint8_t op = in.Byte() % 16;
    const std::string name = AnyName(in, h);
    try {
      switch (op) {
        case 0:
        case 1: {
          if (h.FindVariable(name)) h.SetValue(name, AnyValue(in));
          break;
        }
        case 2: {
          auto obj = MaybeObject<host::Variable, hostmodel::DDVariable>(in, name, hostmodel::ItemKind::Variable);
          dd.ComputeVarAttrs(k, m, name, obj);
          break;
        }
        case 3: {
          auto obj = MaybeObject<host::Variable, hostmodel::DDVariable>(in, name, hostmodel::ItemKind::Variable);
          dd.ComputeVarType(k, m, name, obj);
          break;
        }
        case 4: {
          auto obj = MaybeObject<host::Variable, hostmodel::DDVariable>(in, name, hostmodel::ItemKind::Variable);
          dd.ComputeVarValidity(k, m, name, obj);
          break;
        }
        case 5: {
          auto obj = MaybeObject<host::Method, hostmodel::DDMethod>(in, name, hostmodel::ItemKind::Method);
          dd.ComputeMethodValidity(k, m, name, obj);
          break;
        }
        case 6: {
          auto obj = MaybeObject<host::Method, hostmodel::DDMethod>(in, name, hostmodel::ItemKind::Method);
          dd.ComputeMethodAttrs(k, m, name, obj);
          break;
        }
        case 7: {
          auto obj = MaybeObject<host::Menu, hostmodel::DDMenu>(in, name, hostmodel::ItemKind::Menu);
          dd.ComputeMenuAttrs(k, m, name, obj);
          break;
        }
        case 8: {
          auto obj = MaybeObject<host::Command, hostmodel::DDCommand>(in, name, hostmodel::ItemKind::Command);
          dd.ComputeCmdAttrs(k, m, name, obj);
          break;
        }
        case 9: {
          auto obj = MaybeObject<host::Array, hostmodel::DDArray>(in, name, hostmodel::ItemKind::Array);
          dd.ComputeArrayAttrs(k, m, name, obj);
          break;
        }
        case 10: {
          auto obj = MaybeObject<host::Collection, hostmodel::DDCollection>(in, name, hostmodel::ItemKind::Collection);
          dd.ComputeCollectionAttrs(k, m, name, obj);
          break;
        }
        case 11: {
          Ptr<hostmodel::DDItem> obj = MaybeObject<host::Variable, hostmodel::DDItem>(in, name, hostmodel::ItemKind::Variable);
          dd.ComputeEditDisplayAttrs(k, m, name, obj);
          dd.ComputeRefreshSpecifier(k, m, name, obj);
          dd.ComputeUnitSpecifier(k, m, name, obj);
          dd.ComputeWriteAsOneSpecifier(k, m, name, obj);
          break;
        }
        case 12: {
          // A body run as the host runs it, a step failing where the input says.
          runtime.SetFailAt(static_cast<int>(in.Below(40)));
          runtime.Execute(name, in.Byte() % 8 == 0);
          runtime.ClearTrace();
          break;
        }
        case 13: {
          if (in.Bool()) {
            device::Fault f;
            f.kind = static_cast<device::FaultKind>(in.Below(3));
            f.response_code = in.Byte();
            quendal->InjectFault(1 + static_cast<int>(in.Below(8)), f);
          } else {
            quendal->Advance(std::chrono::milliseconds(in.Below(5000)));
          }
          break;
        }
        case 14: {
          // Init operations again: they register anew and must not mind.
          hostmodel::DDRefList& commands = h.command_list();
          hostmodel::DDRefList& relations = h.relation_list();
          switch (in.Byte() % 4) {
            case 0: dd.InitVariables(m, commands, relations); break;
            case 1: dd.InitMethods(m, commands, relations); break;
            case 2: dd.InitMenus(m, commands, relations); break;
            default: dd.InitCommands(m, commands, relations); break;
          }
          break;
        }
        default: {
          Ptr<hostmodel::DDMethod> obj = MaybeObject<host::Method, hostmodel::DDMethod>(in, name, hostmodel::ItemKind::Method);
          hostmodel::VBool in_abort = in.Bool() ? hostmodel::kTrue : hostmodel::kFalse;
          dd.ExecuteMethodBody(k, m, name, obj, in_abort);
          break;
        }
      }
    } catch (const std::exception&) {
      // Host calls refused inside a body come back as exceptions: the host's
      // answer to a hostile value, not a fault of the module.
    }
  }
  return 0;
}
