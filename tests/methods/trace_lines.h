#pragma once
// Expected trace lines, written in the words of the device description's
// methods: read, copy, set, save, write.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support::expect {

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Lines& operator+=(Lines& a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string Q(const std::string& s) { return nlohmann::json(s).dump(); }
inline std::string N(double v) { return nlohmann::json(v).dump(); }

inline Lines Get(const std::string& name, int value) {
  return {"GetInt(" + Q(name) + ") -> " + std::to_string(value)};
}
inline Lines Mode(int value) { return Get("loc_isOnline", value); }
inline Lines GetLong(const std::string& name, int value) {
  return {"GetLong(" + Q(name) + ") -> " + std::to_string(value)};
}
inline Lines GetFloat(const std::string& name, double value) {
  return {"GetFloat(" + Q(name) + ") -> " + N(value)};
}
// copy A to B
inline Lines Copy(const std::string& from, const std::string& to) {
  return {"AssignVar(" + Q(to) + ", " + Q(from) + ")"};
}
inline Lines Set(const std::string& name, int value) {
  return {"AssignInt(" + Q(name) + ", " + std::to_string(value) + ")"};
}
inline Lines SetFloat(const std::string& name, float value) {
  return {"AssignFloat(" + Q(name) + ", " + N(value) + ")"};
}
inline Lines SetDouble(const std::string& name, double value) {
  return {"AssignDouble(" + Q(name) + ", " + N(value) + ")"};
}
inline Lines Save() { return {"SaveValues()"}; }
inline Lines Checked(const std::string& line, bool aborted = false) {
  return {line, std::string("IsAborted() -> ") + (aborted ? "1" : "0")};
}
inline Lines Command(int number, bool aborted = false) {
  return Checked("SendCommand(" + std::to_string(number) + ")", aborted);
}
inline Lines Write(int index, bool aborted = false) {
  return Set("variable_array_index", index) + Save() + Command(171, aborted);
}
inline Lines WriteWithoutSave(int index) { return Set("variable_array_index", index) + Command(171); }
inline Lines Read(int index, bool aborted = false) {
  return Set("variable_array_index", index) + Save() + Command(170, aborted);
}
inline Lines ReadWithoutSave(int index) { return Set("variable_array_index", index) + Command(170); }
// Built-in 3001 with the five codes of `text` (the rest 0).
inline Lines Text(const std::string& variable, const std::string& text) {
  std::string codes;
  for (std::size_t k = 0; k < 5; ++k) {
    codes += (k ? ", " : "") + std::to_string(k < text.size() ? static_cast<int>(text[k]) : 0);
  }
  return Checked("CallBuiltin2(3001, " + Q(variable) + ", [" + codes + "])");
}
// When the run aborts outside abort mode: the abort sequence with no
// registered abort methods.
inline Lines AbortSequence() { return {"AbortMethods() -> []", "AbortMethods() -> []"}; }

}  // namespace testing_support::expect
