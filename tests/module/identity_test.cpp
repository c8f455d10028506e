// KernelInformation, the resources and the component exports.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "module/classes.h"
#include "resources/resources.h"
#include "tests/support/fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunDdhost;

// Runs "info --json" and compares the whole document. Only server_path depends on where the built
// module lies, so it is filled in here rather than in the literal.
TEST(Identity, InfoReportsTheIdentityOfTheModule) {
  auto r = RunDdhost({"info", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto doc = nlohmann::ordered_json::parse(r.out);
  // canonical resolves links and relative parts, so the expected folder matches the form the
  // module reports for its own location.
  const auto expected_path = fs::canonical(fs::path(QUENDAL_MODULE_PATH).parent_path()).string();
  const auto expected = nlohmann::ordered_json::parse(R"({
    "device_name": "Display / Quendal / Tolvar / FW 1.03.zz",
    "device_description": "Process Display",
    "manufacturer": "Velmora",
    "local_version": " 1.4.188.38",
    "server_name": "DDCQMV_HF3A90401.dll",
    "server_path": "",
    "external_help_file": "",
    "std_menus": {"-1": "", "0": "", "1": "upload_variables", "2": "root_menu_offline",
                  "3": "root_menu_online", "4": "observe_menu", "5": "trend_menu", "6": "",
                  "7": "", "8": "", "9": "diagnosis_menu", "10": "", "11": "simulation_menu",
                  "12": "", "13": ""},
    "ext_menu_entries": {"0": 0, "1": 0, "2": 0},
    "icons": {"manufacturer": {"width": 32, "height": 32, "bits_per_pixel": 24},
              "device": {"width": 48, "height": 48, "bits_per_pixel": 24}}})");
  // want is a copy of the literal with the real folder put in, and SameJson compares it with
  // ddhost's entire output.
  auto want = expected;
  want["server_path"] = expected_path;
  EXPECT_TRUE(testing_support::SameJson(want, doc));
}

// Standard menu ids without an entry give an empty name rather than failing, including negatives
// and both int32 extremes. Id 11 checks one filled entry, and every extended menu index tried
// gives 0.
TEST(Identity, StandardMenusOutsideTheTableAreEmpty) {
  auto h = testing_support::LoadHost();
  auto& ki = h.module->kernel_information();
  for (int id : {-1, 0, 6, 7, 8, 10, 12, 13, 14, 100, -100, INT32_MAX, INT32_MIN}) {
    EXPECT_EQ(ki.StdMenuEntry(id), "") << id;
  }
  EXPECT_EQ(ki.StdMenuEntry(11), "simulation_menu");
  for (int i : {-1, 0, 1, 2, 3, 99}) EXPECT_EQ(ki.ExtMenuEntry(i), 0);
}

TEST(Identity, LocalVersionKeepsItsLeadingBlankUnlikeTheVersionBlock) {
  auto h = testing_support::LoadHost();
  // The kernel reports its local version with a leading blank. The version resource's
  // ProductVersion string has none, so the two differ.
  const std::string local = h.module->kernel_information().GetLocalVersion();
  EXPECT_EQ(local, " 1.4.188.38");
  std::string product;
  // Scans the version resource's key/value pairs. If ProductVersion were absent, product would
  // stay empty and the next check would fail.
  for (auto [key, value] : quendal::resources::Version().strings) {
    if (key == "ProductVersion") product = value;
  }
  EXPECT_EQ(product, "1.4.188.38");
  EXPECT_NE(local, product);
}

// Whether the index is in range or not, GetExtMenuDescription must write none of its three
// outputs, so the sentinels 42, "n" and "d" come back unchanged.
TEST(Identity, ExtMenuDescriptionLeavesItsArgumentsAsTheyCame) {
  auto h = testing_support::LoadHost();
  for (int index : {-1, 0, 1, 7}) {
    std::int32_t app = 42;
    std::string name = "n", description = "d";
    h.module->kernel_information().GetExtMenuDescription(index, app, name, description);
    EXPECT_EQ(app, 42);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(description, "d");
  }
}

// The module is copied into a folder whose name contains a blank and loaded from there. Its
// ServerPath must be that folder's canonical path with no trailing slash, both in-process and
// through ddhost's --module.
TEST(Identity, ServerPathIsTheFolderOfTheLoadedFileNotOfTheHost) {
  const fs::path dir = fs::temp_directory_path() / ("quendal_module_" + std::to_string(::getpid()));
  fs::create_directories(dir / "nested folder");
  const fs::path copy = dir / "nested folder" / "DDCQMV_HF3A90401.so";
  fs::copy_file(QUENDAL_MODULE_PATH, copy, fs::copy_options::overwrite_existing);
  {
    // The loaded module lives only in this block, so it is gone before ddhost runs and before the
    // folder is removed.
    auto module = host::LoadedModule::Load(copy.string());
    const std::string path = module->kernel_information().ServerPath();
    EXPECT_EQ(path, fs::canonical(dir / "nested folder").string());
    EXPECT_NE(path.back(), '/');
    // Asked anew on every read.
    EXPECT_EQ(module->kernel_information().ServerPath(), path);
  }
  // A separate ddhost process reports the copy's folder, not that of the executable running it.
  auto r = RunDdhost({"--module", copy.string(), "info", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["server_path"], fs::canonical(dir / "nested folder").string());
  fs::remove_all(dir);
}

// Each icon must be square at its size with 24 bits per pixel, so it holds width * height * 3
// bytes: 32 * 32 * 3 = 3072 for the manufacturer and 48 * 48 * 3 = 6912 for the device.
TEST(Identity, IconsAreRealPicturesOfTheirSizes) {
  auto h = testing_support::LoadHost();
  auto& ki = h.module->kernel_information();
  auto maker = ki.ManufacturerIcon();
  auto device = ki.DeviceIcon();
  ASSERT_TRUE(maker && device);
  // Two reads give distinct Picture objects.
  EXPECT_NE(maker.get(), ki.ManufacturerIcon().get());  // a new picture on every read
  const std::tuple<std::shared_ptr<hostmodel::Picture>, int> cases[] = {{maker, 32}, {device, 48}};
  for (const auto& [pic, size] : cases) {
    EXPECT_EQ(pic->width, size);
    EXPECT_EQ(pic->height, size);
    EXPECT_EQ(pic->bits_per_pixel, 24);
    EXPECT_EQ(pic->pixels.size(), static_cast<std::size_t>(size * size * 3));
    std::set<std::uint8_t> distinct(pic->pixels.begin(), pic->pixels.end());
    // A one-colour picture would have at most three distinct byte values, so more than three shows
    // the icon is drawn.
    EXPECT_GT(distinct.size(), 3u);  // drawn, not blank
  }
}

TEST(Identity, ResourcesHoldTheStringVersionTypeLibraryAndIdentifierRecords) {
  using namespace quendal::resources;
  EXPECT_EQ(LoadString(1000), "VELMORA");
  const auto& v = Version();
  EXPECT_EQ(v.language, 0x0409);
  EXPECT_EQ(v.code_page, 0x04B0);
  EXPECT_EQ(std::vector<int>(v.file_version, v.file_version + 4), (std::vector<int>{1, 4, 188, 38}));
  // The binary product version is 1,4,0,188, while the ProductVersion string reads 1.4.188.38.
  // Both are pinned exactly as they stand.
  EXPECT_EQ(std::vector<int>(v.product_version, v.product_version + 4),
            (std::vector<int>{1, 4, 0, 188}));
  const std::vector<std::pair<std::string_view, std::string_view>> strings = {
      {"CompanyName", "Velmora"},
      {"ProductName", "Display / Quendal / Tolvar / FW 1.03.zz"},
      {"FileVersion", "1.04.0188"},
      {"ProductVersion", "1.4.188.38"},
      {"InternalName", "DDCQMV_HF3A90401"},
      {"OriginalFilename", "DDCQMV_HF3A90401.dll"},
      {"OLESelfRegister", ""}};
  EXPECT_EQ(v.strings, strings);
  EXPECT_EQ(TypeLib().name, "DDCQMV_HF3A90401");
  EXPECT_EQ(TypeLib().major, 1);
  EXPECT_EQ(TypeLib().minor, 0);
  // The type library resource with id 1 must be present.
  EXPECT_FALSE(FindResource(kTypeLib, 1).empty());

  const std::pair<std::string_view, hostmodel::Guid> records[] = {
      {kIidDataModel, quendal::module::kIID__DDDataModel},
      {kIidKernelInformation, quendal::module::kIID__KernelInformation}};
  // Each identifier record is 20 bytes. The first four bytes hold the little-endian 32-bit value
  // 16. Then comes the GUID: data1 in four little-endian bytes, data2 and data3 in two each, and
  // data4 as eight bytes in order, since 4 + 4 + 2 + 2 + 8 = 20.
  for (const auto& [type, guid] : records) {
    auto bytes = FindResource(type, 1);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 16);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    // The top byte is widened to uint32 before the shift by 24, so a byte of 0x80 or more cannot
    // shift into the sign bit of int.
    EXPECT_EQ(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (std::uint32_t(bytes[7]) << 24), guid.data1);
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), guid.data2);
    EXPECT_EQ(bytes[10] | (bytes[11] << 8), guid.data3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[12 + i], guid.data4[i]);
  }
  // There is no icon group with id 102, and LoadIcon with the unknown id 999 returns null.
  EXPECT_TRUE(FindResource(kIconGroup, 102).empty());
  EXPECT_EQ(LoadIcon(999), nullptr);
}

TEST(Identity, ExportsCreateBothClassesAndTrackLiveObjects) {
  // A copy of its own, so that instances other tests keep alive do not count.
  const fs::path dir = fs::temp_directory_path() / ("quendal_unload_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path copy = dir / "DDCQMV_HF3A90401.so";
  fs::copy_file(QUENDAL_MODULE_PATH, copy, fs::copy_options::overwrite_existing);
  void* handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  auto get = reinterpret_cast<hostmodel::DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
  auto can_unload = reinterpret_cast<hostmodel::DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
  ASSERT_TRUE(get && can_unload);
  void* out = nullptr;
  const hostmodel::Guid unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // An unknown class id gives CLASS_E_CLASSNOTAVAILABLE and leaves out null.
  EXPECT_EQ(get(&unknown, &hostmodel::kIID_IDDDataModel, &out), hostmodel::kCLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(get(&quendal::module::kCLSID_DDDataModel, &hostmodel::kIID_IDDDataModel, &out),
            hostmodel::kS_OK);
  auto* factory = static_cast<hostmodel::IClassFactory*>(out);
  // The data model class's factory refuses the kernel information interface and returns null.
  EXPECT_EQ(factory->CreateInstance(hostmodel::kIID_IKernelInformation), nullptr);
  {
    auto instance = factory->CreateInstance(hostmodel::kIID_IDDDataModel);
    ASSERT_TRUE(instance);
    // While an instance is alive, DllCanUnloadNow answers S_FALSE. Once the block ends and the
    // instance is released, it answers S_OK.
    EXPECT_EQ(can_unload(), hostmodel::kS_FALSE);
  }
  EXPECT_EQ(can_unload(), hostmodel::kS_OK);
  ::dlclose(handle);
  fs::remove_all(dir);
}

// DDHOST_CLASS_REGISTRY points the module at a file seeded with one foreign line. After two
// registrations the file holds that line plus one line per class. Unregistering leaves only the
// foreign line.
TEST(Identity, RegisterServerWritesAndUnregisterServerRemovesTheClasses) {
  const fs::path file = fs::temp_directory_path() / ("quendal_classes_" + std::to_string(::getpid())) / "classes";
  ::setenv("DDHOST_CLASS_REGISTRY", file.c_str(), 1);
  {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file) << "{00000000-0000-0000-0000-000000000001}\tOther.Class\t/x.so\n";
  }
  void* handle = ::dlopen(QUENDAL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  auto reg = reinterpret_cast<hostmodel::DllRegisterServerFn>(::dlsym(handle, "DllRegisterServer"));
  auto unreg = reinterpret_cast<hostmodel::DllUnregisterServerFn>(::dlsym(handle, "DllUnregisterServer"));
  // Reads the file afresh on each call. getline drops the newlines, so the lines compare without
  // them.
  auto lines = [&] {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  ASSERT_EQ(reg(), hostmodel::kS_OK);
  ASSERT_EQ(reg(), hostmodel::kS_OK);  // registering again does not duplicate
  auto after = lines();
  // Three lines are one foreign line plus the two classes; a second registration that appended
  // again would give five.
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], "{00000000-0000-0000-0000-000000000001}\tOther.Class\t/x.so");
  EXPECT_NE(after[1].find("DDCQMV_HF3A90401.DDDataModel"), std::string::npos);
  EXPECT_NE(after[2].find("DDCQMV_HF3A90401.KernelInformation"), std::string::npos);
  // The class line names the module's own file.
  EXPECT_NE(after[2].find("DDCQMV_HF3A90401.so"), std::string::npos);
  ASSERT_EQ(unreg(), hostmodel::kS_OK);
  EXPECT_EQ(lines().size(), 1u);
  ::unsetenv("DDHOST_CLASS_REGISTRY");
  ::dlclose(handle);
  // Removing the parent folder also removes the registry file and anything written beside it.
  fs::remove_all(file.parent_path());
}

}  // namespace
