#pragma once

#include <optional>

#include "qv/reader/audit.hpp"

namespace qv {

// The words that say what to compute and how, read closed-world once the
// reading is finished: a doubt naming the first that this reading does not
// account for (a way of working the capability lacks), or nothing.
std::optional<Doubt> unaccounted_asking(const AuditContext& context, const ProcedureSpec& procedure,
                                        const Reading& reading);

}  // namespace qv
