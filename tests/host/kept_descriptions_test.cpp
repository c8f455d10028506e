// What the host keeps of the module's answers during a session gives what
// computing them anew gives: every command's layout for every parameter
// index, and every variable's post-read actions, in more than one
// configuration of the device.
#include <gtest/gtest.h>

#include "catalog/names.h"
#include "device/sim_transport.h"
#include "host/command_link.h"
#include "host/method_runtime.h"
#include "host/transfer.h"
#include "tests/support/fixture.h"

namespace {

using hostmodel::Variant;

void ExpectSameField(const host::LayoutField& kept, const host::LayoutField& fresh, const std::string& where) {
  EXPECT_EQ(kept.kind, fresh.kind) << where;
  EXPECT_EQ(kept.variable, fresh.variable) << where;
  EXPECT_TRUE(kept.constant == fresh.constant) << where;
  EXPECT_EQ(kept.mask, fresh.mask) << where;
  EXPECT_EQ(kept.info, fresh.info) << where;
  EXPECT_EQ(kept.index, fresh.index) << where;
  EXPECT_TRUE(kept.type == fresh.type) << where;
  EXPECT_EQ(kept.host_variable, fresh.host_variable) << where;
  EXPECT_EQ(kept.info_only, fresh.info_only) << where;
}

// What the link looks up for the fields: the host's variable of each name,
// and whether any reply field marks it informational.
void ExpectLookedUp(const host::CommandLayout& layout, const host::Host& h, const std::string& where) {
  for (const auto* fields : {&layout.request, &layout.reply}) {
    for (const auto& f : *fields) {
      const bool variable = f.kind == host::LayoutField::Kind::Variable;
      EXPECT_EQ(f.host_variable, variable ? h.FindVariable(f.variable).get() : nullptr) << where << " " << f.variable;
      EXPECT_EQ(f.kept_name, variable ? std::string_view(f.variable) : std::string_view()) << where;
    }
  }
  for (const auto& f : layout.reply) {
    bool info = false;
    for (const auto& g : layout.reply) {
      info = info || (f.kind == host::LayoutField::Kind::Variable && g.kind == f.kind && g.info && g.variable == f.variable);
    }
    EXPECT_EQ(f.info_only, info) << where << " " << f.variable;
  }
}

void ExpectSameLayout(const host::CommandLayout& kept, const host::CommandLayout& fresh, const std::string& where) {
  EXPECT_EQ(kept.number, fresh.number) << where;
  EXPECT_EQ(kept.operation, fresh.operation) << where;
  ASSERT_EQ(kept.request.size(), fresh.request.size()) << where;
  ASSERT_EQ(kept.reply.size(), fresh.reply.size()) << where;
  for (std::size_t i = 0; i < kept.request.size(); ++i) {
    ExpectSameField(kept.request[i], fresh.request[i], where + " request field " + std::to_string(i));
  }
  for (std::size_t i = 0; i < kept.reply.size(); ++i) {
    ExpectSameField(kept.reply[i], fresh.reply[i], where + " reply field " + std::to_string(i));
  }
  // The slots kept are those of the fields worked out anew.
  for (const auto& [slots, fields] : {std::pair{&kept.request_slots, &fresh.request}, std::pair{&kept.reply_slots, &fresh.reply}}) {
    const auto anew = host::SlotsOf(*fields);
    ASSERT_EQ(slots->size(), anew.size()) << where;
    for (std::size_t i = 0; i < anew.size(); ++i) {
      EXPECT_EQ((*slots)[i].first, anew[i].first) << where;
      EXPECT_EQ((*slots)[i].count, anew[i].count) << where;
      EXPECT_EQ((*slots)[i].width, anew[i].width) << where;
    }
  }
  EXPECT_EQ(kept.plain_request.size(), fresh.plain_request.size()) << where;
  EXPECT_EQ(kept.plain_reply.size(), fresh.plain_reply.size()) << where;
  EXPECT_EQ(kept.plain_reply_size, fresh.plain_reply_size) << where;
  ASSERT_EQ(kept.response_codes.size(), fresh.response_codes.size()) << where;
  for (std::size_t i = 0; i < kept.response_codes.size(); ++i) {
    EXPECT_EQ(kept.response_codes[i].value, fresh.response_codes[i].value) << where;
    EXPECT_EQ(kept.response_codes[i].type, fresh.response_codes[i].type) << where;
    EXPECT_EQ(kept.response_codes[i].description, fresh.response_codes[i].description) << where;
  }
}

// Two configurations: as the host starts, and with both inputs, both
// calculations, an output and a relay set up otherwise.
const std::vector<std::vector<std::pair<std::string, Variant>>> kConfigurations = {
    {},
    {{"Param_AI_SignalType_0", 1}, {"Param_AI_SignalType_1", 4}, {"Param_Calc_Type_0", 4},
     {"Param_Calc_Type_1", 1}, {"Param_AO_Source_0", 3}, {"Param_Relay_Source_1", 1},
     {"Param_Relay_Function_1", 3}, {"Param_Application", 1}, {"Param_HW_Options", 5},
     {"Param_SERVICECODE", 8261}},
};

// A kept layout's plain reply reads as the general reading reads it, for
// replies of its exact size holding any bytes. True when the layout has one.
bool ExpectPlainReadsAsGeneral(const host::CommandLayout& kept, const std::string& where) {
  if (kept.plain_reply.empty()) return false;
  auto general = kept;
  general.plain_reply.clear();
  for (const std::uint8_t fill : {0x00, 0x7F, 0x80, 0xFF, 0x41}) {
    hart::Bytes data(kept.plain_reply_size, fill);
    for (std::size_t i = 0; fill == 0x41 && i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0x20 + i * 7);
    const auto plain = host::DecodeReply(kept, data);
    const auto anew = host::DecodeReply(general, data);
    EXPECT_EQ(plain.notes, anew.notes) << where;
    EXPECT_TRUE(plain.notes.empty()) << where;
    EXPECT_EQ(plain.values.size(), kept.reply.size()) << where;
    if (plain.values.size() != anew.values.size()) {
      ADD_FAILURE() << where;
      continue;
    }
    for (std::size_t i = 0; i < anew.values.size(); ++i) {
      EXPECT_EQ(plain.values[i].field - kept.reply.data(), anew.values[i].field - general.reply.data()) << where;
      EXPECT_EQ(plain.values[i].offset, anew.values[i].offset) << where;
      // (All bits set read as a float are no number, which equals nothing.)
      const auto& a = plain.values[i].value;
      const auto& b = anew.values[i].value;
      EXPECT_TRUE(a == b || (a.storage().index() == b.storage().index() && a.AsText() == b.AsText()))
          << where << " " << plain.values[i].variable() << ": " << plain.values[i].value.AsText() << " against "
          << anew.values[i].value.AsText();
    }
  }
  return true;
}

// Every variable holds the same value.
class AllTheSame final : public host::CommandValues {
 public:
  Variant value;
  Variant Get(std::string_view) override { return value; }
  void Store(const std::string&, const Variant&) override {}
};

// A kept layout's plain request is written as the general writing writes
// it, for values that fit their fields and values that do not.
void ExpectPlainWritesAsGeneral(const host::CommandLayout& kept, const std::string& where) {
  if (kept.plain_request.empty()) return;
  auto general = kept;
  general.plain_request.clear();
  AllTheSame values;
  for (const Variant& v : {Variant(std::int64_t{0}), Variant(std::int64_t{1}), Variant(std::int64_t{255}),
                           Variant(std::int64_t{256}), Variant(std::int64_t{65535}), Variant(std::int64_t{65536}),
                           Variant(std::int64_t{0x7FFFFFFF}), Variant(std::int64_t{-1}),
                           Variant(std::int64_t{INT64_MAX}), Variant(std::int16_t{300}), Variant(std::int32_t{70000}),
                           Variant(2.0), Variant(2.5), Variant(3.0e38f), Variant(1e300), Variant("12"), Variant("abc"), Variant()}) {
    values.value = v;
    const auto plain = host::EncodeRequest(kept, values);
    const auto anew = host::EncodeRequest(general, values);
    EXPECT_EQ(plain.error, anew.error) << where << " " << v.AsText();
    EXPECT_EQ(plain.data, anew.data) << where << " " << v.AsText();
  }
}

TEST(KeptLayouts, EveryCommandForEveryIndexAsComputedAnew) {
  auto h = testing_support::LoadHost();
  host::HartCommandLink link(*h, std::make_shared<device::SimTransport>(std::make_shared<device::SimulatedQuendal>()));
  const auto indexes = host::ParameterIndexes(*h);
  ASSERT_FALSE(indexes.empty());
  std::vector<int> numbers;
  for (const auto& item : h->registry().items) {
    if (item->Ref()->Kind() == host::ItemKind::Command) numbers.push_back(*h->ComputeCommand(item->name())->number);
  }
  ASSERT_GE(numbers.size(), 4u);
  std::vector<std::int64_t> asked;
  for (const auto& [name, index] : indexes) asked.push_back(index);
  asked.push_back(0x7FFF);  // an index that names no parameter
  host::HostValues values(*h);
  std::size_t plain = 0;  // layouts with a plain reply
  for (const auto& configuration : kConfigurations) {
    for (const auto& [name, value] : configuration) h->SetValue(name, value);
    for (int number : numbers) {
      for (std::int64_t index : asked) {
        h->SetValue("variable_array_index", Variant(index));
        const std::string where = "command " + std::to_string(number) + " index " + std::to_string(index);
        const std::size_t logged = h->errors().texts.size();
        std::optional<host::CommandLayout> fresh;
        try {
          fresh = link.ModuleLayout(number, values);
        } catch (const host::HostError&) {
        }
        const bool reported = h->errors().texts.size() != logged;
        // Asked twice: computed then kept, then taken from what was kept.
        for (int pass = 0; pass < 2; ++pass) {
          const std::size_t before = h->errors().texts.size();
          if (fresh) {
            ExpectSameLayout(link.KeptLayout(number, values), *fresh, where);
            ExpectLookedUp(link.KeptLayout(number, values), *h, where);
            if (pass == 0 && ExpectPlainReadsAsGeneral(link.KeptLayout(number, values), where)) ++plain;
            if (pass == 0) ExpectPlainWritesAsGeneral(link.KeptLayout(number, values), where);
          } else {
            EXPECT_THROW(link.KeptLayout(number, values), host::HostError) << where;
          }
          // A computation that reports is never kept: it reports every time.
          EXPECT_EQ(h->errors().texts.size() != before, reported) << where;
        }
      }
    }
  }
  // At least each parameter's read and write in each configuration.
  EXPECT_GE(plain, 2 * indexes.size() * kConfigurations.size());
}

TEST(KeptActions, EveryVariablesPostReadActionsAsComputedAnew) {
  auto h = testing_support::LoadHost();
  host::MethodRuntime runtime(*h);
  std::size_t with_actions = 0;
  for (const auto& configuration : kConfigurations) {
    for (const auto& [name, value] : configuration) h->SetValue(name, value);
    for (std::string_view name : quendal::catalog::kVariableNames) {
      const std::string variable(name);
      auto list = std::dynamic_pointer_cast<host::RefList>(h->ComputeVariable(variable)->post_read);
      const std::vector<std::string> fresh = list ? list->Names() : std::vector<std::string>{};
      with_actions += fresh.empty() ? 0 : 1;
      EXPECT_EQ(runtime.PostReadActions(variable), fresh) << variable;
    }
  }
  EXPECT_GT(with_actions, 0u);
}

// The type a command's field is encoded by comes from the variable's
// standing attributes, computed once; it must be what a computation now gives.
TEST(KeptActions, EveryVariablesStandingTypeAsComputedAnew) {
  auto h = testing_support::LoadHost();
  for (const auto& configuration : kConfigurations) {
    for (const auto& [name, value] : configuration) h->SetValue(name, value);
    for (std::string_view name : quendal::catalog::kVariableNames) {
      const std::string variable(name);
      auto fresh = h->ComputeVariable(variable);
      auto standing = h->StandingAttributes(*h->VariableOrThrow(variable));
      const auto* a = dynamic_cast<const host::TypeSpec*>(standing->spec.get());
      const auto* b = dynamic_cast<const host::TypeSpec*>(fresh->spec.get());
      ASSERT_TRUE(a && b) << variable;
      EXPECT_EQ(a->code, b->code) << variable;
      EXPECT_EQ(a->size, b->size) << variable;
    }
  }
}

}  // namespace
