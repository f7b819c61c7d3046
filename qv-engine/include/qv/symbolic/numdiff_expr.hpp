#pragma once

// What differentiation, taylor and the calls of expression functions use of
// the expression functions and their power series.

#include "qv/symbolic/sym_function.hpp"
#include "qv/symbolic/sym_series.hpp"
