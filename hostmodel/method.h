/*
 * Abstract host interfaces for methods and their runs. DDMethod is the item itself, with a label,
 * help, class flags and a validity. DDMethodContext is what a running method body uses to read and
 * assign the host's values by name, send commands, save values, wait with a prompt, and set its
 * error masks and options. DDMethodContextEx, reached through AsEx, adds built-in calls identified
 * by number. DDCharArray and DDLocalValues are host objects that a body fills and then hands to
 * those calls.
 */
#pragma once
// Methods and the host's method runtime.
#include <cstdint>
#include <string>
#include <vector>

#include "hostmodel/items.h"

namespace hostmodel {

class DDMethodClass {
 public:
  virtual ~DDMethodClass() = default;
  // Sets the flag at the given index of the method's class.
  virtual void SetFlag(std::int32_t index, VBool flag) = 0;
};

class DDMethod {
 public:
  virtual ~DDMethod() = default;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDItem> AsItem() = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual Ptr<DDMethodClass> Class() = 0;
  virtual VBool Validity() const = 0;
};

// A character array handed to extended built-in 3001.
class DDCharArray {
 public:
  virtual ~DDCharArray() = default;
  virtual void SetLength(std::int32_t length) = 0;
  // Each position takes an integer character code, not a char.
  virtual void SetAt(std::int32_t index, std::int32_t code) = 0;
};

// Keyed references to a body's local integers, shown in prompts.
class DDLocalValues {
 public:
  virtual ~DDLocalValues() = default;
  // Takes the integer's address, not its value.
  virtual void Add(const std::string& key, std::int32_t* value) = 0;
};

class DDMethodContextEx;

// One run's view of the host's values and device link.
class DDMethodContext {
 public:
  virtual ~DDMethodContext() = default;
  // The getters read a named value in three widths: a 16-bit integer, a 32-bit integer and a
  // double.
  virtual std::int16_t GetInt(const std::string& name) = 0;
  virtual std::int32_t GetLong(const std::string& name) = 0;
  virtual double GetFloat(const std::string& name) = 0;
  virtual std::int16_t AssignInt(const std::string& name, std::int16_t value) = 0;
  virtual std::int16_t AssignFloat(const std::string& name, float value) = 0;
  virtual std::int16_t AssignDouble(const std::string& name, double value) = 0;
  // Copies one named value into another by name, with no value passing through the caller.
  virtual std::int16_t AssignVar(const std::string& destination, const std::string& source) = 0;
  virtual std::int16_t AssignCallback(const std::string& name, std::int32_t value) = 0;
  virtual std::int32_t SaveValues() = 0;
  virtual std::int32_t SendCommand(std::int32_t number) = 0;
  virtual std::int16_t IsAborted() = 0;
  virtual std::int16_t AddAbortMethod(const std::string& name) = 0;
  virtual Ptr<DDRefList> AbortMethods() = 0;
  // Takes the wait in whole seconds, together with the prompt text and an option.
  virtual void Delay(std::int32_t seconds, const std::string& prompt, std::int32_t option) = 0;
  virtual void SetLocalValues(Ptr<DDLocalValues> locals) = 0;
  virtual void SetCommErrorMask(std::int32_t mask, std::int32_t option) = 0;
  virtual void SetResponseCodeMask(std::int32_t mask, std::int32_t option) = 0;
  virtual void SetErrorOptionA(std::int32_t value) = 0;
  virtual void SetErrorOptionB(std::int32_t value) = 0;
  virtual void SetErrorOptionC(std::int32_t value) = 0;
  // The same run seen through its extended interface.
  virtual Ptr<DDMethodContextEx> AsEx() = 0;
};

class DDMethodContextEx {
 public:
  virtual ~DDMethodContextEx() = default;
  // Built-ins are chosen by a numeric id; the two forms differ only in the extra DDCharArray
  // argument.
  virtual Variant CallBuiltin1(std::int32_t id, const Variant& argument) = 0;
  virtual Variant CallBuiltin2(std::int32_t id, const Variant& argument, Ptr<DDCharArray> array) = 0;
};

}  // namespace hostmodel
