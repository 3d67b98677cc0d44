// The checks of a stream-vector flash call made before anything is created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/flash/stream_vector.hpp"

namespace api_flash {

// The checks of a call before anything is created: an open problem, a known type, vectors
// with room for the problem's components and a feed the flash can honour. Ok where the call
// may go on; else the status the call answers with (a refusal line printed where it says one).
VectorFlashStatus streamVectorRefusal(std::span<const float> feedWords, std::span<float> vapWords,
                                      std::span<float> liqWords, std::span<float> watWords,
                                      std::span<float> kvec, std::int32_t iftype, std::size_t nc);

}  // namespace api_flash
