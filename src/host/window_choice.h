#pragma once

#include <memory>

#include "platform/model/backend.h"

namespace wayplan {

// The desktop window back end, or nullptr when it is not built in or no display can be opened.
std::unique_ptr<Backend> openWindowBackend();

}  // namespace wayplan
