// rotor: isotopologues and rotor types, for the spectroscopist, with the
// nuclide queries they rest on.
#pragma once

#include "rotor/elements.h"
#include "rotor/isotopologues.h"
#include "rotor/rotor_type.h"
