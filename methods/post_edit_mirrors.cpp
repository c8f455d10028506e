// Post-edit actions of parameters that the device keeps twice (under two
// indexes or as channel and device value): the edited value is copied to its
// mirrors, which the online twin then writes.
#include "methods/actions.h"
#include "methods/post_edit.h"

namespace quendal::methods {
namespace {

using namespace actions;

// A mirror of the edited value; a list of one leaves the second empty.
using Target = Parameter;

// Picks the sequence the online twin follows; the offline twin ignores it and copies to every
// present target, then saves once.
enum class Order {
  kCopiesThenWrites,  // copy to every mirror, then write each
  kRangeThenBar,      // copy to the range and write it; only then copy the range to the bar
  kSaveThenWrite,     // copy, save, write
};

// One table row: the edited parameter, its online sequence and up to two targets. In a
// single-target row, targets[1] is the empty slot. kCopiesThenWrites skips it through present(),
// while kRangeThenBar reads both fixed slots and kSaveThenWrite reads only targets[0].
struct Mirror {
  std::string_view edited;
  Order order;
  std::array<Target, 2> targets;
};

constexpr Mirror kMirrors[] = {
    {"Param_AI_LowerRange_AI1", Order::kRangeThenBar, {{"Param_AI_LowerRange_0", "Param_AI_LowerBar_0"}}},
    {"Param_AI_UpperRange_AI1", Order::kRangeThenBar, {{"Param_AI_UpperRange_0", "Param_AI_UpperBar_0"}}},
    {"Param_AI_LowerRange_AI2", Order::kRangeThenBar, {{"Param_AI_LowerRange_1", "Param_AI_LowerBar_1"}}},
    {"Param_AI_UpperRange_AI2", Order::kRangeThenBar, {{"Param_AI_UpperRange_1", "Param_AI_UpperBar_1"}}},
    {"Param_AI_LowerRange_0", Order::kCopiesThenWrites, {{"Param_AI_LowerRange_AI1", "Param_AI_LowerBar_0"}}},
    {"Param_AI_UpperRange_0", Order::kCopiesThenWrites, {{"Param_AI_UpperRange_AI1", "Param_AI_UpperBar_0"}}},
    {"Param_AI_LowerRange_1", Order::kCopiesThenWrites, {{"Param_AI_LowerRange_AI2", "Param_AI_LowerBar_1"}}},
    {"Param_AI_UpperRange_1", Order::kCopiesThenWrites, {{"Param_AI_UpperRange_AI2", "Param_AI_UpperBar_1"}}},
    {"Param_AI_Tag_0", Order::kCopiesThenWrites, {{"Param_Diag_DeviceTag"}}},
    {"Param_Diag_DeviceTag", Order::kCopiesThenWrites, {{"Param_AI_Tag_0"}}},
    {"Param_Math1_Calc_Faktor", Order::kSaveThenWrite, {{"Param_Calc_Faktor_0"}}},
    {"Param_Calc_Faktor_0", Order::kSaveThenWrite, {{"Param_Math1_Calc_Faktor"}}},
    {"Param_Calc_LinCount_1", Order::kCopiesThenWrites, {{"Param_Math2_Calc_LinCount"}}},
    {"Param_Math2_Calc_LinCount", Order::kCopiesThenWrites, {{"Param_Calc_LinCount_1"}}},
    {"Param_Math2_Calc_LowerBar", Order::kCopiesThenWrites, {{"Param_Calc_LowerBar_1"}}},
    {"Param_Math2_Calc_UpperBar", Order::kCopiesThenWrites, {{"Param_Calc_UpperBar_1"}}},
};

template <std::size_t I, Twin T>
void MirrorAction(Run& run) {
  const Mirror& m = kMirrors[I];
  // When Gate returns false, nothing is copied, saved or sent.
  if (!Gate(run, T)) return;
  // The offline twin never contacts the device: all copies, then one Save.
  if (T == Twin::kOffline) {
    for (const auto& t : m.targets) {
      if (t.present()) run.Copy(m.edited, t);
    }
    run.Save();
    return;
  }
  switch (m.order) {
    case Order::kRangeThenBar: {
      const Target& range = m.targets[0];
      const Target& bar = m.targets[1];
      // Write returns false only when the run is already in abort mode, because otherwise the
      // abort check ends the body by throwing. The early return therefore only stops a run that is
      // in abort mode from touching the bar.
      run.Copy(m.edited, range);
      // The bar follows the range only once the device took the range.
      if (!run.Write(range)) return;
      // The bar takes the range's value, not the edited one. For example, an edit of
      // Param_AI_LowerRange_AI1 goes to Param_AI_LowerRange_0, is written, then goes on to
      // Param_AI_LowerBar_0.
      run.Copy(range, bar);
      run.Write(bar);
      return;
    }
    // All copies come before any write, so the Save inside the first Write already carries every
    // copied value.
    case Order::kCopiesThenWrites:
      for (const auto& t : m.targets) {
        if (t.present()) run.Copy(m.edited, t);
      }
      for (const auto& t : m.targets) {
        if (t.present()) run.Write(t);
      }
      return;
    // Single-target rows only, such as Param_Math1_Calc_Faktor to Param_Calc_Faktor_0. The copy is
    // saved before the index variable is set for the write.
    case Order::kSaveThenWrite:
      run.Copy(m.edited, m.targets[0]);
      run.Save();
      run.Write(m.targets[0]);
      return;
  }
}


// Each kMirrors row gets an online and an offline body, named after the row's edited parameter.
// The template index must match that row; for example, 8 is Param_AI_Tag_0. That makes 32 entries
// for 16 rows.
constexpr BodyDef kMirrorBodies[] = {
    {"post_edit_Param_AI_LowerRange_AI1_online", MirrorAction<0, kOn>},
    {"post_edit_Param_AI_LowerRange_AI1_offline", MirrorAction<0, kOff>},
    {"post_edit_Param_AI_UpperRange_AI1_online", MirrorAction<1, kOn>},
    {"post_edit_Param_AI_UpperRange_AI1_offline", MirrorAction<1, kOff>},
    {"post_edit_Param_AI_LowerRange_AI2_online", MirrorAction<2, kOn>},
    {"post_edit_Param_AI_LowerRange_AI2_offline", MirrorAction<2, kOff>},
    {"post_edit_Param_AI_UpperRange_AI2_online", MirrorAction<3, kOn>},
    {"post_edit_Param_AI_UpperRange_AI2_offline", MirrorAction<3, kOff>},
    {"post_edit_Param_AI_LowerRange_0_online", MirrorAction<4, kOn>},
    {"post_edit_Param_AI_LowerRange_0_offline", MirrorAction<4, kOff>},
    {"post_edit_Param_AI_UpperRange_0_online", MirrorAction<5, kOn>},
    {"post_edit_Param_AI_UpperRange_0_offline", MirrorAction<5, kOff>},
    {"post_edit_Param_AI_LowerRange_1_online", MirrorAction<6, kOn>},
    {"post_edit_Param_AI_LowerRange_1_offline", MirrorAction<6, kOff>},
    {"post_edit_Param_AI_UpperRange_1_online", MirrorAction<7, kOn>},
    {"post_edit_Param_AI_UpperRange_1_offline", MirrorAction<7, kOff>},
    {"post_edit_Param_AI_Tag_0_online", MirrorAction<8, kOn>},
    {"post_edit_Param_AI_Tag_0_offline", MirrorAction<8, kOff>},
    {"post_edit_Param_Diag_DeviceTag_online", MirrorAction<9, kOn>},
    {"post_edit_Param_Diag_DeviceTag_offline", MirrorAction<9, kOff>},
    {"post_edit_Param_Math1_Calc_Faktor_online", MirrorAction<10, kOn>},
    {"post_edit_Param_Math1_Calc_Faktor_offline", MirrorAction<10, kOff>},
    {"post_edit_Param_Calc_Faktor_0_online", MirrorAction<11, kOn>},
    {"post_edit_Param_Calc_Faktor_0_offline", MirrorAction<11, kOff>},
    {"post_edit_Param_Calc_LinCount_1_online", MirrorAction<12, kOn>},
    {"post_edit_Param_Calc_LinCount_1_offline", MirrorAction<12, kOff>},
    {"post_edit_Param_Math2_Calc_LinCount_online", MirrorAction<13, kOn>},
    {"post_edit_Param_Math2_Calc_LinCount_offline", MirrorAction<13, kOff>},
    {"post_edit_Param_Math2_Calc_LowerBar_online", MirrorAction<14, kOn>},
    {"post_edit_Param_Math2_Calc_LowerBar_offline", MirrorAction<14, kOff>},
    {"post_edit_Param_Math2_Calc_UpperBar_online", MirrorAction<15, kOn>},
    {"post_edit_Param_Math2_Calc_UpperBar_offline", MirrorAction<15, kOff>},
};

}  // namespace

// The array has static storage, so the returned span stays valid.
std::span<const BodyDef> MirrorBodies() { return kMirrorBodies; }

}  // namespace quendal::methods
