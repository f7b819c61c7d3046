#pragma once

// Chezy flow, part-full circles, critical and alternate depths, the Froude
// number and the broad-crested weir. Inputs arrive in SI units in the
// declared order; each procedure returns its output Dict or a Value error.

#include "civil/pv.hpp"
#include "qv/runtime/py_value.hpp"

namespace civil {

qv::PyResult chezy_velocity(Pv C, Pv R, Pv S);
qv::PyResult chezy_from_manning(Pv n, Pv R);

qv::PyResult circular_channel_section(Pv D, Pv y);

qv::PyResult critical_depth_rectangular(Pv Q, Pv b);
qv::PyResult critical_depth_trapezoidal(Pv Q, Pv b, Pv z);
qv::PyResult critical_depth_circular(Pv Q, Pv D);

qv::PyResult alternate_depth_rectangular(Pv Q, Pv b, Pv y);
qv::PyResult channel_froude_number(Pv Q, Pv b, Pv y);
qv::PyResult broad_crested_weir_discharge(Pv Cd, Pv b, Pv H);

qv::PyResult gradually_varied_flow_length(Pv Q, Pv b, Pv S0, Pv n, Pv y1, Pv y2);

}  // namespace civil
