#pragma once

#include <string>
#include <vector>

#include "qv/reader/audit.hpp"

// The ask is all of it: every thing a question asks for (each part joined by
// "and", a comma or a second question; a symbol alone; a unit; a kind asked
// by "how deep", "how long") must be given by the reading that answers it.
namespace qv {

// The things asked that the reading does not give, as written; none when it
// gives every one.
std::vector<std::string> ungiven_asks(const AuditContext& context, const ProcedureSpec& procedure, const Reading& reading);

}  // namespace qv
