#include "civil/model.hpp"
