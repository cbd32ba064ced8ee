#pragma once

#include <QColor>

#include <cstdint>

namespace woning::ui {

// A colour as the form declares it: 0x00RRGGBB, or one of the Windows system colours below
// (flag 0x80000000 with the system colour's index, as the classic toolkit encodes them), or
// clDefault for "as the parent".
using Colour = std::uint32_t;

inline constexpr Colour clDefault = 0x1FFFFFFF;
inline constexpr Colour clSystemFlag = 0x80000000;
inline constexpr Colour clHighlight = clSystemFlag | 13;
inline constexpr Colour clInactiveCaption = clSystemFlag | 3;
inline constexpr Colour clMenuText = clSystemFlag | 7;
inline constexpr Colour clWindow = clSystemFlag | 5;
inline constexpr Colour clWindowText = clSystemFlag | 8;
inline constexpr Colour clBtnFace = clSystemFlag | 15;
inline constexpr Colour clBtnShadow = clSystemFlag | 16;
inline constexpr Colour clBtnText = clSystemFlag | 18;
inline constexpr Colour clBtnHighlight = clSystemFlag | 20;

inline constexpr Colour clWhite = 0xFFFFFF;
inline constexpr Colour clBlack = 0x000000;
inline constexpr Colour clRed = 0xFF0000;
inline constexpr Colour clYellow = 0xFFFF00;
inline constexpr Colour clSilver = 0xC0C0C0;

// The colour to paint with. System colours take the classic Windows values, so the window looks
// the same on every platform; clDefault gives an invalid QColor.
QColor toQColor(Colour colour);

}  // namespace woning::ui
