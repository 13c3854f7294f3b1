// An error the programs report in their error box (tk::Application::
// HandleException), with its message as UTF-8. A message error of our own,
// not std::runtime_error (core/Error.h says why).
#pragma once

#include "core/Error.h"

namespace tk {

class Error : public marksmith::MessageError {
public:
    using MessageError::MessageError;
};

}  // namespace tk
