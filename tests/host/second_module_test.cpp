// The host knows a module only through its exports and its registration:
// a second, minimal module loads through the same loader and computes its
// one item.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/module_loader.h"

namespace {

TEST(SecondModule, LoadsThroughItsOwnRegistrationAndComputesItsItem) {
  const auto registry = std::filesystem::temp_directory_path() /
                        ("second-module-classes-" + std::to_string(::getpid()));
  std::filesystem::remove(registry);
  const char* before = std::getenv("DDHOST_CLASS_REGISTRY");
  const std::string kept = before ? before : "";
  ::setenv("DDHOST_CLASS_REGISTRY", registry.c_str(), 1);

  auto module = host::LoadedModule::Load(SECOND_MODULE_PATH);
  EXPECT_EQ(module->kernel_information().DeviceName(), "Second module");
  host::Host h(*module);
  auto greeting = h.ComputeVariable("greeting");
  ASSERT_TRUE(greeting);
  EXPECT_EQ(greeting->label, "Hello from the second module");

  // The module registered itself once, in the registry the host reads.
  std::ifstream in(registry);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("SecondModule.DDDataModel"), std::string::npos) << all;

  if (before) ::setenv("DDHOST_CLASS_REGISTRY", kept.c_str(), 1); else ::unsetenv("DDHOST_CLASS_REGISTRY");
  std::filesystem::remove(registry);
}

}  // namespace
