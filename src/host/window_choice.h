#pragma once

#include <memory>
#include <string>

#include "platform/model/backend.h"

namespace wayplan {

// The desktop window back end, or nullptr when it is not built in or no display can be opened.
// `why` then says why when a display was named but could not be opened; it stays empty when
// there is no display to try.
std::unique_ptr<Backend> openWindowBackend(std::string& why);

}  // namespace wayplan
