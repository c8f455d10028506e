#pragma once
// The routines of each item kind, found by registration position. Each
// subsystem answers false for a position it holds no routine for, and the
// dispatch then treats the name as unknown.
#include "hostmodel/kernel.h"

namespace quendal {

namespace variables {
// Attribute routine of the variable at registration position `index`.
bool ComputeAttrs(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDVariable>& obj);
}  // namespace variables

namespace validity {
// Validity routine of the variable at registration position `index`.
bool Apply(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
           hostmodel::DDVariable& obj);
}  // namespace validity

namespace catalog {
bool ComputeCommand(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                    hostmodel::Ptr<hostmodel::DDCommand>& obj);
bool ComputeArray(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDArray>& obj);
bool ComputeCollection(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                       hostmodel::Ptr<hostmodel::DDCollection>& obj);
}  // namespace catalog

namespace menus {
bool Compute(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
             hostmodel::Ptr<hostmodel::DDMenu>& obj);
}  // namespace menus

namespace methods {
bool ComputeAttrs(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDMethod>& obj);
bool ApplyValidity(int index, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                   hostmodel::Ptr<hostmodel::DDMethod>& obj);
// The body dispatcher; also re-entered by the abort sequence.
void ExecuteBody(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                 const std::string& name, hostmodel::Ptr<hostmodel::DDMethod>& obj,
                 hostmodel::VBool& in_abort);
}  // namespace methods

}  // namespace quendal
