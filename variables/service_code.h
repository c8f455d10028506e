#pragma once
// The service code that unlocks the service parameters. It is a site
// setting: QUENDAL_SERVICE_CODE (a number from 0 to 9999) read once when the
// module is loaded, 8261 when unset or not such a number.
namespace quendal::variables {
int ServiceCode();
}  // namespace quendal::variables
