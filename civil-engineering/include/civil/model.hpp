#pragma once

namespace civil {

// The id of the one model this library supplies.
inline constexpr const char* MODEL_ID = "civil_engineering";

}  // namespace civil
