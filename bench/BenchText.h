#pragma once

#include <QByteArray>

#include <cstdint>

// The text the benchmarks work on: Shift-JIS bytes with CR LF breaks, every line of the form
// "left = right;" with varied names, blanks and expressions, about one line in ten carrying
// Japanese double-byte text. The same seed always gives the same bytes.
namespace benchtext {

inline constexpr int defaultLines = 1'000'000;
inline constexpr uint32_t defaultSeed = 20260101;

QByteArray make(int lines = defaultLines, uint32_t seed = defaultSeed);

} // namespace benchtext
