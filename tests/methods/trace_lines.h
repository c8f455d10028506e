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
// A number as a trace shows it: JSON, whole numbers without a fraction.
inline std::string N(double v) {
  if (v == static_cast<double>(static_cast<std::int64_t>(v))) return std::to_string(static_cast<std::int64_t>(v));
  return nlohmann::json(v).dump();
}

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
  return {line, std::string("IsAborted() -> ") + (aborted ? "-1" : "0")};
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
// A run the host starts inside another one, right after a command's reply:
// the post-read action of a variable the reply carried, two spaces further in.
inline Lines Nested(const std::string& method, const Lines& body) {
  Lines out = {"ExecuteMethodBody(" + Q(method) + ", false)", "GetMethodContext(" + Q(method) + ")"};
  out += body;
  for (auto& line : out) line = "  " + line;
  return out;
}
// A command whose reply carries variables with post-read actions: they run
// between the command and the body's abort check.
inline Lines CommandThen(int number, const Lines& post_read) {
  return Lines{"SendCommand(" + std::to_string(number) + ")"} + post_read + Lines{"IsAborted() -> 0"};
}
inline Lines WriteThen(int index, const Lines& post_read) {
  return Set("variable_array_index", index) + Save() + CommandThen(171, post_read);
}
inline Lines ReadThen(int index, const Lines& post_read) {
  return Set("variable_array_index", index) + Save() + CommandThen(170, post_read);
}

// The sources of the outputs and relays carry their online post-edit action
// as post-read action, so writing a source runs it. For a source of 0 (no
// unit) with relay function 0 it only writes the follower's values again.
inline const char* const kSourceNames[] = {"Param_AO_Source_0", "Param_AO_Source_1", "Param_Relay_Source_0",
                                           "Param_Relay_Source_1"};
inline const int kSourceIndexes[] = {16400, 16401, 20496, 20497};
inline Lines WriteClearedSource(int k) {
  const std::string source = kSourceNames[k];
  const std::string n = std::to_string(k % 2);
  Lines action = Mode(1) + Get(source, 0);
  if (k < 2) {
    action += Write(16432 + k) + Write(16448 + k);
  } else {
    action += Get("Param_Relay_Function_" + n, 0) + Write(20512 + k % 2) + Get(source, 0) +
              Write(20528 + k % 2) + Write(20544 + k % 2) + Write(20560 + k % 2);
  }
  return WriteThen(kSourceIndexes[k], Nested("post_edit_" + source + "_online", action));
}

// When the run aborts outside abort mode: the abort sequence with no
// registered abort methods.
inline Lines AbortSequence() { return {"AbortMethods() -> []", "AbortMethods() -> []"}; }

}  // namespace testing_support::expect
