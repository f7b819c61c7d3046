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

// Holds the reading to what the question asks: a result it does not give, an
// input asked for as if a result, or a unit of a kind no result asked is,
// refuses; a unit asked alone picks the result of its kind. Sets the
// reading's asked unit.
void check_asks(const AuditContext& context, const ProcedureSpec& procedure, Reading& reading);

}  // namespace qv
