// Reading and writing the two linearisation tables, with the status and
// progress values the host shows while they move, and the abort methods
// that mark a broken transfer.
#include <string>

#include "methods/linearisation.h"
#include "methods/run.h"

namespace quendal::methods {
namespace {

// Status values of a table transfer.
enum Status : std::int32_t {
  kIdle = 0,
  kDownloadCanceled = 6,
  kEntryReadTable = 7,
  kExitReadTable = 8,
  kEntryWriteTable = 9,
  kExitWriteTable = 10,
  kPreActivate = 19,
  kPostActivate = 20,
  kInvalid = 21,
};


std::string Status(int t) { return "StatusCallback_0" + std::to_string(t); }
std::string Progress(int t) { return "ProgressCallback_0" + std::to_string(t); }

// Status and progress values are shown by the host; each is saved at once.
void Show(Run& run, const std::string& variable, std::int32_t value) {
  run.Callback(variable, value);
  run.Save();
}

// Every X point of table t, then every Y point.
template <class Step>
void ForEachPoint(int t, Step step) {
  for (Parameter p : kXPoints[t]) step(p);
  for (Parameter p : kYPoints[t]) step(p);
}

void ReadTable00(Run& run) {
  Show(run, Status(0), kIdle);
  Show(run, Status(0), kEntryReadTable);
  for (Parameter unit : {Parameter("Param_AI_Unit_0"), Parameter("Param_Calc_Unit_0")}) {
    run.Read(unit);
    run.Save();
  }
  run.AddAbortMethod("abort_ReadTableFromDevice_00");
  std::int32_t progress = 0;
  ForEachPoint(0, [&](Parameter point) {
    run.Read(point);
    Show(run, Progress(0), progress);
    ++progress;
  });
  Show(run, Progress(0), 0);
  Show(run, Status(0), kExitReadTable);
}

void ReadTable01(Run& run) {
  Show(run, Status(1), kIdle);
  Show(run, Status(1), kEntryReadTable);
  for (Parameter unit : {Parameter("Param_AI_Unit_1"), Parameter("Param_Calc_Unit_0"),
                         Parameter("Param_Calc_Unit_1")}) {
    run.Read(unit);
    run.Save();
  }
  // The height unit text follows the source of the table.
  if (run.Int("Param_Calc_Type_1") == 5) run.Copy("Param_AI_Unit_1", "HeightUnitText_01");
  if (run.Int("Param_Calc_Type_1") == 6) run.Copy("Param_Calc_Unit_0", "HeightUnitText_01");
  run.AddAbortMethod("abort_ReadTableFromDevice_01");
  std::int32_t progress = 0;
  ForEachPoint(1, [&](Parameter point) {
    run.Read(point);
    ++progress;
    Show(run, Progress(1), progress);
  });
  Show(run, Progress(1), 0);
  Show(run, Status(1), kExitReadTable);
}

void WriteTable(Run& run, int t) {
  Show(run, Status(t), kIdle);
  Show(run, Status(t), kEntryWriteTable);
  run.Read("Param_WHG");
  run.Save();
  if (run.Int("Param_WHG") != 0) {
    run.Callback(Status(t), kDownloadCanceled);
    run.Set("__DDC__abort_process", 3);
    run.Save();
    return;
  }
  run.Set("Param_Download", 1);
  run.Write("Param_Download");
  const std::int16_t count = PointCount(run, t);
  if (t == 0) {
    run.Set("Param_Calc_LinCount_0", count);
    run.Write("Param_Calc_LinCount_0");
  } else {
    run.Set("Param_Calc_LinCount_1", count);
    run.Write("Param_Calc_LinCount_1");
    run.Set("Param_Math2_Calc_LinCount", count);
    run.Write("Param_Math2_Calc_LinCount");
  }
  // All 32 points go to the device whatever the count.
  ForEachPoint(t, [&](Parameter point) {
    run.Write(point);
    Show(run, Progress(t), 1);
  });
  run.Set("Param_Download", 0);
  run.Write("Param_Download");
  Show(run, Status(t), kPreActivate);
  Show(run, Status(t), kPostActivate);
  Show(run, Status(t), kExitWriteTable);
  Show(run, Progress(t), 0);
}

void WriteTable00(Run& run) { WriteTable(run, 0); }
void WriteTable01(Run& run) { WriteTable(run, 1); }

// Marks the table's transfer as broken.
void MarkInvalid(Run& run, int t) {
  run.Callback(Status(t), kInvalid);
  run.Callback(Progress(t), 0);
  run.Save();
}

void AbortTable00(Run& run) { MarkInvalid(run, 0); }
void AbortTable01(Run& run) { MarkInvalid(run, 1); }

constexpr BodyDef kTableBodies[] = {
    {"ReadTableFromDevice_00", ReadTable00},
    {"ReadTableFromDevice_01", ReadTable01},
    {"WriteTableToDevice_00", WriteTable00},
    {"WriteTableToDevice_01", WriteTable01},
    {"abort_ReadTableFromDevice_00", AbortTable00},
    {"abort_ReadTableFromDevice_01", AbortTable01},
    {"abort_WriteTableToDevice_00", AbortTable00},
    {"abort_WriteTableToDevice_01", AbortTable01},
};

}  // namespace

std::span<const BodyDef> TableBodies() { return kTableBodies; }

}  // namespace quendal::methods
