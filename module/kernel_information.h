/*
 * Declares the class the module's class factory creates for the kernel information interface.
 * Every member overrides the interface, each answer is produced on request, and the class holds no
 * fields.
 */
#pragma once
// The module's KernelInformation class: identity, location, icons and the
// menus that play the host's standard roles.
#include "hostmodel/module.h"

namespace quendal::module {

class KernelInformation final : public hostmodel::IKernelInformation {
 public:
  KernelInformation();
  ~KernelInformation() override;

  std::string DeviceName() override;
  std::string DeviceDescription() override;
  std::string ManufacturerName() override;
  std::string GetLocalVersion() override;
  std::string ServerName() override;
  std::string ServerPath() override;
  std::string ExternalHelpFile() override;
  std::shared_ptr<hostmodel::Picture> ManufacturerIcon() override;
  std::shared_ptr<hostmodel::Picture> DeviceIcon() override;
  // Maps a standard host menu id to one of the module's menu names, or to an empty string when
  // none fills that role.
  std::string StdMenuEntry(std::int32_t menu_id) override;
  std::int32_t ExtMenuEntry(std::int32_t index) override;
  void GetExtMenuDescription(std::int32_t index, std::int32_t& application_id, std::string& name,
                             std::string& description) override;
};

}  // namespace quendal::module
