#pragma once

#include <string>
#include <string_view>

#include "qv/reader/audit.hpp"

namespace qv {

// Every number of the question accounted for, by positive evidence: read by
// a pass that reads values by their symbols, their place in a list or a
// record, or the model's words for them; placed where its own words (or its
// kind, said of nothing else) tie it; said again; or left aside on a ground
// of one closed table. What is not accounted for refuses the reading, and
// the form then holds no value of its kind.
void check_accounts(const AuditContext& context, const ProcedureSpec& procedure, Reading& reading);

// The quantity a meaning names: its last word before what qualifies it
// ("depth of the water table": depth; "channel width": width).
std::string quantity_word(std::string_view meaning);

// Whether a placed value is the number written `text`: as its text, its
// float, or an entry of its list.
bool holds_number(const InputValue& value, const std::string& text, double number);

// A correction not matched to the value it corrects: which value it
// withdraws is not known, so the form holds none of its new values' kinds.
void clear_kinds_corrected(const AuditContext& context, const ProcedureSpec& procedure, const Doubt& correction,
                           Reading& reading);

}  // namespace qv
