#pragma once

#include "qv/reader/audit.hpp"

namespace qv {

// A count, share or multiple is a number like any other: "two 100 mm
// orifices" counts the capability's own thing, "per metre of width" shares
// its result, "at 10 percent of that flow" and "half the flow" share a value
// it reads. One that no input takes (a list of one entry per thing, a whole
// number of them, or as many inputs of the thing) and that the capability's
// own texts do not say leaves the reading unsolved, its form filled.
void check_counts_shares(const AuditContext& context, const ProcedureSpec& procedure, Reading& reading);

}  // namespace qv
