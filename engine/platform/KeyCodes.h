// Key and mouse-button names for scripts and the engine: Key::W, Key::F3, MouseButton::Left. The
// numbers are the ones the window reports in key events and Input takes (the US-layout position
// of a key; 256 Escape, 290 F1), so code above the platform layer never needs the windowing
// library's header to name a key.
#pragma once

#include "engine/platform/Event.h"

namespace OrbEngine {

namespace Key {
// From here to GraveAccent each code is the ASCII code of the character the key gives without
// Shift on a US layout, with letters taken as capitals: Comma is 44, the code of ','. Space is the
// lowest key code in use, so 0 names no key.
inline constexpr KeyCode Space = 32;
inline constexpr KeyCode Apostrophe = 39;
inline constexpr KeyCode Comma = 44;
inline constexpr KeyCode Minus = 45;
inline constexpr KeyCode Period = 46;
inline constexpr KeyCode Slash = 47;
// The digit row has no gaps, so digit n is D0 + n: 7 gives 48 + 7 = 55, which is D7. The keypad
// digits have codes of their own, and a check for D7 does not see Keypad7.
inline constexpr KeyCode D0 = 48;
inline constexpr KeyCode D1 = 49;
inline constexpr KeyCode D2 = 50;
inline constexpr KeyCode D3 = 51;
inline constexpr KeyCode D4 = 52;
inline constexpr KeyCode D5 = 53;
inline constexpr KeyCode D6 = 54;
inline constexpr KeyCode D7 = 55;
inline constexpr KeyCode D8 = 56;
inline constexpr KeyCode D9 = 57;
inline constexpr KeyCode Semicolon = 59;
inline constexpr KeyCode Equal = 61;
// A capital letter converts directly: 'W' is 65 + 22 = 87, the value of W. A lowercase character
// does not, since 'w' is 119 and names no key here.
inline constexpr KeyCode A = 65;
inline constexpr KeyCode B = 66;
inline constexpr KeyCode C = 67;
inline constexpr KeyCode D = 68;
inline constexpr KeyCode E = 69;
inline constexpr KeyCode F = 70;
inline constexpr KeyCode G = 71;
inline constexpr KeyCode H = 72;
inline constexpr KeyCode I = 73;
inline constexpr KeyCode J = 74;
inline constexpr KeyCode K = 75;
inline constexpr KeyCode L = 76;
inline constexpr KeyCode M = 77;
inline constexpr KeyCode N = 78;
inline constexpr KeyCode O = 79;
inline constexpr KeyCode P = 80;
inline constexpr KeyCode Q = 81;
inline constexpr KeyCode R = 82;
inline constexpr KeyCode S = 83;
inline constexpr KeyCode T = 84;
inline constexpr KeyCode U = 85;
inline constexpr KeyCode V = 86;
inline constexpr KeyCode W = 87;
inline constexpr KeyCode X = 88;
inline constexpr KeyCode Y = 89;
inline constexpr KeyCode Z = 90;
inline constexpr KeyCode LeftBracket = 91;
inline constexpr KeyCode Backslash = 92;
inline constexpr KeyCode RightBracket = 93;
inline constexpr KeyCode GraveAccent = 96;
// Extra keys found on non-US keyboards; the codes do not follow from a character.
inline constexpr KeyCode World1 = 161;
inline constexpr KeyCode World2 = 162;
// Codes from here on do not fit in a byte: cut to 8 bits, Escape would become 0. Store them in a
// KeyCode.
inline constexpr KeyCode Escape = 256;
inline constexpr KeyCode Enter = 257;
inline constexpr KeyCode Tab = 258;
inline constexpr KeyCode Backspace = 259;
inline constexpr KeyCode Insert = 260;
inline constexpr KeyCode Delete = 261;
// The arrows run right, left, down, up, so code that loops over the four must not assume another
// order.
inline constexpr KeyCode Right = 262;
inline constexpr KeyCode Left = 263;
inline constexpr KeyCode Down = 264;
inline constexpr KeyCode Up = 265;
inline constexpr KeyCode PageUp = 266;
inline constexpr KeyCode PageDown = 267;
inline constexpr KeyCode Home = 268;
inline constexpr KeyCode End = 269;
// Stands for the key itself: whether it is held down does not tell whether the lock is on.
inline constexpr KeyCode CapsLock = 280;
inline constexpr KeyCode ScrollLock = 281;
inline constexpr KeyCode NumLock = 282;
inline constexpr KeyCode PrintScreen = 283;
inline constexpr KeyCode Pause = 284;
// Function keys are consecutive up to F25, so Fn is F1 + n - 1: F12 is 290 + 11 = 301.
inline constexpr KeyCode F1 = 290;
inline constexpr KeyCode F2 = 291;
inline constexpr KeyCode F3 = 292;
inline constexpr KeyCode F4 = 293;
inline constexpr KeyCode F5 = 294;
inline constexpr KeyCode F6 = 295;
inline constexpr KeyCode F7 = 296;
inline constexpr KeyCode F8 = 297;
inline constexpr KeyCode F9 = 298;
inline constexpr KeyCode F10 = 299;
inline constexpr KeyCode F11 = 300;
inline constexpr KeyCode F12 = 301;
inline constexpr KeyCode F13 = 302;
inline constexpr KeyCode F14 = 303;
inline constexpr KeyCode F15 = 304;
inline constexpr KeyCode F16 = 305;
inline constexpr KeyCode F17 = 306;
inline constexpr KeyCode F18 = 307;
inline constexpr KeyCode F19 = 308;
inline constexpr KeyCode F20 = 309;
inline constexpr KeyCode F21 = 310;
inline constexpr KeyCode F22 = 311;
inline constexpr KeyCode F23 = 312;
inline constexpr KeyCode F24 = 313;
inline constexpr KeyCode F25 = 314;
// Keypad digit n is Keypad0 + n, for example 320 + 5 = 325 for Keypad5.
inline constexpr KeyCode Keypad0 = 320;
inline constexpr KeyCode Keypad1 = 321;
inline constexpr KeyCode Keypad2 = 322;
inline constexpr KeyCode Keypad3 = 323;
inline constexpr KeyCode Keypad4 = 324;
inline constexpr KeyCode Keypad5 = 325;
inline constexpr KeyCode Keypad6 = 326;
inline constexpr KeyCode Keypad7 = 327;
inline constexpr KeyCode Keypad8 = 328;
inline constexpr KeyCode Keypad9 = 329;
inline constexpr KeyCode KeypadDecimal = 330;
inline constexpr KeyCode KeypadDivide = 331;
inline constexpr KeyCode KeypadMultiply = 332;
inline constexpr KeyCode KeypadSubtract = 333;
inline constexpr KeyCode KeypadAdd = 334;
// Distinct from Enter, so a confirm action meant for both keys has to test both.
inline constexpr KeyCode KeypadEnter = 335;
inline constexpr KeyCode KeypadEqual = 336;
// Left and right modifiers are separate keys, each right one 4 above its left one: 340 and 344 for
// Shift. A test for Shift on either side needs both codes.
inline constexpr KeyCode LeftShift = 340;
inline constexpr KeyCode LeftControl = 341;
inline constexpr KeyCode LeftAlt = 342;
inline constexpr KeyCode LeftSuper = 343;
inline constexpr KeyCode RightShift = 344;
inline constexpr KeyCode RightControl = 345;
inline constexpr KeyCode RightAlt = 346;
inline constexpr KeyCode RightSuper = 347;
// The highest key code, and the upper end of the range Input::isKeyPressed() accepts.
inline constexpr KeyCode Menu = 348;
} // namespace Key

namespace MouseButton {
// Key also has a Left and a Right. Both code types are plain integers, so the compiler may accept
// a mix-up: Key::Left, 263, converted to a MouseCode becomes 7, which is Button8.
inline constexpr MouseCode Left = 0;
inline constexpr MouseCode Right = 1;
inline constexpr MouseCode Middle = 2;
inline constexpr MouseCode Button4 = 3;
inline constexpr MouseCode Button5 = 4;
inline constexpr MouseCode Button6 = 5;
inline constexpr MouseCode Button7 = 6;
inline constexpr MouseCode Button8 = 7;
} // namespace MouseButton

} // namespace OrbEngine
