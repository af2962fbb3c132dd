// Fixed-width scalar types shared by the platform, the host layer and the module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace redov
{

using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int = Int64;
using UInt = UInt64;
using Float32 = float;
using Float64 = double;
using Float = Float64;
using Bool = bool;
using Char = char;
using UChar = unsigned char;
using Byte = std::byte;

// Index value that names nothing.
inline constexpr Int InvalidIndex = -1;

} // namespace redov
