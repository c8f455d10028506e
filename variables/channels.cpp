// Parameters of the two analog inputs, the two calculated values, the
// linearisation points, the two analog outputs and the two relays. The rows
// are generated once, at first use, from one table per kind of channel.
#include "variables/channels.h"

#include "variables/catalog.h"

namespace quendal::variables {
namespace channels {

std::string_view RowStore::Keep(std::string text) {
  texts_.push_back(std::move(text));
  return texts_.back();
}

void RowStore::AddNamed(VarDef row, std::string name) {
  row.name = Keep(std::move(name));
  rows_.push_back(row);
}

void RowStore::Add(const VarDef& row, std::string_view prefix, std::string_view suffix) {
  AddNamed(row, std::string(prefix) + std::string(row.name) + std::string(suffix));
}

void RowStore::AddTable(std::span<const VarDef> table, std::string_view prefix,
                        std::string_view suffix) {
  for (const auto& row : table) Add(row, prefix, suffix);
}

namespace {

// Built in place, so the texts never move after rows view them.
struct ChannelCatalogue {
  RowStore store;
  ChannelCatalogue() {
    AddAnalogInputs(store);
    AddCalculatedValues(store);
    AddLinearisationPoints(store);
    AddOutputsAndRelays(store);
  }
};

}  // namespace
}  // namespace channels

std::span<const VarDef> ChannelRows() {
  static const channels::ChannelCatalogue catalogue;
  return catalogue.store.rows();
}

}  // namespace quendal::variables
