#pragma once
// Registration of the items in the host's component model, and the name
// indexes that every dispatch uses.
#include "catalog/items.h"
#include "hostmodel/kernel.h"

namespace quendal::catalog {

void RegisterVariables(hostmodel::ComponentModel& model);
void RegisterCommands(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands);
void RegisterMenus(hostmodel::ComponentModel& model);
void RegisterMethods(hostmodel::ComponentModel& model);
void RegisterArrays(hostmodel::ComponentModel& model);
void RegisterCollections(hostmodel::ComponentModel& model);

}  // namespace quendal::catalog
