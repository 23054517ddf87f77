// rotor: the frames of a file, read on one thread (frame_reader.h) or on
// several (read_frames.h).
#pragma once

#include "rotor/frame_reader.h"
#include "rotor/read_frames.h"
