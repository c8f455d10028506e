#pragma once
// The method frame's entry points: attributes and validity by registration
// position, and the body dispatcher.
#include <string>

#include "hostmodel/kernel.h"

namespace quendal::methods {

bool ComputeAttrs(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                  hostmodel::Ptr<hostmodel::DDMethod>& obj);
bool ApplyValidity(int position, hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                   hostmodel::Ptr<hostmodel::DDMethod>& obj);
// Runs the body of the method `name`; also re-entered by the abort sequence.
void ExecuteBody(hostmodel::Kernel& kernel, hostmodel::ComponentModel& model,
                 const std::string& name, hostmodel::Ptr<hostmodel::DDMethod>& obj,
                 hostmodel::VBool& in_abort);

}  // namespace quendal::methods
