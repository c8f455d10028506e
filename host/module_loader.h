#pragma once
// Loads a device-description module file through its four exports.
#include <memory>
#include <stdexcept>
#include <string>

#include "hostmodel/module.h"

namespace host {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoadedModule {
 public:
  // Loads the file and creates both classes; throws HostError with the reason.
  static std::unique_ptr<LoadedModule> Load(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  hostmodel::IDDDataModel& data_model() { return *data_model_; }
  hostmodel::IKernelInformation& kernel_information() { return *kernel_information_; }
  const std::string& path() const { return path_; }
  // Asks the module whether it may be unloaded (DllCanUnloadNow).
  bool CanUnloadNow() const;
  void* Symbol(const char* name) const;

 private:
  LoadedModule() = default;
  std::string path_;
  void* handle_ = nullptr;
  std::shared_ptr<hostmodel::IDDDataModel> data_model_;
  std::shared_ptr<hostmodel::IKernelInformation> kernel_information_;
};

// The module file next to the ddhost executable: <exe dir>/../lib/DDCQMV_HF3A90401.so
std::string DefaultModulePath();

}  // namespace host
