#pragma once

// Unit texts users write, for the unit seeds and for swapping a value's unit
// with another of its dimension.

#include <string_view>

namespace fuzz {

inline constexpr std::string_view UNIT_TEXTS[] = {
    "m", "mm", "cm", "km", "ft", "in", "yd", "mi", "m^2", "mm^2", "ha", "acre", "ft^2", "m^3", "L", "ML", "ft^3",
    "m^3/s", "L/s", "m^3/h", "m^3/day", "ML/day", "ft^3/s", "cfs", "gpm", "m/s", "ft/s", "km/h", "mm/h", "mm/day",
    "m/day", "cm/s", "s", "min", "h", "day", "year", "Pa", "kPa", "MPa", "GPa", "bar", "psi", "kN/m^2", "N", "kN",
    "MN", "lbf", "kg", "t", "lb", "kg/m^3", "t/m^3", "kN/m^3", "pcf", "degrees", "deg", "rad", "%", "degC", "°C",
    "K", "J", "kJ", "W", "kW", "m^2/s", "m/s^2", "N*m", "kN*m", "kN/m", "m³/s", "kN·m", "1/s", "m^0.5/s",
    "J/(kg*K)", "m^-1"};

}  // namespace fuzz
