// The one colour the plain comparison window is filled with; the start-up benchmark waits for it.
#pragma once

inline constexpr int kPlainWindowRed = 0;
inline constexpr int kPlainWindowGreen = 128;
inline constexpr int kPlainWindowBlue = 96;
