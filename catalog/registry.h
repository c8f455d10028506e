#pragma once
// Registration of the items in the host's component model, and the name
// indexes that every dispatch uses.
#include "catalog/name_index.h"
#include "catalog/names.h"
#include "hostmodel/kernel.h"

namespace quendal::catalog {

inline constexpr NameIndex kVariables{kVariableNames};
inline constexpr NameIndex kCommands{kCommandNames};
inline constexpr NameIndex kMenus{kMenuNames};
inline constexpr NameIndex kMethods{kMethodNames};
inline constexpr NameIndex kArrays{kArrayNames};
inline constexpr NameIndex kCollections{kCollectionNames};

void RegisterVariables(hostmodel::ComponentModel& model);
void RegisterCommands(hostmodel::ComponentModel& model, hostmodel::DDRefList& commands);
void RegisterMenus(hostmodel::ComponentModel& model);
void RegisterMethods(hostmodel::ComponentModel& model);
void RegisterArrays(hostmodel::ComponentModel& model);
void RegisterCollections(hostmodel::ComponentModel& model);

}  // namespace quendal::catalog
