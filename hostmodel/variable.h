/*
 * Declares the abstract interfaces through which a variable and its type description are filled
 * in. A DDVariable carries its label, help, validity, handling flags, post-edit/read/write action
 * lists and a DDTypeSpec. The type spec holds the code, size, scaling, formats, indexed limits and
 * the enumeration and bit-enumeration entries. A bit-enumeration entry can point to a flag class,
 * an action and a DDStatusClass, whose DDOutputClassList collects DDOutputClass entries. Every
 * object is passed as a shared pointer (Ptr), and every flag is a VBool, so true must be kTrue
 * (-1) and not 1.
 */
#pragma once
// The host's variable object and the parts of its type description.
#include <cstdint>
#include <string>

#include "hostmodel/items.h"

namespace hostmodel {

class DDItem;
class DDRefList;

// A set of flags addressed by index; the index meanings are not given here.
class DDVariableClass {
 public:
  virtual ~DDVariableClass() = default;
  virtual void SetFlag(std::int32_t index, VBool flag) = 0;
};

class DDOutputClass {
 public:
  virtual ~DDOutputClass() = default;
  virtual void SetKind(std::int32_t kind) = 0;
  virtual void SetFlag(std::int32_t index, VBool flag) = 0;
};

class DDOutputClassList {
 public:
  virtual ~DDOutputClassList() = default;
  virtual void Add(Ptr<DDOutputClass> entry) = 0;
};

class DDStatusClass {
 public:
  virtual ~DDStatusClass() = default;
  virtual void SetFlag(std::int32_t index, VBool flag) = 0;
  // The status class holds its output classes as one list object; OutputClasses hands it back so
  // entries can be added to it through DDOutputClassList::Add.
  virtual void SetOutputClasses(Ptr<DDOutputClassList> list) = 0;
  virtual Ptr<DDOutputClassList> OutputClasses() = 0;
};

class DDEnumValue {
 public:
  virtual ~DDEnumValue() = default;
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::string Description() const = 0;
};

class DDBitEnumValue {
 public:
  virtual ~DDBitEnumValue() = default;
  virtual void SetValue(std::int32_t mask) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual void SetAction(Ptr<DDItemRef> action) = 0;          // nothing: nullptr
  virtual void SetClass(Ptr<DDVariableClass> flags) = 0;      // nothing: nullptr
  virtual void SetStatusClass(Ptr<DDStatusClass> status) = 0;  // nothing: nullptr
  virtual Ptr<DDStatusClass> StatusClass() = 0;
};

class DDTypeSpec {
 public:
  virtual ~DDTypeSpec() = default;
  virtual void SetTypeCode(std::int32_t code) = 0;
  virtual void SetSize(std::int16_t size) = 0;
  virtual void SetScalingFactor(const Variant& factor) = 0;
  virtual void SetDisplayFormat(const std::string& format) = 0;
  virtual void SetEditFormat(const std::string& format) = 0;
  virtual void SetArithmeticOption(std::int16_t option) = 0;
  // The index picks which minimum is set; the Variant's alternative carries the limit's width
  // along with its value.
  virtual void SetMinValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetMaxValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetEnumBound(std::int32_t bound) = 0;
  // Entries are keyed by their value, and EnumValue looks an entry up by that same key.
  virtual void AddEnumValue(std::int32_t value, Ptr<DDEnumValue> entry) = 0;
  virtual void SetBitEnumBound(std::int32_t bound) = 0;
  // Bit-enumeration entries are keyed by their mask rather than by a plain value.
  virtual void AddBitEnumValue(std::int32_t mask, Ptr<DDBitEnumValue> entry) = 0;
  // The entry of that value, or nullptr.
  virtual Ptr<DDEnumValue> EnumValue(std::int32_t value) = 0;
};

class DDVariable {
 public:
  virtual ~DDVariable() = default;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDItem> AsItem() = 0;

  virtual void SetValidity(VBool valid) = 0;
  virtual VBool Validity() const = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  // Returns the variable's flag set, which is then filled in through DDVariableClass::SetFlag.
  virtual Ptr<DDVariableClass> Class() = 0;
  virtual void SetHandling(std::int32_t index, VBool flag) = 0;
  virtual Ptr<DDTypeSpec> TypeSpec() = 0;
  virtual void SetTypeSpec(Ptr<DDTypeSpec> spec) = 0;
  virtual void SetPostEditActions(Ptr<DDRefList> list) = 0;
  virtual void SetPostReadActions(Ptr<DDRefList> list) = 0;
  virtual void SetPostWriteActions(Ptr<DDRefList> list) = 0;
  virtual void SetConstantUnit(const std::string& text) = 0;
  // The variable's current value.
  virtual Variant Value() = 0;
};

}  // namespace hostmodel
