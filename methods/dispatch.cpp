// The method frame: attributes, validity and body dispatch of the 119 methods.
#include <array>

#include "catalog/registry.h"
#include "catalog/texts.h"
#include "methods/run.h"
#include "methods/methods.h"

namespace quendal::methods {
namespace {

struct MethodText {
  std::string_view name;
  std::string_view label;
};

// Every other method has the empty label.
constexpr MethodText kLabels[] = {
    {"ReadTableFromDevice_00", "ReadTableFromDevice_00"},
    {"ReadTableFromDevice_01", "ReadTableFromDevice_01"},
    {"WriteTableToDevice_00", "WriteTableToDevice_00"},
    {"WriteTableToDevice_01", "WriteTableToDevice_01"},
    {"abort_ReadTableFromDevice_00", "abort_ReadTableFromDevice_00"},
    {"abort_ReadTableFromDevice_01", "abort_ReadTableFromDevice_01"},
    {"abort_WriteTableToDevice_00", "WriteTableToDevice_00"},
    {"abort_WriteTableToDevice_01", "WriteTableToDevice_01"},
    {"__DDC__init_upload", "__DDC__init_upload"},
    {"__DDC__init_download", "__DDC__init_download"},
};

// Methods whose help is set, to the empty text.
constexpr std::string_view kEmptyHelp[] = {
    "post_edit_Param_VolumeUnit_00",     "post_edit_Param_VolumeUnit_01",
    "post_edit_Param_HeightUnit_00",     "post_edit_Param_HeightUnit_01",
    "post_edit_Param_AI_Unit_0_online",  "post_edit_Param_AI_Unit_0_offline",
    "post_edit_Param_AI_Unit_1_online",  "post_edit_Param_AI_Unit_1_offline",
    "post_read_isOnline",
};

// Each method's label and whether its help is set, by registration position,
// found while compiling.
struct MethodAttrs {
  std::string_view label;
  bool empty_help = false;
};

constexpr std::array<MethodAttrs, catalog::kMethodNames.size()> AttrsByPosition() {
  std::array<MethodAttrs, catalog::kMethodNames.size()> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string_view name = catalog::kMethodNames[i];
    for (const auto& m : kLabels) {
      if (m.name == name) all[i].label = m.label;
    }
    for (auto n : kEmptyHelp) {
      if (n == name) all[i].empty_help = true;
    }
  }
  return all;
}
constexpr auto kAttrsByPosition = AttrsByPosition();

// The common method-class routine: flags 0 to 10 cleared, in order.
void ClearMethodClass(hostmodel::DDMethodClass& flags) {
  for (int i = 0; i <= 10; ++i) flags.SetFlag(i, hostmodel::kFalse);
}

const std::array<Body, catalog::kMethodNames.size()>& BodiesByIndex() {
  static const auto table = [] {
    std::array<Body, catalog::kMethodNames.size()> t{};
    for (auto family : {HookBodies(), TableBodies(), PostEditBodies(), PostWriteBodies(),
                        ConfigurationBodies()}) {
      for (const auto& def : family) {
        t[static_cast<std::size_t>(def.name.position())] = def.body;
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

bool ComputeAttrs(int index, hostmodel::Kernel&, hostmodel::ComponentModel&,
                  hostmodel::Ptr<hostmodel::DDMethod>& obj) {
  const MethodAttrs& attrs = kAttrsByPosition[static_cast<std::size_t>(index)];
  obj->SetLabel(catalog::StaticText(attrs.label));
  if (attrs.empty_help) obj->SetHelp(catalog::EmptyText());
  ClearMethodClass(*obj->Class());
  obj->Class()->SetFlag(8, hostmodel::kTrue);
  return true;
}

// No method is ever made invalid: the validity stays what the host holds.
bool ApplyValidity(int, hostmodel::Kernel&, hostmodel::ComponentModel&,
                   hostmodel::Ptr<hostmodel::DDMethod>&) {
  return true;
}

void ExecuteBody(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                 const std::string& name, hostmodel::Ptr<hostmodel::DDMethod>& obj,
                 hostmodel::VBool& in_abort) {
  const int index = catalog::kMethods.Find(name);
  if (index < 0) return;
  Body body = BodiesByIndex()[static_cast<std::size_t>(index)];
  if (body == nullptr) return;
  Run run(kernel, model, name, obj, in_abort);
  try {
    body(run);
  } catch (const BodyEnded&) {
    // The abort sequence already ran.
  }
}

}  // namespace quendal::methods
