// The program's embedded sounds (resource type "WAVE").
#pragma once

namespace svt {

// Starts sound resource `id` of the executable asynchronously; dropped while another sound of
// the program is still playing. False when it was dropped or could not be played.
bool PlayProgramSound(int id);

}  // namespace svt
