#pragma once
// Count of live objects of the module's classes, for DllCanUnloadNow.
namespace quendal::module {
void ObjectCreated();
void ObjectDestroyed();
bool HasLiveObjects();
}  // namespace quendal::module
