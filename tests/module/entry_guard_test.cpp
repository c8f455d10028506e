// The module's entry points under calls a careless host makes: no item
// object to compute into, and a class registry that is not what it seems.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "hostmodel/module.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using hostmodel::Ptr;
using testing_support::LoadHost;

// Every compute operation with an item object, given none, answers with no
// object (or "not valid") and leaves the host's error log as it was: it must
// not touch memory it was not given.
TEST(EntryGuard, EveryComputeOperationRefusesAMissingItemObject) {
  auto h = LoadHost();
  auto& dd = h->dd();
  hostmodel::Kernel& k = *h;
  hostmodel::ComponentModel& m = *h;
  const std::size_t errors_before = h->errors().texts.size();
  for (const char* name : {"Param_AI_Tag_0", "Param_AI_LowerRange_0", "Menu_Main", "Cmd_170",
                           "WriteTableToDevice_00", "Param_Calc_LinX_1_0", "", "no such item"}) {
    SCOPED_TRACE(name);
    Ptr<hostmodel::DDVariable> var;
    Ptr<hostmodel::DDMethod> method;
    Ptr<hostmodel::DDMenu> menu;
    Ptr<hostmodel::DDCommand> command;
    Ptr<hostmodel::DDArray> array;
    Ptr<hostmodel::DDCollection> collection;
    EXPECT_EQ(dd.ComputeVarAttrs(k, m, name, var), nullptr);
    EXPECT_EQ(dd.ComputeVarType(k, m, name, var), nullptr);
    EXPECT_EQ(dd.ComputeVarValidity(k, m, name, var), hostmodel::kFalse);
    EXPECT_EQ(dd.ComputeMethodValidity(k, m, name, method), hostmodel::kFalse);
    EXPECT_EQ(dd.ComputeMethodAttrs(k, m, name, method), nullptr);
    EXPECT_EQ(dd.ComputeMenuAttrs(k, m, name, menu), nullptr);
    EXPECT_EQ(dd.ComputeCmdAttrs(k, m, name, command), nullptr);
    EXPECT_EQ(dd.ComputeArrayAttrs(k, m, name, array), nullptr);
    EXPECT_EQ(dd.ComputeCollectionAttrs(k, m, name, collection), nullptr);
  }
  // Every registered item by its own name, as the fuzzer found them.
  for (const auto& item : h->registry().items) {
    Ptr<hostmodel::DDVariable> var;
    Ptr<hostmodel::DDMethod> method;
    Ptr<hostmodel::DDMenu> menu;
    Ptr<hostmodel::DDCommand> command;
    Ptr<hostmodel::DDArray> array;
    Ptr<hostmodel::DDCollection> collection;
    const std::string& name = item->name();
    EXPECT_EQ(dd.ComputeVarAttrs(k, m, name, var), nullptr) << name;
    EXPECT_EQ(dd.ComputeVarValidity(k, m, name, var), hostmodel::kFalse) << name;
    EXPECT_EQ(dd.ComputeMethodValidity(k, m, name, method), hostmodel::kFalse) << name;
    EXPECT_EQ(dd.ComputeMethodAttrs(k, m, name, method), nullptr) << name;
    EXPECT_EQ(dd.ComputeMenuAttrs(k, m, name, menu), nullptr) << name;
    EXPECT_EQ(dd.ComputeCmdAttrs(k, m, name, command), nullptr) << name;
    EXPECT_EQ(dd.ComputeArrayAttrs(k, m, name, array), nullptr) << name;
    EXPECT_EQ(dd.ComputeCollectionAttrs(k, m, name, collection), nullptr) << name;
  }
  EXPECT_EQ(h->errors().texts.size(), errors_before);
  // The host goes on computing as before.
  EXPECT_TRUE(h->ComputeVariable("Param_AI_Tag_0"));
}

// The class registry as DllRegisterServer meets it in the field.
class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quendal_registry_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    file_ = dir_ / "classes";
    ::setenv("DDHOST_CLASS_REGISTRY", file_.c_str(), 1);
    handle_ = ::dlopen(QUENDAL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr);
    reg_ = reinterpret_cast<hostmodel::DllRegisterServerFn>(::dlsym(handle_, "DllRegisterServer"));
    unreg_ = reinterpret_cast<hostmodel::DllUnregisterServerFn>(::dlsym(handle_, "DllUnregisterServer"));
  }
  void TearDown() override {
    ::unsetenv("DDHOST_CLASS_REGISTRY");
    if (handle_) ::dlclose(handle_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Content() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      // The lock file beside the registry stays; nothing else may.
      if (e.path() != file_ && e.path().extension() != ".lock") out.push_back(e.path().filename().string());
    }
    return out;
  }

  fs::path dir_, file_;
  void* handle_ = nullptr;
  hostmodel::DllRegisterServerFn reg_ = nullptr;
  hostmodel::DllUnregisterServerFn unreg_ = nullptr;
};

TEST_F(RegistryFile, AFileThatNeverEndsALineIsRefusedAndLeftAsItWas) {
  const std::string endless(4 * 1024 * 1024, 'x');  // no newline anywhere
  Write(endless);
  EXPECT_EQ(reg_(), hostmodel::kE_FAIL);
  EXPECT_EQ(unreg_(), hostmodel::kE_FAIL);
  EXPECT_EQ(Content(), endless);
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(RegistryFile, AFolderInPlaceOfTheFileIsRefused) {
  fs::create_directories(file_);
  EXPECT_EQ(reg_(), hostmodel::kE_FAIL);
  EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(RegistryFile, OtherModulesLinesSurviveAndNoTemporaryFileStays) {
  const std::string other =
      "{00000000-0000-0000-0000-000000000001}\tOther.Class\t/x.so\n"
      "{00000000-0000-0000-0000-000000000002}\tLast.Class\t/y.so";  // last line unterminated
  Write(other);
  ASSERT_EQ(reg_(), hostmodel::kS_OK);
  const std::string registered = Content();
  EXPECT_EQ(registered.rfind(other + "\n", 0), 0u) << registered;
  EXPECT_NE(registered.find("DDCQMV_HF3A90401.DDDataModel"), std::string::npos);
  EXPECT_TRUE(Leftovers().empty());
  ASSERT_EQ(unreg_(), hostmodel::kS_OK);
  EXPECT_EQ(Content(), other + "\n");
}

}  // namespace
