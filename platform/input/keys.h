// Scan codes (PC set 1) and key strings shared by the game and the backends.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int32_t kScanEscape = 1;
inline constexpr int32_t kScanSpace = 57;
inline constexpr int32_t kScanUp = 72;
inline constexpr int32_t kScanLeft = 75;
inline constexpr int32_t kScanRight = 77;
inline constexpr int32_t kScanDown = 80;

// A key without a character arrives as this byte followed by its BIOS code.
inline constexpr char kExtendedKeyPrefix = '\xff';

inline constexpr std::string_view kKeyEscape = "\x1b";
inline constexpr std::string_view kKeySpace = " ";
inline constexpr std::string_view kKeyUp = "\xffH";
inline constexpr std::string_view kKeyDown = "\xffP";
inline constexpr std::string_view kKeyLeft = "\xffK";
inline constexpr std::string_view kKeyRight = "\xffM";
// The window's close button and Alt+F4 both arrive as this key.
inline constexpr std::string_view kKeyCloseRequest = "\xffk";
