/*
 * Abstract host objects for a device command's layout. A command has a number, an operation, a
 * list of transactions and a list of response codes. Each transaction has a number and request and
 * reply lists of data items; a data item is a constant or a reference, with a mask and two flags.
 * The module fills these through the setters, and the getters return the lists.
 */
#pragma once
// Command layouts: transactions, data items and response codes.
#include <cstdint>
#include <string>

#include "hostmodel/items.h"

namespace hostmodel {

class DDDataItem {
 public:
  virtual ~DDDataItem() = default;
  virtual void SetKind(std::int32_t kind) = 0;  // 0 constant, 1 reference
  virtual void SetConstant(const Variant& value) = 0;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;  // nothing: nullptr
  virtual void SetMask(std::int32_t mask) = 0;
  virtual void SetInfo(VBool flag) = 0;
  virtual void SetIndex(VBool flag) = 0;
};

class DDDataItemList {
 public:
  virtual ~DDDataItemList() = default;
  // The before and after arguments position the data item the way DDRefList::Add does.
  virtual void Add(Ptr<DDDataItem> item, std::int32_t before, std::int32_t after) = 0;
};

class DDTransaction {
 public:
  virtual ~DDTransaction() = default;
  virtual void SetNumber(std::int32_t number) = 0;
  virtual void SetRequest(Ptr<DDDataItemList> list) = 0;
  virtual Ptr<DDDataItemList> Request() = 0;
  virtual void SetReply(Ptr<DDDataItemList> list) = 0;
  virtual Ptr<DDDataItemList> Reply() = 0;
};

class DDTransactionList {
 public:
  virtual ~DDTransactionList() = default;
  virtual void Add(Ptr<DDTransaction> transaction) = 0;
};

// One possible response of the command: its value, a type, and the text shown for it.
class DDResponseCode {
 public:
  virtual ~DDResponseCode() = default;
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetType(std::int32_t type) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
};

class DDResponseCodeList {
 public:
  virtual ~DDResponseCodeList() = default;
  virtual void Add(Ptr<DDResponseCode> code) = 0;
};

class DDCommand {
 public:
  virtual ~DDCommand() = default;
  virtual void SetRef(Ptr<DDItemRef> ref) = 0;
  virtual Ptr<DDItem> AsItem() = 0;
  virtual void SetNumber(std::int32_t number) = 0;
  virtual void SetOperation(std::int32_t operation) = 0;
  // There is no setter for the transaction list; transactions are added to the list this returns.
  virtual Ptr<DDTransactionList> Transactions() = 0;
  virtual void SetResponseCodes(Ptr<DDResponseCodeList> list) = 0;
  virtual Ptr<DDResponseCodeList> ResponseCodes() = 0;
};

}  // namespace hostmodel
