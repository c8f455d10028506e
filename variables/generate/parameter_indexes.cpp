// Writes the parameter index of every variable, by registration position,
// as a header the method bodies include: their steps name parameters and
// the compiler finds the index, without every method file compiling every
// row. Run by the build whenever a row changes.
#include <cstdio>
#include <fstream>

#include "variables/catalogue.h"

namespace {

// Taken from the rows while compiling, so that the generator needs none of
// the module's code at run time.
constexpr auto kIndexes = [] {
  std::array<std::int32_t, quendal::variables::kVariableCount> indexes{};
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    indexes[i] = quendal::variables::kRowsByPosition[i]->index;
  }
  return indexes;
}();

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "#pragma once\n"
           "// Generated from the variables' rows by variables/generate/parameter_indexes.cpp:\n"
           "// the parameter index of each variable by registration position, -1 for none.\n"
           "#include <cstdint>\n\n"
           "namespace quendal::variables::generated {\n\n"
           "inline constexpr std::int32_t kIndexByPosition[] = {\n";
    for (std::size_t i = 0; i < kIndexes.size(); ++i) {
      out << "    " << kIndexes[i] << ",  // " << quendal::catalog::kVariableNames[i] << "\n";
    }
    out << "};\n\n}  // namespace quendal::variables::generated\n";
    if (!out) return 1;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1;
}
