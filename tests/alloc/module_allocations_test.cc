// The module makes nothing on the heap when the host asks it for an item:
// every allocation while an item is computed is the host's own (its objects,
// their texts, its lookups). An allocation is the module's when the nearest
// caller outside the C++ library lies in the module's file.
//
// Its own executable: it replaces the global operator new.
//
// Each allocation goes Note <- Allocate <- operator new <- its caller: no
// call here is inlined or made a jump, so the caller is the fourth frame.
#pragma GCC optimize("no-optimize-sibling-calls")
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/host.h"
#include "host/module_loader.h"

namespace {

struct Range {
  std::uintptr_t begin = 0, end = 0;
  bool Holds(std::uintptr_t a) const { return a >= begin && a < end; }
};

struct Ranges {
  std::array<Range, 8> module{}, library{};
  int modules = 0, libraries = 0;
};
Ranges ranges;

thread_local bool counting = false;
thread_local bool inside = false;
thread_local long module_allocations = 0;
thread_local long host_allocations = 0;

[[gnu::noinline]] void Note() {
  if (!counting || inside) return;
  inside = true;
  void* frames[24];
  const int n = ::backtrace(frames, 24);
  bool module = false;
  for (int i = 3; i < n; ++i) {
    const auto a = reinterpret_cast<std::uintptr_t>(frames[i]);
    bool in_library = false;
    for (int k = 0; k < ranges.libraries; ++k) in_library = in_library || ranges.library[k].Holds(a);
    if (in_library) continue;
    for (int k = 0; k < ranges.modules; ++k) module = module || ranges.module[k].Holds(a);
    break;
  }
  ++(module ? module_allocations : host_allocations);
  inside = false;
}

int Collect(dl_phdr_info* info, std::size_t, void*) {
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  const bool module = std::strstr(name, "DDCQMV_HF3A90401.so") != nullptr;
  const bool library = std::strstr(name, "libstdc++") != nullptr;
  if (!module && !library) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    Range r{info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz};
    if (module && ranges.modules < 8) ranges.module[ranges.modules++] = r;
    if (library && ranges.libraries < 8) ranges.library[ranges.libraries++] = r;
  }
  return 0;
}

}  // namespace

namespace {

[[gnu::noinline]] void* Allocate(std::size_t size) {
  Note();
  return std::malloc(size ? size : 1);
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Counted {
  long module = 0, host = 0, calls = 0;
};

class ModuleAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = host::LoadedModule::Load(QUENDAL_MODULE_PATH);
    host_ = std::make_unique<host::Host>(*module_);
    host_->Initialize();
    ranges = {};
    ::dl_iterate_phdr(Collect, nullptr);
    void* warm[4];
    ::backtrace(warm, 4);  // loads the unwinder before anything is counted
  }

  // Every item of the kind computed once to fill what the module keeps
  // (texts made on first use), then again under count.
  template <class F>
  Counted Count(hostmodel::ItemKind kind, F compute) {
    std::vector<std::string> names;
    for (const auto& item : host_->registry().items) {
      if (item->Ref()->Kind() == kind) names.push_back(item->name());
    }
    for (const auto& name : names) compute(name);
    host_->errors().texts.clear();
    Counted c;
    module_allocations = host_allocations = 0;
    counting = true;
    for (const auto& name : names) compute(name);
    counting = false;
    c.module = module_allocations;
    c.host = host_allocations;
    c.calls = static_cast<long>(names.size());
    return c;
  }

  std::unique_ptr<host::LoadedModule> module_;
  std::unique_ptr<host::Host> host_;
};

TEST_F(ModuleAllocations, NoneOfTheModulesOwnForAnyItemOfAnyKind) {
  ASSERT_GT(ranges.modules, 0) << "the module's code was not found among the loaded files";
  auto& h = *host_;
  using K = hostmodel::ItemKind;
  const std::vector<std::pair<const char*, Counted>> all = {
      {"variables", Count(K::Variable, [&](const std::string& n) { h.ComputeVariable(n); })},
      {"variable validity", Count(K::Variable, [&](const std::string& n) { h.ComputeVariableValidity(n); })},
      {"menus", Count(K::Menu, [&](const std::string& n) { h.ComputeMenu(n); })},
      {"methods", Count(K::Method, [&](const std::string& n) { h.ComputeMethod(n); })},
      {"method validity", Count(K::Method, [&](const std::string& n) { h.ComputeMethodValidity(n); })},
      {"commands", Count(K::Command, [&](const std::string& n) { h.ComputeCommand(n); })},
      {"arrays", Count(K::Array, [&](const std::string& n) { h.ComputeArray(n); })},
      {"collections", Count(K::Collection, [&](const std::string& n) { h.ComputeCollection(n); })},
  };
  for (const auto& [kind, c] : all) {
    EXPECT_GT(c.calls, 0) << kind;
    // The host's own objects do allocate: the count sees allocations at all.
    EXPECT_GT(c.host, 0) << kind;
    EXPECT_EQ(c.module, 0) << kind << ": " << c.module << " allocations by the module in " << c.calls
                           << " items (the host's: " << c.host << ")";
  }
}

// The count tells the module's allocations from the host's: a name the
// module makes as a std::string is seen.
TEST_F(ModuleAllocations, TheCountSeesWhatTheModuleMakes) {
  ASSERT_GT(ranges.modules, 0);
  module_allocations = host_allocations = 0;
  counting = true;
  auto attrs = host_->dd().GetCompilerAttrs();  // the module's make_shared
  counting = false;
  EXPECT_EQ(module_allocations, 1);
  EXPECT_EQ(host_allocations, 0);
  module_allocations = host_allocations = 0;
  counting = true;
  auto ref = host_->factory().NewItemRef();  // the host's make_shared
  counting = false;
  EXPECT_EQ(module_allocations, 0);
  EXPECT_EQ(host_allocations, 1);
}

}  // namespace
